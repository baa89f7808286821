// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/ioerror.h"

#include <cerrno>

#include <QCoreApplication>

#include "platform/core/exceptions.h"

// Translates errno values into the program's own error numbers, texts and exceptions.
// RaiseInOutError throws what InOutErrorFromErrno builds; that asks mappedCode for a number and
// InOutErrorMessage for its text. The errno group for an unreachable volume is kept in one
// predicate, which mappedCode also consults. Nothing here holds state.
bool IsDriveNotReadyErrno(int systemError)
{
    switch (systemError) {
    case EIO:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case ENOTCONN:
        return true;
    default:
        return false;
    }
}

namespace {
// 0 for an errno that has no number of the program's own.
int mappedCode(int systemError)
{
    switch (systemError) {
    case ENOENT:
        return ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ioInvalidFilename;
    case EMFILE:
    case ENFILE:
        return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
        return ioAccessDenied;
    case ENOSPC:
        return ioDiskFull;
    default:
        // Asked last, for values without a case above: ESTALE becomes 21, while EINVAL is in
        // neither list and gives 0.
        if (IsDriveNotReadyErrno(systemError))
            return ioDriveNotReady;
        return 0;
    }
}
} // namespace

QString InOutErrorMessage(int code)
{
    switch (code) {
    case ioFileNotFound:
        return QCoreApplication::translate("EInOutError", "File not found");
    case ioInvalidFilename:
        return QCoreApplication::translate("EInOutError", "Invalid filename");
    case ioTooManyOpenFiles:
        return QCoreApplication::translate("EInOutError", "Too many open files");
    case ioAccessDenied:
        return QCoreApplication::translate("EInOutError", "File access denied");
    case ioReadBeyondEnd:
        return QCoreApplication::translate("EInOutError", "Read beyond end of file");
    case ioDiskFull:
        return QCoreApplication::translate("EInOutError", "Disk full");
    case ioInvalidNumericInput:
        return QCoreApplication::translate("EInOutError", "Invalid numeric input");
    default:
        // Untranslated: "I/O error 21" is also how a drive not ready is known.
        return QStringLiteral("I/O error %1").arg(code);
    }
}

EInOutError InOutErrorFromErrno(int systemError)
{
    // 0 is free to mean "no number", as no number of the program's own is 0. ENOSPC gives 101 and
    // "Disk full".
    if (const int code = mappedCode(systemError))
        return EInOutError(code, InOutErrorMessage(code));
    // The text is built here and not by InOutErrorMessage, which would take an unmapped errno of
    // 100 for ioReadBeyondEnd and name the wrong error.
    return EInOutError(systemError, QStringLiteral("I/O error %1").arg(systemError));
}

void RaiseInOutError(int systemError)
{
    throw InOutErrorFromErrno(systemError);
}
