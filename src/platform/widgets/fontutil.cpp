// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/fontutil.h"

#include <cstdlib>
#include <limits>

#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>

QFont ToQFont(const TFontSpec& stored)
{
    QFont font(stored.name);
    font.setPixelSize(qMax(1, stored.height));
    font.setBold(stored.bold);
    font.setItalic(stored.italic);
    font.setUnderline(stored.underline);
    font.setStrikeOut(stored.strikeOut);
    return font;
}

QString ShownFamily(const TFontSpec& font)
{
    return QFontInfo(ToQFont(font)).family();
}

QString NearestStyle(const QString& family, bool bold, bool italic)
{
    const int wantedWeight = bold ? QFont::Bold : QFont::Normal;
    QString nearest;
    int nearestDistance = std::numeric_limits<int>::max();
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        // An oblique style slants as italic does; QFontDatabase::italic()
        // counts only italic ones.
        const QFont font = QFontDatabase::font(family, style, 12);
        const int distance = ((font.style() != QFont::StyleNormal) != italic ? 100000 : 0)
            + std::abs(font.weight() - wantedWeight) * 100 + int(style.size());
        if (distance < nearestDistance) {
            nearest = style;
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool IsBold(const QFont& font)
{
    return font.weight() >= QFont::DemiBold;
}

QColor ToQColor(quint32 color, const QPalette& palette)
{
    if (color & SystemColorFlag) {
        // Only the window-text colour is used as a system colour here; other
        // indexes fall back to it too, as the nearest readable choice.
        return palette.color(QPalette::WindowText);
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

double ScreenPixelsPerInch(const QScreen* screen)
{
    return screen ? screen->logicalDotsPerInchY() : DesignPixelsPerInch;
}

void ApplyFontSpec(QWidget* control, const TFontSpec& stored)
{
    control->setFont(ToQFont(stored));
    // A palette with nothing set: the control takes every colour from its
    // parent and the application, and so follows a new colour scheme at once.
    // A system colour is that palette's own text colour; a plain colour
    // replaces it in the active and inactive looks only, so that a disabled
    // control keeps the palette's disabled look.
    QPalette palette;
    if (!(stored.color & SystemColorFlag)) {
        const QColor color = ToQColor(stored.color);
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            for (const QPalette::ColorRole role :
                { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
                palette.setColor(group, role, color);
        }
    }
    control->setPalette(palette);
}

void InstallFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
            QStringLiteral("Helvetica") });
}
