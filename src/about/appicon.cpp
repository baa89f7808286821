// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/appicon.h"

#include <QCoreApplication>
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

namespace {
QIcon loadIcon()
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

// The icon lives as long as the application object, so that its pictures are
// decoded once for the application, the window and the about box, and are
// gone before the application is.
class IconHolder : public QObject {
public:
    using QObject::QObject;
    QIcon icon = loadIcon();
};
} // namespace

QIcon ApplicationIcon()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return loadIcon();
    for (QObject* child : application->children()) {
        if (auto* holder = dynamic_cast<IconHolder*>(child))
            return holder->icon;
    }
    return (new IconHolder(application))->icon;
}

QString DesktopFileName()
{
    return QString::fromUtf8(BuildFacts::AppId);
}
