// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>

// The busy cursor over every window of the program, for the life of a scope.
// It is one level of Qt's override cursors: Show puts it on top of whatever
// was shown, Hide (and leaving the scope, also by an error) takes that level
// back. Both are idempotent, so a long walk can hide it before a message box
// and show it again after.
class TWaitCursor {
public:
    enum TStart { Shown, Hidden };
    explicit TWaitCursor(TStart start = Shown, Qt::CursorShape shape = Qt::WaitCursor);
    ~TWaitCursor() { Hide(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    void Show();
    void Hide();

private:
    Qt::CursorShape m_shape;
    bool m_shown = false;
};
