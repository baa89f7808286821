// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/logic/keyrules.h"

namespace KeyRules {

// Reads left to right and stops at the first "&" that is not doubled: "A && &b" steps over the
// pair and returns the code of "B".
int AcceleratorKey(const QString& caption)
{
    // Stopping one short keeps caption[i + 1] in range; an empty caption or a lone "&" at the end
    // gives 0.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        const QChar next = caption[i + 1];
        if (next == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Qt's key code of a letter is its upper-case code point.
        return next.isSpace() ? 0 : int(next.toUpper().unicode());
    }
    return 0;
}

QKeyCombination Normalised(QKeyCombination key)
{
    // Keys compare with their modifiers, so a keypad digit would otherwise differ from the same
    // digit on the main block.
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
}

QKeyCombination Canonical(QKeyCombination key)
{
    struct Alias {
        QKeyCombination key;
        QKeyCombination standsFor;
    };
    static constexpr Alias aliases[] = {
        { Qt::ControlModifier | Qt::Key_Q, Qt::AltModifier | Qt::Key_X },
        { QKeyCombination(Qt::Key_F5), Qt::ControlModifier | Qt::Key_R },
        { Qt::ShiftModifier | Qt::Key_F10, QKeyCombination(Qt::Key_Menu) },
    };
    key = Normalised(key);
    // The result is not looked up again, so each entry must name its final key: Ctrl+Q gives
    // Alt+X.
    for (const Alias& alias : aliases)
        if (alias.key == key)
            return alias.standsFor;
    return key;
}

bool IsEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The first test that matches wins, so the order of the tests is their priority.
TRoute RouteOf(QKeyCombination key, TFocus focus, bool changeEnabled, bool isShortcut,
    bool isAcceleratorLetter)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    constexpr Qt::KeyboardModifiers shiftCtrlAlt
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // On a push button, or with Change disabled, Enter goes on to the later tests.
    if (IsEnterKey(key.key()) && (modifiers & shiftCtrlAlt) == 0 && !focus.onPushButton
        && changeEnabled)
        return TRoute::DefaultButton;
    // Must precede the shortcut test, or Ctrl+Z while typing would run the menu's undo.
    if (focus.inTextField && key == TextUndoKey)
        return TRoute::None;
    if (isShortcut)
        return TRoute::Shortcut;
    // Without Alt a letter counts only on a button; Alt with Shift does not match.
    if (isAcceleratorLetter
        && (modifiers == Qt::AltModifier || (focus.onButton && modifiers == Qt::NoModifier)))
        return TRoute::Accelerator;
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_F10)
        return TRoute::MenuBar;
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_Menu)
        return TRoute::Popup;
    return TRoute::None;
}

} // namespace KeyRules
