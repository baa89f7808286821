// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "opening/pathopening.h"

// The command line: stampkin [PATH...], --help and --version. No option
// changes a setting; the paths say what the window opens (pathopening.h).
// Qt's own options (-style fusion, -platform xcb, ...) are known by name and
// kept for the application object, so that everything else is decided, and
// every refusal made, before Qt is asked for a display.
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
    // What the paths open, planned once.
    TOpening opening;
    // Qt's options with their values, as given, for the application object.
    QList<QByteArray> qtArguments;

    int ExitStatus() const;
    bool ToStandardError() const;
};

// arguments are the process's own, the program's name first, as bytes;
// relative paths are taken from workingFolder (empty when it is gone).
TCommandLine ParseCommandLine(const QList<QByteArray>& arguments, const QByteArray& workingFolder);
