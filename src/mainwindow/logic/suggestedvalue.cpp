// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/logic/suggestedvalue.h"

namespace Suggestion {

TSource SourceOf(TSetMode mode, bool hasCurrentFile)
{
    switch (mode) {
    case smSpecified:
        return TSource::Kept;
    case smNoChange:
        // With no current file there is no file date to suggest, so the clock's time stands in.
        return hasCurrentFile ? TSource::CurrentFile : TSource::Now;
    case smLowest:
        return TSource::LowestFile;
    case smHighest:
        return TSource::HighestFile;
    case smNow:
        break;
    }
    // Reached by smNow, and by a value that matches no case.
    return TSource::Now;
}

} // namespace Suggestion
