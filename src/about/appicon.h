// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The program's icon, compiled in at the sizes a window system draws with a
// window: 16 to 128 pixels.
QIcon ApplicationIcon();

// The name of the installed desktop entry without ".desktop": Wayland
// compositors find the program's icon and name through it
// (QGuiApplication::setDesktopFileName).
QString DesktopFileName();
