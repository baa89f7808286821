// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the application object, its title, the main window (whose
// creation installs the error handler), the hidden about box, then the event
// loop, whose first show of the main window fills it.
#include <QApplication>

#include "about/aboutbox.h"
#include "about/appicon.h"
#include "mainwindow/mainwindow.h"
#include "platform/widgets/application.h"
#include "platform/widgets/fontutil.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stampkin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STAMPKIN_VERSION));
    QGuiApplication::setDesktopFileName(DesktopFileName());
    QApplication::setWindowIcon(ApplicationIcon());
    TApplication::SetTitle(QStringLiteral("Stampkin"));
    TApplication::InstallDefaultErrorDisplay();
    InstallFontSubstitutions();

    TMainWindow mainWindow;
    TAboutBox aboutBox(&mainWindow);
    mainWindow.SetAboutBox(&aboutBox);

    mainWindow.show();
    return app.exec();
}
