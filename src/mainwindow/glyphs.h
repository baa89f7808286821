// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

// The 16 x 16 pictures of the two buttons, in their normal (enabled) and
// disabled looks.
QPixmap ChangeGlyph(bool enabled);
QPixmap ExitGlyph(bool enabled);
