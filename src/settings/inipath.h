// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the settings file lives.

// The executable's path with its extension replaced by ".ini": the last ".",
// "\", ":" or "/" decides; a "." is cut off with what follows it, any other
// leaves the path whole. So "/opt/app.d/stampkin" gives "/opt/app.d/stampkin.ini".
QString IniFileNameFor(const QString& executablePath);

// The settings file in the user's configuration folder (programfolders.h):
// $XDG_CONFIG_HOME/stampkin/stampkin.ini, by default ~/.config/stampkin/.
// Empty when there is no such folder (no absolute HOME): the settings are
// then neither read nor written.
QString ConfigFolderIniFileName();

// The settings file of this executable, a local path (localpath.h) so that a
// folder whose name is not UTF-8 keeps it too: the one beside it, so that a
// copy run from its build folder or a USB stick keeps its settings with it;
// but the one in the user's configuration folder for an installed copy (in
// the folder this build installs into, a system folder such as /usr/bin, or
// ~/.local/bin) and for a copy whose folder cannot be written, unless a
// settings file already sits beside it.
QString ResolveIniFileName(const QString& executablePath);
