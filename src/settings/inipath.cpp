// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/inipath.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool isWritableFolder(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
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
