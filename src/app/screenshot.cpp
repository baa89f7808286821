// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window at its design size to a PNG, for anyone without a
// display (and for the README's picture):
//   QT_QPA_PLATFORM=offscreen stampkin-screenshot out.png [folder]
// The window lists the given folder (default: the current one).
#include <cstdio>

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "mainwindow/mainwindow.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [folder]\n", argv[0]);
        return 2;
    }
    if (argc > 2 && ::chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    TApplication::SetTitle(TApplication::ProgramName());
    TApplication::InstallDefaultErrorDisplay();
    ModalTestHooks::SetCloseUnanswered(true);

    TMainWindow window;
    window.show();
    window.resize(TMainWindow::DesignClientWidth, window.height());
    QCoreApplication::processEvents();
    const QString path = QFile::decodeName(argv[1]);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    // The settings are not saved: the picture leaves nothing behind.
    std::fflush(stdout);
    std::_Exit(0);
}
