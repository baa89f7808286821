// SPDX-License-Identifier: GPL-3.0-or-later
// One batch of settings writes in a process of its own, for the tests that
// trace its system calls: keys A and B of section S set to the value given.
//
// inifilesavehelper <settings file> <value>
//
// Exits 0 when the batch was written, 1 when it raised.

#include <cstdio>

#include <QString>

#include "platform/core/exceptions.h"
#include "platform/core/inifile.h"
#include "platform/core/localpath.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: inifilesavehelper <settings file> <value>\n", stderr);
        return 2;
    }
    TIniFileBatch batch(DecodeLocalPath(argv[1]));
    const QString value = QString::fromUtf8(argv[2]);
    batch.WriteIniString(QStringLiteral("S"), QStringLiteral("A"), value);
    batch.WriteIniString(QStringLiteral("S"), QStringLiteral("B"), value);
    try {
        batch.Commit();
    } catch (const Exception& error) {
        std::fputs(qPrintable(error.Message() + u'\n'), stderr);
        return 1;
    }
    return 0;
}
