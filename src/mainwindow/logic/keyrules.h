// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the window decides what a key press is for, apart from the widgets
// that carry it out (keys.cpp).

#include <QKeyCombination>
#include <QString>

namespace KeyRules {

// The key of the letter after the single "&" of a caption ("&&" shows an
// ampersand), 0 when the caption has none.
int AcceleratorKey(const QString& caption);

// The key with only the modifiers that routing looks at (the keypad's own
// flag dropped).
QKeyCombination Normalised(QKeyCombination key);

// The keys the desktop expects beside the window's own: each does what the
// key it stands for does.
QKeyCombination Canonical(QKeyCombination key);

bool IsEnterKey(int key);

// Where the focus is, as the routing sees it.
struct TFocus {
    bool onButton = false; // a push button or a radio button
    bool onPushButton = false;
    bool inTextField = false; // a line of text the user types (the mask, a picker)
};

// The key every desktop program's text fields undo their typing with: in a
// text field it stays the field's, though a menu item (Undo Last Change)
// carries it too.
inline constexpr QKeyCombination TextUndoKey = Qt::ControlModifier | Qt::Key_Z;

enum class TRoute {
    None, // the control gets the key
    DefaultButton, // Enter: the Change button
    Shortcut, // a menu item's key
    Accelerator, // a caption's letter
    MenuBar, // F10: the first menu
    Popup, // the Menu key: the focused control's popup
};

// The decision for a canonical key. isShortcut: some menu item has the key;
// isAcceleratorLetter: some caption has the letter.
TRoute RouteOf(QKeyCombination key, TFocus focus, bool changeEnabled, bool isShortcut,
    bool isAcceleratorLetter);

} // namespace KeyRules
