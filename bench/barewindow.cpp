// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up benchmark's floor: the least a Qt Widgets program does to
// show a main window of the program's size.
#include <QApplication>
#include <QMainWindow>

#include "mainwindow/mainwindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(TMainWindow::DesignClientWidth, TMainWindow::DesignClientHeight);
    window.show();
    return app.exec();
}
