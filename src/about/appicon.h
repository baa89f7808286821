// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The program's icon, compiled in at every size that is installed in the
// desktop's icon theme, for the windows' title bars and the task bar.
QIcon ApplicationIcon();

// The name of the installed desktop entry without ".desktop": Wayland
// compositors find the program's icon and name through it
// (QGuiApplication::setDesktopFileName).
QString DesktopFileName();
