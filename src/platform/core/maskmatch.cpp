// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/maskmatch.h"

#include <QChar>

namespace {
// Iterative matching that only ever returns to the last "*": a later star
// makes every earlier choice final, so no pattern can cost more than
// name length times pattern length.
bool wildcardMatch(std::u32string_view pattern, std::u32string_view name)
{
    constexpr size_t none = std::u32string_view::npos;
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = none;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starPattern != none) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}
} // namespace

QStringList SplitMask(const QString& mask)
{
    return mask.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

TMaskPattern::TMaskPattern(const QString& pattern)
{
    for (const char32_t c : pattern.toUcs4())
        m_pattern += QChar::toCaseFolded(c);
    m_endsInDotStar = m_pattern.ends_with(U".*");
    const std::u32string_view stars
        = std::u32string_view(m_pattern).substr(0, m_pattern.size() - (m_endsInDotStar ? 2 : 0));
    // ".*" alone is not one of them: it leaves a name without a dot nothing.
    m_matchesAll = !stars.empty() && stars.find_first_not_of(U'*') == std::u32string_view::npos;
}

bool TMaskPattern::Matches(std::u32string_view foldedName) const
{
    if (m_matchesAll)
        return true;
    if (wildcardMatch(m_pattern, foldedName))
        return true;
    if (m_endsInDotStar && foldedName.find(U'.') == std::u32string_view::npos)
        return wildcardMatch(
            std::u32string_view(m_pattern).substr(0, m_pattern.size() - 2), foldedName);
    return false;
}

TFileMask::TFileMask(const QString& mask)
{
    for (const QString& pattern : SplitMask(mask))
        m_patterns.emplace_back(pattern);
}

int TFileMask::MatchCount(std::u32string_view foldedName) const
{
    int count = 0;
    for (const TMaskPattern& pattern : m_patterns)
        count += pattern.Matches(foldedName) ? 1 : 0;
    return count;
}
