// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Change and Undo boxes share.

#include <QString>

// The failed-file box's text: its lines (with %1 for the file), then the
// reason on a line of its own.
QString FailedFileText(const QString& text, const QString& itemText, int cause);
