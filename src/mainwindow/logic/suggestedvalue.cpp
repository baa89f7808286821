// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/logic/suggestedvalue.h"

namespace Suggestion {

TSource SourceOf(TSetMode mode, bool hasCurrentFile)
{
    switch (mode) {
    case smSpecified:
        return TSource::Kept;
    case smNoChange:
        return hasCurrentFile ? TSource::CurrentFile : TSource::Now;
    case smLowest:
        return TSource::LowestFile;
    case smHighest:
        return TSource::HighestFile;
    case smNow:
        break;
    }
    return TSource::Now;
}

int ExtremeFile(int count, bool anySelected, const std::function<bool(int)>& selected,
    const std::function<double(int)>& dateOf, bool highest)
{
    int found = -1;
    double best = 0;
    for (int i = 0; i < count; ++i) {
        if (anySelected && !selected(i))
            continue;
        const double date = dateOf(i);
        if (found < 0 || (highest ? date > best : date < best)) {
            found = i;
            best = date;
        }
    }
    return found;
}

} // namespace Suggestion
