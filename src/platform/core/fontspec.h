// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// A display font as the program holds it: face, character height in pixels,
// a 32-bit colour and the style. Colours keep their stored form: 0x00BBGGRR
// for a plain colour, 0x80000000 plus an index for a system colour.
inline constexpr quint32 SystemColorFlag = 0x80000000u;
inline constexpr quint32 clWindowText = SystemColorFlag | 8u;
inline constexpr quint32 clBlue = 0x00FF0000u;

// Face names are limited to 31 characters, as the stored font allows.
inline constexpr int MaxFaceNameLength = 31;

struct TFontSpec {
    QString name = QStringLiteral("Arial");
    int height = 13; // character height, pixels at 96 dpi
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
