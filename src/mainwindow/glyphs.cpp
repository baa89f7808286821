// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/glyphs.h"

#include <QPainter>
#include <QtMath>
#include <QPainterPath>

namespace {
// Disabled looks are drawn in two greys, as an embossed shape would show.
QColor ink(bool enabled, QColor color)
{
    return enabled ? color : QColor(128, 128, 128);
}

// Logical 16 x 16 coordinates on a pixmap of the screen's density.
QPixmap canvas(qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const int side = qCeil(16 * ratio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

QPixmap ChangeGlyph(bool enabled, qreal devicePixelRatio)
{
    // A calendar page with a clock hand: the date and time being set.
    QPixmap pixmap = canvas(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink(enabled, QColor(40, 40, 40)), 1));
    p.setBrush(enabled ? QColor(255, 255, 255) : QColor(224, 224, 224));
    p.drawRect(QRectF(1.5, 2.5, 12, 12));
    p.fillRect(QRectF(2, 3, 11, 3), ink(enabled, QColor(200, 40, 40)));
    p.setPen(QPen(ink(enabled, QColor(30, 90, 200)), 1.5));
    p.drawEllipse(QPointF(9.5, 10.5), 4, 4);
    p.drawLine(QPointF(9.5, 10.5), QPointF(9.5, 8));
    p.drawLine(QPointF(9.5, 10.5), QPointF(11.5, 10.5));
    return pixmap;
}

QPixmap ExitGlyph(bool enabled, qreal devicePixelRatio)
{
    // An open door with an arrow leaving it.
    QPixmap pixmap = canvas(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink(enabled, QColor(90, 60, 30)), 1));
    p.setBrush(enabled ? QColor(190, 140, 80) : QColor(200, 200, 200));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    p.setPen(QPen(ink(enabled, QColor(0, 130, 0)), 2));
    p.drawLine(QPointF(7, 8), QPointF(14, 8));
    QPainterPath head;
    head.moveTo(15, 8);
    head.lineTo(11.5, 5);
    head.lineTo(11.5, 11);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink(enabled, QColor(0, 130, 0)));
    p.drawPath(head);
    return pixmap;
}
