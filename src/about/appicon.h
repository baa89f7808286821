// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The program's icon, compiled in at every size that is installed in the
// desktop's icon theme.
QIcon ApplicationIcon();

// The same icon at the sizes a window system draws with a window (title
// bar, task bar, window switcher): up to 128 pixels.
QIcon WindowIcon();

// The name of the installed desktop entry without ".desktop": Wayland
// compositors find the program's icon and name through it
// (QGuiApplication::setDesktopFileName).
QString DesktopFileName();
