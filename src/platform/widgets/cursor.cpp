// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/cursor.h"

#include <QGuiApplication>

namespace {
// A program without a GUI (a logic test) has no cursor to show.
bool hasScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

TWaitCursor::TWaitCursor(TStart start, Qt::CursorShape shape)
    : m_shape(shape)
{
    if (start == Shown)
        Show();
}

void TWaitCursor::Show()
{
    if (m_shown || !hasScreen())
        return;
    QGuiApplication::setOverrideCursor(QCursor(m_shape));
    m_shown = true;
}

void TWaitCursor::Hide()
{
    if (!m_shown)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}
