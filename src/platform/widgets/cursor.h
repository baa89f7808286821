// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QCursor>

// The screen cursor is Qt's application override cursor: while it is set,
// every window of the program shows it; none means each widget shows its own.
std::optional<QCursor> ScreenCursor();
void SetScreenCursor(const std::optional<QCursor>& cursor);

// Shows cursor over the whole application and remembers the screen cursor it
// replaced; RestoreCursor puts that one back. One level only: the two are used
// in pairs and never nested.
void SetWaitCursor(Qt::CursorShape cursor = Qt::WaitCursor);
void RestoreCursor();

// The wait cursor for the life of a scope, taken back however the scope is left.
class TWaitCursorScope {
public:
    explicit TWaitCursorScope(Qt::CursorShape cursor = Qt::WaitCursor) { SetWaitCursor(cursor); }
    ~TWaitCursorScope() { RestoreCursor(); }
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};
