// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The message the file controls raise for a drive that is not ready; the
// application's error handler recovers from exactly this text.
inline const QString DriveNotReadyMessage = QStringLiteral("I/O error 21");

// Whole string, case-sensitive: any other text gets the default display.
bool IsDriveNotReadyMessage(const QString& message);

// The text of the default error display: the message with a full stop added
// unless it is empty or already ends in a character that sorts at or before
// "." (so "...", "!" and ")" get no extra point).
QString DefaultErrorText(const QString& message);
