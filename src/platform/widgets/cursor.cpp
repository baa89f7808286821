// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/cursor.h"

#include <QGuiApplication>

namespace {
std::optional<QCursor>& savedCursor()
{
    static std::optional<QCursor> cursor;
    return cursor;
}
} // namespace

std::optional<QCursor> ScreenCursor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional<QCursor>(*cursor) : std::nullopt;
}

// Qt keeps a stack of override cursors; the screen cursor is its top, so
// setting it changes the top rather than pushing onto it.
void SetScreenCursor(const std::optional<QCursor>& cursor)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const bool overridden = QGuiApplication::overrideCursor() != nullptr;
    if (cursor) {
        if (overridden)
            QGuiApplication::changeOverrideCursor(*cursor);
        else
            QGuiApplication::setOverrideCursor(*cursor);
    } else if (overridden) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void SetWaitCursor(Qt::CursorShape cursor)
{
    savedCursor() = ScreenCursor();
    SetScreenCursor(QCursor(cursor));
}

void RestoreCursor()
{
    SetScreenCursor(savedCursor());
}
