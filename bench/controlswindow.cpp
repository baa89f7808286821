// SPDX-License-Identifier: GPL-3.0-or-later
// A start-up reference: plain Qt controls where the program's window has its
// own, in the same font and at the same places, with the folder's names
// read once and sorted, its folder path in a list and "/" in a combo box,
// and none of the program's work (no settings, no mount table, no dates,
// no wait cursor, no icon). What is left between this and the program is
// the program's own.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "floornames.h"
#include "mainwindow/mainwindow.h"

namespace {
template <typename T> T* placed(T* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList names = SortedNamesOfCurrentFolder();

    QMainWindow window;
    for (const char* title : { "&File", "&Options", "&Help" }) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 4; ++i)
            menu->addAction(QStringLiteral("Item %1\tCtrl+%1").arg(i));
    }
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    panel->setFont(font);
    window.setCentralWidget(panel);

    const int right = TMainWindow::DesignClientWidth - 117;
    placed(new QLabel(QStringLiteral("&Date"), panel), right + 6, 3, 102, 16);
    auto* date = placed(new QDateTimeEdit(QDate::currentDate(), panel), right + 6, 20, 102, 24);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    placed(new QLabel(QStringLiteral("&Time"), panel), right + 6, 50, 102, 16);
    auto* time = placed(new QDateTimeEdit(QTime::currentTime(), panel), right + 6, 69, 102, 24);
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* modes
        = placed(new QGroupBox(QStringLiteral("&Set  Date/Time"), panel), right + 6, 102, 102, 127);
    int top = 18;
    for (const char* mode : { "No Change", "Specified", "Lowest", "Highest", "Now" }) {
        placed(new QRadioButton(QString::fromLatin1(mode), modes), 8, top, 90, 20);
        top += 21;
    }
    placed(new QPushButton(QStringLiteral("&Change"), panel), right + 6, 238, 102, 30)
        ->setDefault(true);
    placed(new QPushButton(QStringLiteral("E&xit"), panel), right + 6, 277, 102, 30);

    auto* folders = placed(new QGroupBox(QStringLiteral("File &Path"), panel), 2, 2, 220, 289);
    auto* folderList = placed(new QListWidget(folders), 2, 18, 216, 219);
    const QStringList parts = QDir::currentPath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    folderList->addItem(QStringLiteral("/"));
    folderList->addItems(parts);
    placed(new QLabel(QStringLiteral("Dri&ve"), folders), 8, 238, 200, 16);
    placed(new QComboBox(folders), 8, 257, 200, 22)->addItem(QStringLiteral("/"));

    const int filesLeft = 225;
    const int filesWidth = right - filesLeft - 2;
    auto* files
        = placed(new QGroupBox(QStringLiteral("&Files"), panel), filesLeft, 2, filesWidth, 289);
    auto* fileList = placed(new QListWidget(files), 2, 18, filesWidth - 4, 219);
    fileList->setUniformItemSizes(true);
    fileList->addItems(names);
    placed(new QLabel(QStringLiteral("File &Mask"), files), 8, 238, 150, 16);
    placed(new QLineEdit(QStringLiteral("*.*"), files), 8, 257, 150, 24);
    placed(new QLabel(QDir::currentPath(), panel), 10, 293, 380, 16);

    window.resize(TMainWindow::DesignClientWidth,
        TMainWindow::DesignClientHeight + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
