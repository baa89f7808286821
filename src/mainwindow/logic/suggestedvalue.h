// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which value the pickers suggest for the setting mode, apart from the
// controls and files it is read from (suggestion.cpp).

// The setting mode: the selected item of GrpSetTo.
enum TSetMode { smNoChange = 0, smSpecified = 1, smLowest = 2, smHighest = 3, smNow = 4 };

namespace Suggestion {

enum class TSource {
    Kept, // Specified: the pickers keep what they show
    Now,
    CurrentFile, // the file list's current item
    LowestFile, // the earliest of the considered files
    HighestFile, // the latest of the considered files
};

// hasCurrentFile: the list has files and a current item.
TSource SourceOf(TSetMode mode, bool hasCurrentFile);

} // namespace Suggestion
