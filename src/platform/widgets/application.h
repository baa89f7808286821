// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The application object's part of the layer: the title, the main window and
// the exception event (through SetExceptionHandler in the guard).
namespace TApplication {

// The program's name: the title it starts with and the main window's
// caption.
QString ProgramName();

// The application title: the caption of the default error box and of the
// plain message boxes, and the name the desktop shows for the program.
QString Title();
void SetTitle(const QString& title);

// The main window: the first window the program registers. Closing it ends
// the program; message dialogs are centred over it.
QWidget* MainForm();
void SetMainForm(QWidget* window);
QWidget* DialogParent();

// The default error display: a box captioned with the title, the error icon,
// one OK button and DefaultErrorText of the message. Installed as the
// fallback of the guard by InstallDefaultErrorDisplay.
void ShowDefaultError(const QString& message);
void InstallDefaultErrorDisplay();

} // namespace TApplication
