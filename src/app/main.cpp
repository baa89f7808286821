// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "mainwindow/mainwindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TMainWindow window;
    window.show();
    return app.exec();
}
