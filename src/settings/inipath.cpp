// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/inipath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A folder the user may write to. The administrator passes access() for
// every folder, so, as for files, a folder without any write permission bit
// counts as not writable for everyone: an installed copy in such a folder
// keeps its settings in the configuration folder.
bool isWritableFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return ::access(path.constData(), W_OK) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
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
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base
    // directory rules ask.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QLatin1String("/.config");
    return configHome + QLatin1String("/stampkin/stampkin.ini");
}

QString ResolveIniFileName(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return ConfigFolderIniFileName();
    const QString beside = IniFileNameFor(executablePath);
    if (QFileInfo::exists(beside) || isWritableFolder(QFileInfo(beside).absolutePath()))
        return beside;
    return ConfigFolderIniFileName();
}
