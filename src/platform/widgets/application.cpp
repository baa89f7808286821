// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/application.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/core/errordisplay.h"
#include "platform/core/guard.h"
#include "platform/core/programfolders.h"
#include "platform/widgets/dialogs.h"

namespace {
// Keeps the program-wide title and main window in function-local statics, made at first use, and
// derives from them the caption and parent of message boxes and the fallback display for
// exceptions.
QString& title()
{
    static QString value = TApplication::ProgramName();
    return value;
}
QPointer<QWidget>& mainForm()
{
    // Becomes null by itself when the window is destroyed, so MainForm does not return a dangling
    // pointer.
    static QPointer<QWidget> window;
    return window;
}
} // namespace

namespace TApplication {

QString ProgramName()
{
    return QString::fromLatin1(ProgramNameText);
}

QString Title()
{
    return title();
}

void SetTitle(const QString& value)
{
    // Kept here only: as Qt's application display name it would be appended
    // to every window title ("Error — Stampkin").
    title() = value;
}

QWidget* MainForm()
{
    return mainForm().data();
}

void SetMainForm(QWidget* window)
{
    // The first window keeps the place; later calls change nothing while it exists.
    if (!mainForm())
        mainForm() = window;
}

QWidget* DialogParent()
{
    // A dialog opened from another modal dialog must belong to that one, not to the main window
    // beneath it. Without a modal dialog or a visible main window the result is null.
    QWidget* active = QApplication::activeModalWidget();
    if (active)
        return active;
    QWidget* window = MainForm();
    return window && window->isVisible() ? window : nullptr;
}

void ShowDefaultError(const QString& message)
{
    ShowMessageBox(DefaultErrorText(message), Title(), QMessageBox::Critical);
}

void InstallDefaultErrorDisplay()
{
    SetFallbackExceptionHandler([](const Exception& error) { ShowDefaultError(error.Message()); });
}

} // namespace TApplication
