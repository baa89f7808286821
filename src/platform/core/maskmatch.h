// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

// The file mask: patterns separated by ";", blanks kept, empty patterns kept
// (they match nothing). In a pattern "*" matches any run of characters, "?"
// exactly one, letter case is ignored and every other character stands for
// itself. A pattern ending in ".*" also matches a name without a dot, so
// "*.*" matches every name.
QStringList SplitMask(const QString& mask);

class TMaskPattern {
public:
    explicit TMaskPattern(const QString& pattern);

    // foldedName is FileNameKey of the name. The cost is at most the product
    // of the two lengths, whatever the pattern.
    bool Matches(std::u32string_view foldedName) const;

private:
    std::u32string m_pattern;
    bool m_endsInDotStar = false;
    // Only stars, or stars then ".*" ("*", "*.*"): every name matches.
    bool m_matchesAll = false;
};

class TFileMask {
public:
    explicit TFileMask(const QString& mask);

    // How many of the patterns match: the number of times the name is listed.
    int MatchCount(std::u32string_view foldedName) const;

private:
    std::vector<TMaskPattern> m_patterns;
};
