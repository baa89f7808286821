// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

// The 16 x 16 pictures of the two buttons, in their normal (enabled) and
// disabled looks, drawn for a screen of the given device pixel ratio: at 2
// the pixmap holds 32 x 32 pixels, each stroke drawn at that resolution
// rather than a 16 x 16 picture scaled up.
QPixmap ChangeGlyph(bool enabled, qreal devicePixelRatio = 1);
QPixmap ExitGlyph(bool enabled, qreal devicePixelRatio = 1);
