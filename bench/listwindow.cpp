// SPDX-License-Identifier: GPL-3.0-or-later
// A start-up floor: a main window of the program's size with a list of the
// names in the folder it starts in, read once and sorted, as the least a
// window showing that folder's files does.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QStringList>

#include "floornames.h"
#include "mainwindow/mainwindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList names = SortedNamesOfCurrentFolder();
    QMainWindow window;
    auto* list = new QListWidget;
    list->setUniformItemSizes(true);
    list->addItems(names);
    window.setCentralWidget(list);
    window.resize(TMainWindow::DesignClientWidth, TMainWindow::DesignClientHeight);
    window.show();
    return app.exec();
}
