// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/programfolders.h"

namespace {
// Works out the program's folders from environment variables, an empty result meaning that there
// is none. ConfigFolder and StateFolder ask BaseFolder for the parent, which falls back on
// HomeFolder, and then add the program's name.
QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray below(const QByteArray& base, const QByteArray& name)
{
    // Passing the empty base on keeps a missing home from turning into "/.config".
    if (base.isEmpty())
        return {};
    // "/" already ends in the separator; joining it like the others would give "//name".
    return base == "/" ? base + name : base + '/' + name;
}
} // namespace

QByteArray ProgramFolderName()
{
    return QByteArray(ProgramNameText).toLower();
}

QByteArray HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? withoutTrailingSlashes(home) : QByteArray();
}

QByteArray BaseFolder(const char* variable, const char* belowHome)
{
    const QByteArray value = qgetenv(variable);
    if (value.startsWith('/'))
        return withoutTrailingSlashes(value);
    return below(HomeFolder(), belowHome);
}

QByteArray ConfigFolder()
{
    return below(BaseFolder("XDG_CONFIG_HOME", ".config"), ProgramFolderName());
}

QByteArray StateFolder()
{
    return below(BaseFolder("XDG_STATE_HOME", ".local/state"), ProgramFolderName());
}
