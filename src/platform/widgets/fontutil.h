// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/core/fontspec.h"

// Painting forms of the stored font and colour values.
QFont ToQFont(const TFontSpec& font);
QColor ToQColor(quint32 color, const QPalette& palette = QPalette());
// The face the system shows for the font's name: the stand-in it takes for a
// face that is not installed ("Liberation Sans" for "Arial").
QString ShownFamily(const TFontSpec& font);
// The family's style nearest to bold and italic: the same slant where the
// family has it, then the weight nearest to normal or bold, then the plainest
// name ("Book" before "Condensed").
QString NearestStyle(const QString& family, bool bold, bool italic);
// Whether a font counts as bold for the stored style: semi-bold and heavier.
bool IsBold(const QFont& font);

// The screen's logical pixels per inch, the density that converts points:
// Qt scales logical pixels on dense screens. DesignPixelsPerInch without a
// screen.
class QScreen;
double ScreenPixelsPerInch(const QScreen* screen);

// Gives a control the font and its colour: a system colour stays the
// palette's text colour and follows palette changes; a plain colour is the
// text colour of the enabled looks, the disabled look staying the palette's.
class QWidget;
void ApplyFontSpec(QWidget* control, const TFontSpec& font);

// The design's faces are asked for by name. "Arial" finds its metric twin
// through the system's font configuration; "MS Sans Serif" has none there, so
// it is given the nearest narrow sans face rather than the wide default.
void InstallFontSubstitutions();
