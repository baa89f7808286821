// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <initializer_list>

#include <QMessageBox>
#include <QString>

class QDialog;

// Message dialogs with a kind: the kind gives the title and the icon.
enum class TMsgDlgType { Warning, Error, Information, Confirmation };
enum class TMsgDlgBtn { OK, Cancel, Abort };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };

QString MessageDialogTitle(TMsgDlgType type);

// Shows a modal message dialog and returns the answer. Enter presses
// defaultButton, Escape presses escapeButton, and closing the dialog's window
// answers closeAnswer. A lone carriage return in text breaks the line.
// Details, when given, are the box's "Show Details..." text.
TModalResult MessageDlg(const QString& text, TMsgDlgType type,
    std::initializer_list<TMsgDlgBtn> buttons, TMsgDlgBtn defaultButton, TMsgDlgBtn escapeButton,
    TMsgDlgBtn closeAnswer, const QString& details = QString());

// The program's message boxes by what they ask. Each is a MessageDlg with
// its kind's title and icon and OK as the default button.
//   ShowError        an error with OK alone (Enter, Escape and closing it)
//   ShowInformation  information with OK alone
//   Confirm          a question: true for OK, false for Cancel (Escape,
//                    closing it); details are its "Show Details..." text
//   ConfirmError     an error with OK and Cancel (Escape, closing it): true
//                    for OK
//   GoOnAfterError   a failure in a walk: OK (Enter, Escape) goes on and
//                    answers true; Abort or closing the box stops
void ShowError(const QString& text);
void ShowInformation(const QString& text);
bool Confirm(const QString& text, const QString& details = QString());
bool ConfirmError(const QString& text);
bool GoOnAfterError(const QString& text);

// A plain box with one OK button (Enter and Escape press it).
void ShowMessageBox(
    const QString& text, const QString& caption, QMessageBox::Icon icon = QMessageBox::NoIcon);

// How long, in milliseconds, the program's modal dialogs have been open so
// far (a box opened inside another counted once, the one open now included):
// a timing of work can leave out the time the user spent answering.
qint64 ModalMilliseconds();

// Runs any of the program's modal dialogs. Every modal dialog goes through
// here, so that tests can answer it (see ModalTestHooks).
int ExecModal(QDialog& dialog);

// Test seam: answer the next modal dialogs. Each queued answer is called once
// the next dialog is open, inside its event loop, and must close it.
namespace ModalTestHooks {
using Answer = std::function<void(QDialog&)>;
void Enqueue(Answer answer);
int Pending();
void Clear();
// When set, a dialog that finds no queued answer is closed at once and
// counted, so that a test cannot hang on it.
void SetCloseUnanswered(bool close);
int UnansweredCount();
// Title and text ("title: text") of every message dialog shown since Clear().
QStringList ShownMessages();
// The details of a message box (its "Show Details..." text) as they are
// shown, whether shown yet or not; empty for a box without them.
QString Details(const QDialog& dialog);
// Answers for message boxes: clicks the button with this caption.
Answer ClickButton(const QString& caption);
Answer PressKey(int key);
Answer CloseWindow();
} // namespace ModalTestHooks
