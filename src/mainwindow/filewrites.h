// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Change and Undo share: the cause a failed file is reported with, and
// Undo's exact write through the same checked open as Change.

#include <QString>

#include "filetime/undo.h"

// The checked open's causes as the reasons read: EISDIR, EINVAL and ENXIO
// (a FIFO without a reader) for an entry that is not a regular file; EROFS is
// a read-only volume only when the folder's volume is mounted read-only, and
// otherwise a file without any write bit.
int ReportedCause(int cause, int folder, const QByteArray& name);

// The failed-file box's text: its lines (with %1 for the file), then the
// reason on a line of its own.
QString FailedFileText(const QString& text, const QString& itemText, int cause);

// Opens with OpenFileForTimeAt, checks the opened file is still the one the
// request expects, writes the exact time and reads it back.
int WriteExactTimeChecked(const TExactTimeRequest& request);
