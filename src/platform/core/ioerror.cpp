// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/ioerror.h"

#include <cerrno>

#include "platform/core/exceptions.h"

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
        return QStringLiteral("File not found");
    case ioInvalidFilename:
        return QStringLiteral("Invalid filename");
    case ioTooManyOpenFiles:
        return QStringLiteral("Too many open files");
    case ioAccessDenied:
        return QStringLiteral("File access denied");
    case ioReadBeyondEnd:
        return QStringLiteral("Read beyond end of file");
    case ioDiskFull:
        return QStringLiteral("Disk full");
    case ioInvalidNumericInput:
        return QStringLiteral("Invalid numeric input");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

EInOutError InOutErrorFromErrno(int systemError)
{
    if (const int code = mappedCode(systemError))
        return EInOutError(code, InOutErrorMessage(code));
    return EInOutError(systemError, QStringLiteral("I/O error %1").arg(systemError));
}

void RaiseInOutError(int systemError)
{
    throw InOutErrorFromErrno(systemError);
}
