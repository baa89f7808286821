// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words of the Change command's question (change.cpp).

#include <QString>

namespace ChangeWords {

// What the command works on: "all files" without a selection.
QString ObjectWords(int selectedCount);

// The question before the walk; a carriage return breaks the line.
QString Question(int selectedCount, const QString& dateText, const QString& timeText);

} // namespace ChangeWords
