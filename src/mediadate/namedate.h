// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringView>
#include <QTime>

#include "mediadate/mediadate.h"

// Dates in file names, read with patterns of a small syntax of their own,
// which the built-in patterns use too:
//   YYYY MM DD    year, month, day (required, each once)
//   hh mm ss fff  hour, minute, second, milliseconds (optional; minute
//                 needs the hour, seconds the minute, milliseconds the seconds)
//   *             any run of characters, none included
//   ?             any one character
//   \c            the character c itself
// Every other character stands for itself, letter case ignored. A pattern
// matches the whole name, extension included. Each field is that many ASCII
// digits within its range, and the date must exist (no month 13, no
// February 30). Matching takes at most (tokens x characters) steps.
class TNamePattern {
public:
    enum class TField { Year, Month, Day, Hour, Minute, Second, Millisecond };

    // Nothing when the text is not a pattern; error then says why.
    static std::optional<TNamePattern> Parse(QStringView text, QString* error = nullptr);

    const QString& Text() const { return text_; }
    bool HasTime() const { return hasTime_; }

    struct TToken {
        enum class TKind { Literal, AnyOne, AnyRun, Field } kind = TKind::Literal;
        QChar literal; // case-folded
        TField field = TField::Year;
    };

private:
    QString text_;
    std::vector<TToken> tokens_;
    bool hasTime_ = false;

    friend std::optional<struct TNameDate> MatchNamePattern(
        const TNamePattern& pattern, QStringView name, QTime timeWhenNone);
};

struct TNameDate {
    TWallTime wall;
    int nanoseconds = 0;
    bool timeFromName = false; // false: the time is the caller's, the name held none
    QString pattern; // the pattern that matched
};

inline constexpr int MaxNamePatternLength = 100;
inline constexpr int MaxNameLength = 1024;

// The wall time a name holds by the pattern; timeWhenNone stands in for a
// time the pattern has none of.
std::optional<TNameDate> MatchNamePattern(
    const TNamePattern& pattern, QStringView name, QTime timeWhenNone);

// The patterns of the names cameras, phones, screenshot tools and chat
// programs give their files.
const std::vector<TNamePattern>& BuiltInNamePatterns();

// The date of a name: by the user's pattern alone when one is given, else by
// the first built-in pattern that matches.
std::optional<TNameDate> DateFromName(
    QStringView name, const TNamePattern* userPattern, QTime timeWhenNone = QTime(12, 0));
