// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard routing. The window owns its shortcut keys, accelerator letters
// and the Enter key instead of Qt's shortcut map, because the design's rules
// differ from it: the focused control's popup menu gets a key before the main
// menu, a menu's opening handler runs before its item's shortcut, a disabled
// item still swallows its key, the "&Files" group takes Alt+F from the File
// menu, accelerators work without Alt on buttons, and Enter presses the
// default button from any control that is not a push button.
#include "mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>

#include "platform/core/guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"

namespace {
constexpr Qt::KeyboardModifiers ShiftCtrlAlt
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys of the menu items: Ctrl+A, Ctrl+D, Ctrl+R, Ctrl+Z, Alt+C, Alt+X, F1.
bool isItemShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::ControlModifier)
        return key == Qt::Key_A || key == Qt::Key_D || key == Qt::Key_R || key == Qt::Key_Z;
    if (modifiers == Qt::AltModifier)
        return key == Qt::Key_C || key == Qt::Key_X;
    return modifiers == Qt::NoModifier && key == Qt::Key_F1;
}

// The letters that reach a control or a menu title.
bool isAcceleratorLetter(int key)
{
    switch (key) {
    case Qt::Key_P:
    case Qt::Key_V:
    case Qt::Key_F:
    case Qt::Key_M:
    case Qt::Key_D:
    case Qt::Key_T:
    case Qt::Key_S:
    case Qt::Key_O:
    case Qt::Key_H:
    case Qt::Key_C:
    case Qt::Key_X:
        return true;
    default:
        return false;
    }
}
} // namespace

bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!m_framed && watched == windowHandle()
        && (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize)
        && windowHandle()->isExposed())
        WindowShownOnScreen();
    else if (watched == windowHandle() && (type == QEvent::Move || type == QEvent::Resize))
        CheckPlacedBounds();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick)
        && watched == windowHandle()
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton
        && !QApplication::activePopupWidget() && !QApplication::activeModalWidget())
        return routeRightButton(static_cast<QMouseEvent*>(event));
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || QApplication::activePopupWidget()
        || QApplication::activeModalWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        if (watched != FileMask || key->isAutoRepeat())
            return false;
        // Only a key pressed in the field counts: the release of an Enter
        // that closed an error box over the field is not the user's Enter in
        // it, and applying the mask again would bring the box back.
        const bool pressedHere = m_keyPressedInMask == key->key();
        m_keyPressedInMask = 0;
        if (pressedHere)
            RunGuarded([this, key] { FileMaskKeyUp(key->key(), key->modifiers()); });
        return false;
    }
    // A key press is seen first at the focused control, then at its parents.
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
        if (watched == FileMask)
            m_keyPressedInMask = key->key();
        else if (watched == QApplication::focusWidget())
            m_keyPressedInMask = 0;
    }
    return routeKey(key, type == QEvent::ShortcutOverride);
}

bool TMainWindow::routeKey(QKeyEvent* event, bool overrideOnly)
{
    // The decision depends on the key and the focused control only, not on
    // the receiver, so a key bubbling up to the parents is decided alike.
    QWidget* focus = QApplication::focusWidget();
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;

    const bool onButton = qobject_cast<QAbstractButton*>(focus) != nullptr;
    const bool shortcut = isItemShortcut(key, modifiers);
    const bool accelerator = isAcceleratorLetter(key)
        && (modifiers == Qt::AltModifier || (onButton && modifiers == Qt::NoModifier));
    const bool menuKey = modifiers == Qt::NoModifier && key == Qt::Key_F10;
    const bool enter = isEnterKey(key) && (modifiers & ShiftCtrlAlt) == 0
        && !qobject_cast<QPushButton*>(focus) && BtnChange->isEnabled();

    if (!shortcut && !accelerator && !menuKey && !enter)
        return false;
    if (overrideOnly) {
        // Keep the key from Qt's shortcut map and from the control's own
        // use of it (Ctrl+A in the mask field); it arrives as a key press.
        event->accept();
        return true;
    }
    if (enter) {
        BtnChange->click();
    } else if (shortcut) {
        runShortcut(key, modifiers, focus);
    } else if (accelerator) {
        runAccelerator(key);
    } else {
        menuBar()->setActiveAction(MnuFile->menuAction());
    }
    event->accept();
    return true;
}

void TMainWindow::runShortcut(int key, Qt::KeyboardModifiers modifiers, QWidget* focus)
{
    const bool inFileList = contextMenuOf(focus) == PopFiles;
    QAction* popupItem = nullptr;
    QAction* menuItem = nullptr;
    if (modifiers == Qt::ControlModifier && key == Qt::Key_A) {
        popupItem = PopFilesSelectAll;
        menuItem = MnuFileSelectAll;
    } else if (modifiers == Qt::ControlModifier && key == Qt::Key_D) {
        popupItem = PopFilesDeselectAll;
        menuItem = MnuFileDeselectAll;
    } else if (modifiers == Qt::ControlModifier && key == Qt::Key_R) {
        popupItem = PopFilesRefresh;
        menuItem = MnuFileRefresh;
    } else if (modifiers == Qt::ControlModifier && key == Qt::Key_Z) {
        popupItem = PopFilesUndo;
        menuItem = MnuFileUndo;
    } else if (modifiers == Qt::AltModifier && key == Qt::Key_C) {
        popupItem = PopFilesChange;
        menuItem = MnuFileChange;
    } else if (modifiers == Qt::AltModifier && key == Qt::Key_X) {
        menuItem = MnuFileExit;
    } else if (key == Qt::Key_F1) {
        menuItem = MnuHlpAbout;
    }
    RunGuarded([&] {
        QAction* item = nullptr;
        if (inFileList && popupItem) {
            PopFilesPopup();
            item = popupItem;
        } else if (menuItem) {
            if (menuItem != MnuHlpAbout)
                MnuFileClick();
            item = menuItem;
        }
        if (item && item->isEnabled())
            item->trigger();
    });
}

void TMainWindow::runAccelerator(int letter)
{
    auto focusControl = [](QWidget* control) {
        if (control->isEnabled() && control->isVisible())
            control->setFocus(Qt::ShortcutFocusReason);
    };
    switch (letter) {
    case Qt::Key_P:
        focusControl(DirectoryListBox);
        break;
    case Qt::Key_V:
        focusControl(DriveComboBox);
        break;
    case Qt::Key_F:
        focusControl(FileListBox);
        break;
    case Qt::Key_M:
        focusControl(FileMask);
        break;
    case Qt::Key_D:
        focusControl(DatePicker);
        break;
    case Qt::Key_T:
        focusControl(TimePicker);
        break;
    case Qt::Key_S:
        focusControl(GrpSetTo->Button(qMax(0, GrpSetTo->ItemIndex())));
        break;
    case Qt::Key_O:
        menuBar()->setActiveAction(MnuOptions->menuAction());
        break;
    case Qt::Key_H:
        menuBar()->setActiveAction(MnuHelp->menuAction());
        break;
    case Qt::Key_C:
        runShortcut(Qt::Key_C, Qt::AltModifier, QApplication::focusWidget());
        break;
    case Qt::Key_X:
        runShortcut(Qt::Key_X, Qt::AltModifier, QApplication::focusWidget());
        break;
    default:
        break;
    }
}
