// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/failurereason.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>

#include "platform/core/ioerror.h"

namespace {
const char* const Context = "FailureReason";

// The errno groups follow the program's error numbers: the values that mean
// a drive that is not ready there (IsDriveNotReadyErrno) read as such here.
const char* reasonSource(int cause)
{
    if (cause == causeVolumeNotReady || IsDriveNotReadyErrno(cause))
        return QT_TRANSLATE_NOOP("FailureReason", "The volume is not ready.");
    switch (cause) {
    case EACCES:
    case EPERM:
        return QT_TRANSLATE_NOOP("FailureReason", "Permission denied.");
    case causeMarkedReadOnly:
        return QT_TRANSLATE_NOOP("FailureReason", "The file is marked read-only.");
    case causeLockedByOther:
    case EWOULDBLOCK:
        return QT_TRANSLATE_NOOP("FailureReason", "The file is locked by another program.");
    case causeNotRegularFile:
        return QT_TRANSLATE_NOOP("FailureReason", "The file is not a regular file.");
    case ENOENT:
    case ENOTDIR:
        return QT_TRANSLATE_NOOP("FailureReason", "The file is gone.");
    case EROFS:
        return QT_TRANSLATE_NOOP("FailureReason", "The volume is read-only.");
    case causeReadBackDiffered:
    case ERANGE: // what the file date writer answers when the read-back differs
        return QT_TRANSLATE_NOOP("FailureReason", "The file system kept another time.");
    case causeChangedSince:
        return QT_TRANSLATE_NOOP("FailureReason", "The file's time was changed since.");
    case causeReplaced:
        return QT_TRANSLATE_NOOP("FailureReason", "The file was replaced by another one.");
    case causeDateNotWritable:
        return QT_TRANSLATE_NOOP("FailureReason", "The date and time cannot be written to a file.");
    case causeNoNewTime:
        return QT_TRANSLATE_NOOP("FailureReason", "There is no new time for it.");
    default:
        return nullptr;
    }
}
} // namespace

QString FailureReasonText(int cause)
{
    if (const char* source = reasonSource(cause))
        return QCoreApplication::translate(Context, source);
    // strerrordesc_np is English whatever the C locale, as every other line here.
    const char* description = cause > 0 ? ::strerrordesc_np(cause) : nullptr;
    if (description == nullptr)
        return QCoreApplication::translate("FailureReason", "Unknown error %1.").arg(cause);
    return QCoreApplication::translate("FailureReason", "%1 (error %2).")
        .arg(QString::fromUtf8(description))
        .arg(cause);
}
