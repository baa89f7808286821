// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/filepictures.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace {
enum class Picture { File, Folder, OpenFolder, Disk, Removable, Optical, Network, Memory };

// Drawn in logical 16 x 16 coordinates, whatever the size asked for.
void draw(QPainter& p, Picture picture)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(90, 90, 90), 1);
    switch (picture) {
    case Picture::File: {
        // A page with its corner folded.
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF(
            { { 3.5, 1.5 }, { 9.5, 1.5 }, { 12.5, 4.5 }, { 12.5, 14.5 }, { 3.5, 14.5 } }));
        p.drawPolyline(QPolygonF({ { 9.5, 1.5 }, { 9.5, 4.5 }, { 12.5, 4.5 } }));
        p.setPen(QPen(QColor(160, 160, 160), 1));
        for (const qreal y : { 7.5, 9.5, 11.5 })
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    }
    case Picture::Folder:
    case Picture::OpenFolder: {
        const QColor back(214, 170, 70), front(240, 200, 100), edge(150, 110, 30);
        p.setPen(QPen(edge, 1));
        p.setBrush(picture == Picture::Folder ? front : back);
        p.drawPolygon(QPolygonF(
            { { 1.5, 3.5 }, { 6, 3.5 }, { 7.5, 5 }, { 14.5, 5 }, { 14.5, 13.5 }, { 1.5, 13.5 } }));
        if (picture == Picture::OpenFolder) {
            // The front leaf tipped forward.
            p.setBrush(front);
            p.drawPolygon(
                QPolygonF({ { 3.5, 7.5 }, { 15.5, 7.5 }, { 13.5, 13.5 }, { 1.5, 13.5 } }));
        } else {
            p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
        }
        break;
    }
    case Picture::Disk:
    case Picture::Removable:
    case Picture::Network: {
        // A drive's front with its light; a removable one has a slot, a
        // network one hangs on a line.
        const QRectF box
            = picture == Picture::Network ? QRectF(1.5, 2.5, 13, 7) : QRectF(1.5, 4.5, 13, 7);
        p.setPen(outline);
        p.setBrush(QColor(200, 200, 205));
        p.drawRoundedRect(box, 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 170, 60));
        p.drawEllipse(QPointF(box.right() - 2.5, box.bottom() - 2), 1, 1);
        if (picture == Picture::Removable) {
            p.setBrush(QColor(70, 70, 70));
            p.drawRect(QRectF(3.5, box.top() + 2.5, 7, 1.2));
        }
        if (picture == Picture::Network) {
            p.setPen(QPen(QColor(40, 90, 170), 1.5));
            p.drawLine(QPointF(8, box.bottom()), QPointF(8, 13));
            p.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
        }
        break;
    }
    case Picture::Optical: {
        // A disc with its hole.
        p.setPen(outline);
        p.setBrush(QColor(215, 220, 235));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(QColor(245, 245, 250));
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    }
    case Picture::Memory: {
        // A memory card: its corner cut, its contacts along the top.
        p.setPen(outline);
        p.setBrush(QColor(60, 90, 150));
        p.drawPolygon(QPolygonF(
            { { 3.5, 1.5 }, { 10.5, 1.5 }, { 12.5, 3.5 }, { 12.5, 14.5 }, { 3.5, 14.5 } }));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 190, 60));
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(5 + 2 * i, 3, 1, 3));
        break;
    }
    }
}

// Drawn at the size shown, once per size and look: the lists show the same
// small picture on every row. Nothing is decoded, so a window that only ever
// shows these needs no image reader at all.
class DrawnPictureEngine : public QIconEngine {
public:
    explicit DrawnPictureEngine(Picture picture)
        : m_picture(picture)
    {
    }
    DrawnPictureEngine(const DrawnPictureEngine&) = default;

    QIconEngine* clone() const override { return new DrawnPictureEngine(*this); }
    QString key() const override { return QStringLiteral("StampkinDrawnPicture"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return { QSize(16, 16), QSize(32, 32) };
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return drawn(qMin(size.width(), size.height()), 1.0, mode);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return drawn(qMin(size.width(), size.height()), scale, mode);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        const QRect square(rect.x() + (rect.width() - side) / 2,
            rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(square, drawn(side, ratio, mode));
    }

private:
    QPixmap drawn(int side, qreal ratio, QIcon::Mode mode)
    {
        if (side <= 0)
            return {};
        const int pixels = qCeil(side * (ratio > 0 ? ratio : 1.0));
        const quint64 key = (quint64(pixels) << 8) | quint64(mode);
        if (const auto found = m_drawn.constFind(key); found != m_drawn.cend())
            return *found;
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.scale(pixels / 16.0, pixels / 16.0);
            draw(painter, m_picture);
        }
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        pixmap.setDevicePixelRatio(qreal(pixels) / side);
        m_drawn.insert(key, pixmap);
        return pixmap;
    }

    Picture m_picture;
    QHash<quint64, QPixmap> m_drawn;
};

QIcon picture(const char* themeName, Picture drawn)
{
    // A desktop that names no icon theme leaves Qt on "hicolor", the theme
    // that programs put their own icons in: it has no folder or file
    // pictures, and looking through its hundreds of folders for one took
    // milliseconds of every start. Otherwise the theme's picture, where it
    // has one, else the drawn one.
    const QString theme = QIcon::themeName();
    const QString name = QLatin1String(themeName);
    if (!theme.isEmpty() && theme != QLatin1String("hicolor") && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(new DrawnPictureEngine(drawn));
}
} // namespace

QIcon FilePicture()
{
    return picture("text-x-generic", Picture::File);
}

QIcon FolderPicture(bool open)
{
    return open ? picture("folder-open", Picture::OpenFolder) : picture("folder", Picture::Folder);
}

QIcon DrivePicture(TVolumeKind kind)
{
    switch (kind) {
    case TVolumeKind::Removable:
        return picture("drive-removable-media", Picture::Removable);
    case TVolumeKind::Optical:
        return picture("drive-optical", Picture::Optical);
    case TVolumeKind::Network:
        return picture("folder-remote", Picture::Network);
    case TVolumeKind::Memory:
        return picture("media-flash", Picture::Memory);
    case TVolumeKind::Fixed:
        break;
    }
    return picture("drive-harddisk", Picture::Disk);
}
