// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings module reads from and sets on the window: the outer
// bounds, the folder pane width and the two display fonts.
#include "mainwindow/mainwindow.h"

#include <QGroupBox>
#include <QScreen>

#include "platform/widgets/controls.h"
#include "platform/widgets/fontdialog.h"

namespace {
// The window system's frame around the client area (none before the window
// is first mapped, or without a window manager).
QMargins frameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
}
// Stored sizes are applied as they are, but no window system holds a window
// larger than this (X11 counts sizes in 16 bits), and Qt's styles crash
// painting controls of absurd sizes. The minimum size still holds as well.
constexpr int MaxWindowExtent = 32767;
} // namespace

int TMainWindow::WindowLeft() const
{
    return frameGeometry().left();
}
void TMainWindow::SetWindowLeft(int value)
{
    move(value, frameGeometry().top());
}
int TMainWindow::WindowTop() const
{
    return frameGeometry().top();
}
void TMainWindow::SetWindowTop(int value)
{
    move(frameGeometry().left(), value);
}
int TMainWindow::WindowWidth() const
{
    return frameGeometry().width();
}
void TMainWindow::SetWindowWidth(int value)
{
    const QMargins frame = frameMargins(this);
    resize(qMin(value - frame.left() - frame.right(), MaxWindowExtent), height());
}
int TMainWindow::WindowHeight() const
{
    return frameGeometry().height();
}
void TMainWindow::SetWindowHeight(int value)
{
    const QMargins frame = frameMargins(this);
    resize(width(), qMin(value - frame.top() - frame.bottom(), MaxWindowExtent));
}
int TMainWindow::DirWidth() const
{
    return GrpDir->width();
}
void TMainWindow::SetDirWidth(int value)
{
    GrpDir->resize(qBound(0, value, MaxWindowExtent), GrpDir->height());
    m_leftAligner->Realign();
}
TFontSpec& TMainWindow::FileInfoFont()
{
    return FontDlgFileInfo->Font();
}
TFontSpec& TMainWindow::DateTimeFont()
{
    return FontDlgDateTime->Font();
}
double TMainWindow::PixelsPerInch() const
{
    // Sizes are logical pixels at 96 per inch; Qt scales them on dense
    // screens, so the logical density is the one that converts points.
    const QScreen* display = screen();
    return display ? display->logicalDotsPerInchY() : 96.0;
}
