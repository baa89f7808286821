// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/appicon.h"

#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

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
// The icon's pictures, each decoded when a size is first asked for: QIcon's
// own addFile decodes every file it is given at once, five pictures for a
// window that may show one or two small ones (Wayland, the offscreen
// platform).
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(QMap<int, QString> files)
        : m_files(std::move(files))
    {
    }
    LazyIconEngine(const LazyIconEngine&) = default;

    QIconEngine* clone() const override { return new LazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("StampkinLazyIcon"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : m_files.keys())
            sizes.append(QSize(side, side));
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = sideFor(size);
        return QSize(side, side).boundedTo(size);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (m_files.isEmpty() || size.isEmpty())
            return {};
        const int side = sideFor(size);
        QPixmap& picture = m_decoded[side];
        if (picture.isNull())
            picture = QPixmap(m_files.value(side));
        QPixmap shown = picture.size() == picture.size().boundedTo(size)
            ? picture
            : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            return QApplication::style()->generatedIconPixmap(mode, shown, &option);
        }
        return shown;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        painter->drawPixmap(rect, picture);
    }

private:
    // The smallest picture at least as big as asked, else the biggest.
    int sideFor(const QSize& size) const
    {
        const int wanted = qMax(size.width(), size.height());
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            if (it.key() >= wanted)
                return it.key();
        }
        return m_files.isEmpty() ? 0 : m_files.lastKey();
    }

    QMap<int, QString> m_files; // by side in pixels
    QHash<int, QPixmap> m_decoded;
};

QIcon loadIcon()
{
    registerIconResources();
    // Every size that the resource file holds, named "stampkin-<side>.png".
    const QDir folder(QStringLiteral(":/about/icons"));
    QMap<int, QString> files;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        bool ok = false;
        const int side
            = name.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt(&ok);
        if (ok && side > 0)
            files.insert(side, folder.filePath(name));
    }
    return QIcon(new LazyIconEngine(std::move(files)));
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
