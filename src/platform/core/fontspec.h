// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include <QString>
#include <QtGlobal>

// A display font as the program holds it: face, character height in pixels,
// a 32-bit colour and the style. Colours keep their stored form: 0x00BBGGRR
// for a plain colour, 0x80000000 plus an index for a system colour.
inline constexpr quint32 SystemColorFlag = 0x80000000u;
inline constexpr quint32 clWindowText = SystemColorFlag | 8u;

// Face names are limited to 31 characters, as the stored font allows.
inline constexpr int MaxFaceNameLength = 31;

struct TFontSpec {
    QString name = QStringLiteral("Arial");
    int height = 13; // character height, pixels at DesignPixelsPerInch
    quint32 color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

// The face rule of the stored font: an empty name leaves the face as it is,
// a longer one is cut to MaxFaceNameLength characters.
inline void SetFaceName(TFontSpec& font, const QString& name)
{
    if (!name.isEmpty())
        font.name = name.left(MaxFaceNameLength);
}

// Sizes in points and character heights in pixels convert through the
// screen's pixels per inch, each way to the nearest whole number with halves
// away from zero: at 96 ppi a 13-pixel font is 10 points, and 10 points are
// 13 pixels. A ppi that is not a positive number counts as 96.
// The density the design's pixel sizes are given at, and the one taken where
// no screen tells its own.
inline constexpr double DesignPixelsPerInch = 96.0;

namespace FontSizeDetail {
inline int Scale(int value, double multiplier, double divisor)
{
    const double scaled = std::round(double(value) * multiplier / divisor);
    return int(std::clamp(
        scaled, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

inline double UsablePixelsPerInch(double pixelsPerInch)
{
    return std::isfinite(pixelsPerInch) && pixelsPerInch > 0 ? pixelsPerInch : DesignPixelsPerInch;
}
} // namespace FontSizeDetail

inline int PointsFromHeight(int height, double pixelsPerInch)
{
    return FontSizeDetail::Scale(height, 72.0, FontSizeDetail::UsablePixelsPerInch(pixelsPerInch));
}

inline int HeightFromPoints(int points, double pixelsPerInch)
{
    return FontSizeDetail::Scale(points, FontSizeDetail::UsablePixelsPerInch(pixelsPerInch), 72.0);
}

// The sizes, in points, that give a usable font: those the font dialog can
// choose. A stored size outside them (0 or below gives a one-pixel font)
// keeps the font's size as it is.
inline constexpr int MinFontPoints = 1;
inline constexpr int MaxFontPoints = 512;

inline bool IsUsableFontSize(int points)
{
    return points >= MinFontPoints && points <= MaxFontPoints;
}
