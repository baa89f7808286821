// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

using TextWidthFunction = std::function<int(const QString&)>;

// The folder label's form of a path that must fit maxWidth (as textWidth
// measures it): while the text is wider, the first remaining folder gives way
// to "...", then the root goes, and last only the final name is left:
// "/home/a/b/c", "/.../a/b/c", "/.../b/c", "/.../c", ".../c", "c".
// The first of these that fits is the result; "c" when none does.
QString ShortenFolderPath(const QString& path, int maxWidth, const TextWidthFunction& textWidth);
