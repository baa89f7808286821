// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/inipath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

#include "platform/core/localpath.h"
#include "platform/core/programfolders.h"

namespace {

// A folder the user may write to. The administrator passes access() for
// every folder, so, as for files, a folder without any write permission bit
// counts as not writable for everyone: an installed copy in such a folder
// keeps its settings in the configuration folder.
bool isWritableFolder(const QByteArray& folder)
{
    struct stat info { };
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return ::access(folder.constData(), W_OK) == 0
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The folders that installed programs run from: the one this build installs
// into, the system's, and the user's own (~/.local/bin). A copy there is
// installed, and writing its settings beside it would mean writing into a
// system folder when it runs as root.
bool isInstalledFolder(const QByteArray& folder)
{
    const QByteArray here = CanonicalLocalPath(folder);
    const QByteArray home = HomeFolder();
    const QByteArray installed[]
        = { QByteArrayLiteral(STAMPKIN_INSTALL_BINDIR), QByteArrayLiteral("/usr/bin"),
              QByteArrayLiteral("/usr/sbin"), QByteArrayLiteral("/usr/local/bin"),
              QByteArrayLiteral("/usr/local/sbin"), QByteArrayLiteral("/usr/games"),
              QByteArrayLiteral("/usr/local/games"), QByteArrayLiteral("/bin"),
              QByteArrayLiteral("/sbin"), home.isEmpty() ? QByteArray() : home + "/.local/bin" };
    for (const QByteArray& candidate : installed) {
        if (!candidate.isEmpty() && CanonicalLocalPath(candidate) == here)
            return true;
    }
    return false;
}

} // namespace

QString IniFileNameFor(const QString& executablePath)
{
    static const QString separators = QStringLiteral(".\\:/");
    qsizetype last = executablePath.size() - 1;
    while (last >= 0 && !separators.contains(executablePath[last]))
        --last;
    const QString stem
        = last >= 0 && executablePath[last] == u'.' ? executablePath.left(last) : executablePath;
    return stem + QLatin1String(".ini");
}

QString ConfigFolderIniFileName()
{
    const QByteArray folder = ConfigFolder();
    if (folder.isEmpty())
        return QString();
    return DecodeLocalPath(folder + '/' + ProgramFolderName() + ".ini");
}

QString ResolveIniFileName(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return ConfigFolderIniFileName();
    const QString beside = IniFileNameFor(executablePath);
    const QByteArray besideBytes = EncodeLocalPath(beside);
    struct stat info { };
    if (::stat(besideBytes.constData(), &info) == 0)
        return beside;
    const QByteArray folder = FolderOfLocalPath(besideBytes);
    if (isInstalledFolder(folder) || !isWritableFolder(folder))
        return ConfigFolderIniFileName();
    return beside;
}
