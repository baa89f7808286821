// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/appicon.h"

#include <QDir>

#include "about/buildfacts.h"

// The resources of a static library are registered only on request, as
// nothing else pulls their object file into the program. Q_INIT_RESOURCE
// needs the global namespace, hence a static function and not one in an
// unnamed namespace.
static void registerIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon ApplicationIcon()
{
    registerIconResources();
    QIcon icon;
    // Every size that the resource file holds; each file gives its own size.
    const QDir folder(QStringLiteral(":/about/icons"));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        icon.addFile(folder.filePath(name));
    return icon;
}

QString DesktopFileName()
{
    return QString::fromUtf8(BuildFacts::AppId);
}
