// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/errordisplay.h"

bool IsDriveNotReadyMessage(const QString& message)
{
    return message == DriveNotReadyMessage;
}

QString DefaultErrorText(const QString& message)
{
    // Byte order of the UTF-8 text: every non-ASCII character starts with a
    // byte above ".", just as its UTF-16 unit is above it.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
