// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/mainwindow.h"

// A parent, when given, owns the window and deletes it.
TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
}
