// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the settings file lives.

// The executable's path with its extension replaced by ".ini": the last ".",
// "\", ":" or "/" decides; a "." is cut off with what follows it, any other
// leaves the path whole. So "/opt/app.d/stampkin" gives "/opt/app.d/stampkin.ini".
QString IniFileNameFor(const QString& executablePath);

// The settings file in the user's configuration folder:
// $XDG_CONFIG_HOME/stampkin/stampkin.ini, by default ~/.config/stampkin/.
QString ConfigFolderIniFileName();

// The settings file of this executable: the one beside it, so that a copy
// run from its build folder or a USB stick keeps its settings with it; but
// when the executable's folder cannot be written and holds no settings file
// (an installed copy), the one in the user's configuration folder.
QString ResolveIniFileName(const QString& executablePath);
