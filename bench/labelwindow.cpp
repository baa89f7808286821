// SPDX-License-Identifier: GPL-3.0-or-later
// A start-up floor: a main window of the program's size showing one label,
// the least a window with text does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "mainwindow/mainwindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Stampkin")));
    window.resize(TMainWindow::DesignClientWidth, TMainWindow::DesignClientHeight);
    window.show();
    return app.exec();
}
