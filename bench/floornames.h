// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>

#include <QString>
#include <QStringList>

// The start-up floors' names: those of the folder the floor starts in,
// read once and sorted.
inline QStringList SortedNamesOfCurrentFolder()
{
    QStringList names;
    if (DIR* dir = ::opendir(".")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.append(QString::fromLocal8Bit(entry->d_name));
        }
        ::closedir(dir);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}
