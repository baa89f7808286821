// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The command line: stampkin [PATH...], --help and --version. No option
// changes a setting; the paths say what the window opens (pathopening.h).
struct TCommandLine {
    enum class Outcome {
        Open, // start the window; paths may be empty
        Help, // text goes to standard output, exit status 0
        Version,
        UnknownOption, // text goes to standard error, exit status 2
        BadPath,
    };
    Outcome outcome = Outcome::Open;
    QString text;
    // Absolute, in the order given, each as the bytes it was given in.
    QList<QByteArray> paths;

    int ExitStatus() const;
    bool ToStandardError() const;
};

// arguments are the process's own, the program's name first, as bytes;
// relative paths are taken from workingFolder (empty when it is gone).
// Qt's own options (-style, -platform, ...) are unknown options here until
// the application object has taken them out.
TCommandLine ParseCommandLine(const QList<QByteArray>& arguments, const QByteArray& workingFolder);
