// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the command line, the application object, its title, the main
// window (whose creation installs the error handler), the hidden about box,
// then the event loop, whose first show of the main window fills it; the
// paths given open once that first show is done.
//
// The command line is read before the window's application object exists,
// so that --help, --version, an unknown option and a wrong path need no
// display and never reach the window or the settings file. Qt's own options
// (-style, -platform, ...) are known by name; only they are given to the
// application object.
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "about/aboutbox.h"
#include "about/appicon.h"
#include "app/commandline.h"
#include "app/fontsetup.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/exceptions.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/core/translations.h"
#include "platform/widgets/application.h"
#include "platform/widgets/fontutil.h"

namespace {

QList<QByteArray> argumentsOf(int argc, char* argv[])
{
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

// Empty when the folder the program was started in is gone.
QByteArray workingFolder()
{
    try {
        return CurrentDirectory();
    } catch (const Exception&) {
        return {};
    }
}

int finish(const TCommandLine& commandLine)
{
    const QByteArray text = commandLine.text.toLocal8Bit();
    std::FILE* stream = commandLine.ToStandardError() ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fflush(stream);
    return commandLine.ExitStatus();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral(STAMPKIN_APPLICATION_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(STAMPKIN_VERSION));
    const QByteArray startFolder = workingFolder();
    TCommandLine commandLine = ParseCommandLine(argumentsOf(argc, argv), startFolder);
    if (commandLine.outcome != TCommandLine::Outcome::Open) {
        // What the command line says speaks the user's language, and
        // translators need an application object; this one holds no
        // display. Opening says nothing, so it goes without.
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        InstallTranslations();
        return finish(ParseCommandLine(argumentsOf(argc, argv), startFolder));
    }

    // Qt sees its own options only: a path after "--" that looks like one
    // ("-platform") is not Qt's to take. The arguments outlive the
    // application object, which keeps them.
    QList<QByteArray> qtArguments = commandLine.qtArguments;
    TFontSetUp fontSetUp(qtArguments);
    qtArguments.prepend(QByteArray(argv[0]));
    std::vector<char*> applicationArgv;
    for (QByteArray& argument : qtArguments)
        applicationArgv.push_back(argument.data());
    applicationArgv.push_back(nullptr);
    int applicationArgc = int(qtArguments.size());
    QApplication app(applicationArgc, applicationArgv.data());
    InstallTranslations();
    QGuiApplication::setDesktopFileName(DesktopFileName());
    TApplication::SetTitle(TApplication::ProgramName());
    TApplication::InstallDefaultErrorDisplay();
    fontSetUp.Wait();
    InstallFontSubstitutions();

    TMainWindow mainWindow;
    TAboutBox aboutBox(&mainWindow);
    mainWindow.SetAboutBox(&aboutBox);

    mainWindow.show();
    if (!commandLine.paths.isEmpty()) {
        QTimer::singleShot(0, &mainWindow, [&mainWindow, plan = commandLine.opening] {
            RunGuarded([&] { mainWindow.OpenPlan(plan); });
        });
    }
    return app.exec();
}
