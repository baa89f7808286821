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
#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>

#include "mainwindow/logic/keyrules.h"
#include "platform/core/guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"

namespace {
const char* const itemKeyProperty = "stampkinItemKey";

// Every accelerator once: the control whose caption carries the letter and
// what the letter reaches, a control or a menu item as its key would. The
// letter is read from the caption as shown.
struct TAcceleratorRow {
    QString (*caption)(const TMainWindow& window);
    void (*reach)(TMainWindow& window);
    QAction* TMainWindow::*item = nullptr;
};

void focusControl(QWidget* control)
{
    if (control->isEnabled() && control->isVisible())
        control->setFocus(Qt::ShortcutFocusReason);
}

void openMenu(TMainWindow& window, QMenu* menu)
{
    window.menuBar()->setActiveAction(menu->menuAction());
}

const TAcceleratorRow acceleratorRows[] = {
    { [](const TMainWindow& w) { return w.GrpDir->title(); },
        [](TMainWindow& w) { focusControl(w.DirectoryListBox); } },
    { [](const TMainWindow& w) { return w.LblDrive->text(); },
        [](TMainWindow& w) { focusControl(w.DriveComboBox); } },
    { [](const TMainWindow& w) { return w.GrpFile->title(); },
        [](TMainWindow& w) { focusControl(w.FileListBox); } },
    { [](const TMainWindow& w) { return w.LblMask->text(); },
        [](TMainWindow& w) { focusControl(w.FileMask); } },
    { [](const TMainWindow& w) { return w.LblDate->text(); },
        [](TMainWindow& w) { focusControl(w.DatePicker); } },
    { [](const TMainWindow& w) { return w.LblTime->text(); },
        [](TMainWindow& w) { focusControl(w.TimePicker); } },
    { [](const TMainWindow& w) { return w.GrpSetTo->title(); },
        [](TMainWindow& w) {
            focusControl(w.GrpSetTo->Button(qMax(0, w.GrpSetTo->ItemIndex())));
        } },
    { [](const TMainWindow& w) { return w.MnuOptions->title(); },
        [](TMainWindow& w) { openMenu(w, w.MnuOptions); } },
    { [](const TMainWindow& w) { return w.MnuHelp->title(); },
        [](TMainWindow& w) { openMenu(w, w.MnuHelp); } },
    // The buttons' letters reach the menu items with the same handlers.
    { [](const TMainWindow& w) { return w.BtnChange->text(); }, nullptr,
        &TMainWindow::MnuFileChange },
    { [](const TMainWindow& w) { return w.BtnClose->text(); }, nullptr, &TMainWindow::MnuFileExit },
};
} // namespace

void TMainWindow::setItemKey(QAction* item, QKeyCombination key)
{
    item->setProperty(itemKeyProperty, key.toCombined());
}

std::optional<QKeyCombination> TMainWindow::itemKey(const QAction* item)
{
    const QVariant key = item->property(itemKeyProperty);
    if (!key.isValid())
        return std::nullopt;
    return QKeyCombination::fromCombined(key.toInt());
}

QList<QMenu*> TMainWindow::shortcutMenus(QWidget* focus) const
{
    // The focused control's popup first, then the main menu.
    QList<QMenu*> menus;
    if (QMenu* popup = contextMenuOf(focus))
        menus << popup;
    menus << MnuFile << MnuOptions << MnuOptFont << MnuHelp;
    return menus;
}

bool TMainWindow::isItemShortcut(QKeyCombination key) const
{
    for (QMenu* menu : { MnuFile, MnuOptions, MnuOptFont, MnuHelp, PopFiles, PopFileInfo, PopDate })
        for (const QAction* item : menu->actions())
            if (itemKey(item) == key)
                return true;
    return false;
}

bool TMainWindow::isAcceleratorLetter(int key) const
{
    for (const TAcceleratorRow& row : acceleratorRows)
        if (KeyRules::AcceleratorKey(row.caption(*this)) == key)
            return true;
    return false;
}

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
    const QKeyCombination key = KeyRules::Canonical(event->keyCombination());
    const KeyRules::TFocus where { qobject_cast<QAbstractButton*>(focus) != nullptr,
        qobject_cast<QPushButton*>(focus) != nullptr,
        qobject_cast<QLineEdit*>(focus) != nullptr
            || qobject_cast<QAbstractSpinBox*>(focus) != nullptr };
    const KeyRules::TRoute route = KeyRules::RouteOf(
        key, where, BtnChange->isEnabled(), isItemShortcut(key), isAcceleratorLetter(key.key()));
    if (route == KeyRules::TRoute::None)
        return false;
    if (overrideOnly) {
        // Keep the key from Qt's shortcut map and from the control's own
        // use of it (Ctrl+A in the mask field); it arrives as a key press.
        event->accept();
        return true;
    }
    switch (route) {
    case KeyRules::TRoute::DefaultButton:
        BtnChange->click();
        break;
    case KeyRules::TRoute::Shortcut:
        runShortcut(key, focus);
        break;
    case KeyRules::TRoute::Accelerator:
        runAccelerator(key.key());
        break;
    case KeyRules::TRoute::MenuBar:
        menuBar()->setActiveAction(MnuFile->menuAction());
        break;
    case KeyRules::TRoute::Popup:
        openPopupByKey(focus);
        break;
    case KeyRules::TRoute::None:
        break;
    }
    event->accept();
    return true;
}

void TMainWindow::runShortcut(QKeyCombination key, QWidget* focus)
{
    RunGuarded([&] {
        for (QMenu* menu : shortcutMenus(focus)) {
            for (QAction* item : menu->actions()) {
                if (itemKey(item) != key)
                    continue;
                // The menu's opening handler first; a disabled item still
                // takes the key.
                runMenuOpening(menu);
                if (item->isEnabled())
                    item->trigger();
                return;
            }
        }
    });
}

void TMainWindow::runAccelerator(int letter)
{
    for (const TAcceleratorRow& row : acceleratorRows) {
        if (KeyRules::AcceleratorKey(row.caption(*this)) == letter) {
            if (row.item)
                runShortcut(*itemKey(this->*row.item), QApplication::focusWidget());
            else
                row.reach(*this);
            return;
        }
    }
}

void TMainWindow::openPopupByKey(QWidget* focus)
{
    // What Qt sends for the Menu key: a keyboard context-menu event at the
    // control's text cursor.
    QWidget* control = focus ? focus : this;
    if (!control->isEnabled())
        return;
    const QPoint position = control->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menuEvent(
        QContextMenuEvent::Keyboard, position, control->mapToGlobal(position));
    QApplication::sendEvent(control, &menuEvent);
}
