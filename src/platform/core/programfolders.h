// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The program's own folders, decided here only, by the XDG base-directory
// rules. Paths are bytes, as the system gives them. None of them is created
// here.

// The program's name as titles show it, and as its folders carry it (in
// lower case: "stampkin").
inline constexpr char ProgramNameText[] = "Stampkin";
QByteArray ProgramFolderName();

// $HOME when it is an absolute path; empty otherwise (unset, empty or
// relative), and then none of the folders below exists: a folder relative to
// the current one would be wherever the program happens to run.
QByteArray HomeFolder();

// $<variable> when it is an absolute path (a relative value is invalid and
// ignored), otherwise $HOME/<belowHome>; empty when neither gives one.
// Trailing slashes are dropped ("/" stays).
QByteArray BaseFolder(const char* variable, const char* belowHome);

// The settings folder of an installed copy: $XDG_CONFIG_HOME/stampkin,
// by default ~/.config/stampkin. Empty when there is none.
QByteArray ConfigFolder();
// The journal folder: $XDG_STATE_HOME/stampkin, by default
// ~/.local/state/stampkin. Empty when there is none.
QByteArray StateFolder();
