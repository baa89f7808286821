// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediadate/namedate.h"

#include <array>
#include <bitset>
#include <memory>

#include <QCoreApplication>

#include "platform/core/datetime.h"

namespace {

using TField = TNamePattern::TField;
using TKind = TNamePattern::TToken::TKind;

// Turns pattern texts into tokens and matches whole file names against them by backtracking, so
// that digits in a name become a wall time. TNamePattern::Parse enforces the rules on fields once,
// and the matcher relies on them: year, month and day are present and no field occurs twice.
// MatchNamePattern runs TMatch over the tokens, then checks the day against its month and takes
// the caller's time where the pattern has none. DateFromName chooses between the user's pattern
// and the built-in list.
constexpr int MaxTokens = MaxNamePatternLength;
// Arrays are indexed by the value of a TField, so this must equal the number of its enumerators,
// and each needs a row in Placeholders.
constexpr int FieldCount = 7;

struct TPlaceholder {
    const char* text;
    TField field;
    int width;
    int lowest;
    int highest;
};

// Longest placeholders first, so that "fff" is not read as something shorter.
constexpr std::array<TPlaceholder, FieldCount> Placeholders = { {
    { "YYYY", TField::Year, 4, 1900, 9999 },
    { "fff", TField::Millisecond, 3, 0, 999 },
    { "MM", TField::Month, 2, 1, 12 },
    { "DD", TField::Day, 2, 1, 31 },
    { "hh", TField::Hour, 2, 0, 23 },
    { "mm", TField::Minute, 2, 0, 59 },
    { "ss", TField::Second, 2, 0, 59 },
} };

const TPlaceholder& placeholderOf(TField field)
{
    for (const TPlaceholder& entry : Placeholders) {
        if (entry.field == field)
            return entry;
    }
    Q_UNREACHABLE();
}

// The state of one match. It refers to the pattern's tokens and the name without owning them, so
// both must outlive it.
struct TMatch {
    const std::vector<TNamePattern::TToken>& tokens;
    QStringView name;
    // A field the pattern lacks stays 0. A failed try may leave a value behind, but the try that
    // succeeds writes it anew.
    std::array<int, FieldCount> values {};
    // The (token, position) pairs known not to lead to a match.
    std::bitset<(MaxTokens + 1) * (MaxNameLength + 1)> failed;

    bool From(size_t token, qsizetype at)
    {
        if (token == tokens.size())
            return at == name.size();
        // One bit per token and position, in rows of 1025: token 2 at position 5 is bit 2 * 1025 +
        // 5 = 2055. Only failures are kept, as the first success ends the search; without them, a
        // pattern with several runs would try the same tails again and again.
        const size_t state = token * (MaxNameLength + 1) + size_t(at);
        if (failed[state])
            return false;
        const TNamePattern::TToken& t = tokens[token];
        bool matched = false;
        switch (t.kind) {
        case TKind::Literal:
            matched = at < name.size() && name[at].toCaseFolded() == t.literal
                && From(token + 1, at + 1);
            break;
        case TKind::AnyOne:
            matched = at < name.size() && From(token + 1, at + 1);
            break;
        case TKind::AnyRun:
            // Shortest run first, starting with the empty one, and up to the end of the name.
            for (qsizetype end = at; end <= name.size() && !matched; ++end)
                matched = From(token + 1, end);
            break;
        case TKind::Field: {
            const TPlaceholder& entry = placeholderOf(t.field);
            if (name.size() - at < entry.width)
                break;
            int value = 0;
            bool digits = true;
            for (int i = 0; i < entry.width && digits; ++i) {
                const char16_t c = name[at + i].unicode();
                // Compared directly so that only ASCII digits pass. Any other character spoils
                // value, but digits then ends the loop and value is not used.
                digits = c >= u'0' && c <= u'9';
                value = value * 10 + (c - u'0');
            }
            if (digits && value >= entry.lowest && value <= entry.highest) {
                values[size_t(t.field)] = value;
                matched = From(token + 1, at + entry.width);
            }
            break;
        }
        }
        if (!matched)
            failed[state] = true;
        return matched;
    }
};

} // namespace

std::optional<TNamePattern> TNamePattern::Parse(QStringView text, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Each token uses at least one character of the text, so this also keeps the tokens within
    // MaxTokens, for which TMatch::failed is sized.
    if (text.size() > MaxNamePatternLength)
        return fail(
            QCoreApplication::translate("NamePattern", "The pattern is longer than %1 characters.")
                .arg(MaxNamePatternLength));
    TNamePattern pattern;
    pattern.text_ = text.toString();
    std::array<int, FieldCount> seen {};
    for (qsizetype at = 0; at < text.size();) {
        TToken token;
        bool isField = false;
        // Placeholders are tried before single characters, and case tells MM (month) from mm
        // (minute). A literal mm in a pattern needs a backslash before its first m.
        for (const TPlaceholder& entry : Placeholders) {
            const QLatin1StringView placeholder(entry.text);
            if (text.sliced(at).startsWith(placeholder, Qt::CaseSensitive)) {
                token.kind = TToken::TKind::Field;
                token.field = entry.field;
                ++seen[size_t(entry.field)];
                at += placeholder.size();
                isField = true;
                break;
            }
        }
        if (!isField) {
            const QChar c = text[at++];
            if (c == u'*') {
                token.kind = TToken::TKind::AnyRun;
                // Two runs in a row match what one does.
                if (!pattern.tokens_.empty()
                    && pattern.tokens_.back().kind == TToken::TKind::AnyRun)
                    continue;
            } else if (c == u'?') {
                token.kind = TToken::TKind::AnyOne;
            } else if (c == u'\\' && at < text.size()) {
                // A backslash at the very end has nothing to escape and stands for itself, through
                // the branch below.
                token.literal = text[at++].toCaseFolded();
            } else {
                token.literal = c.toCaseFolded();
            }
        }
        pattern.tokens_.push_back(token);
    }
    for (int count : seen) {
        if (count > 1)
            return fail(QCoreApplication::translate(
                "NamePattern", "Each of YYYY, MM, DD, hh, mm, ss and fff may appear only once."));
    }
    const auto has = [&](TField field) { return seen[size_t(field)] == 1; };
    if (!has(TField::Year) || !has(TField::Month) || !has(TField::Day))
        return fail(
            QCoreApplication::translate("NamePattern", "The pattern needs YYYY, MM and DD."));
    if ((has(TField::Minute) && !has(TField::Hour)) || (has(TField::Second) && !has(TField::Minute))
        || (has(TField::Millisecond) && !has(TField::Second)))
        return fail(QCoreApplication::translate("NamePattern",
            "Minutes need the hour (hh), seconds the minutes (mm), milliseconds "
            "(fff) the seconds (ss)."));
    // The hour alone settles this, since the check above refuses smaller units without it.
    pattern.hasTime_ = has(TField::Hour);
    return pattern;
}

std::optional<TNameDate> MatchNamePattern(
    const TNamePattern& pattern, QStringView name, QTime timeWhenNone)
{
    if (name.size() > MaxNameLength)
        return std::nullopt;
    // The memo is large enough to want the heap, once per match.
    auto match = std::make_unique<TMatch>(TMatch { pattern.tokens_, name, {}, {} });
    if (!match->From(0, 0))
        return std::nullopt;
    const auto value = [&](TField field) { return match->values[size_t(field)]; };
    TNameDate date;
    date.wall.year = value(TField::Year);
    date.wall.month = value(TField::Month);
    date.wall.day = value(TField::Day);
    // From has checked each field only by itself. 20230230 passes there with month 2 and day 30,
    // and is refused here because that February has 28 days; no other split of the name is then
    // tried.
    if (date.wall.day > DaysInMonth(date.wall.year, date.wall.month))
        return std::nullopt;
    date.timeFromName = pattern.HasTime();
    if (date.timeFromName) {
        date.wall.hour = value(TField::Hour);
        date.wall.minute = value(TField::Minute);
        date.wall.second = value(TField::Second);
        // Fields missing after the hour are 0, so a pattern with only hh gives the full hour. 678
        // milliseconds become 678000000 nanoseconds.
        date.nanoseconds = value(TField::Millisecond) * 1'000'000;
    } else {
        // timeWhenNone must be valid; an invalid QTime gives -1 for each of these parts.
        date.wall.hour = timeWhenNone.hour();
        date.wall.minute = timeWhenNone.minute();
        date.wall.second = timeWhenNone.second();
        date.nanoseconds = timeWhenNone.msec() * 1'000'000;
    }
    date.pattern = pattern.Text();
    return date;
}

const std::vector<TNamePattern>& BuiltInNamePatterns()
{
    static const std::vector<TNamePattern> patterns = [] {
        std::vector<TNamePattern> list;
        // The order counts, as DateFromName takes the first match. Each text must be a valid
        // pattern, because the result of Parse is dereferenced untested. The final * takes the
        // extension and any suffix.
        for (const char* text : {
                 "IMG_YYYYMMDD_hhmmss*",
                 "VID_YYYYMMDD_hhmmss*",
                 "PXL_YYYYMMDD_hhmmssfff*",
                 "YYYYMMDD_hhmmss*",
                 "YYYY-MM-DD hh.mm.ss*",
                 "Screenshot_YYYY-MM-DD-hh-mm-ss*",
                 "Screenshot_YYYYMMDD-hhmmss*",
                 "Screenshot YYYY-MM-DD at hh.mm.ss*",
                 "signal-YYYY-MM-DD-hhmmss*",
                 "photo_YYYY-MM-DD_hh-mm-ss*",
                 "video_YYYY-MM-DD_hh-mm-ss*",
                 // Chat programs that keep only the day.
                 "IMG-YYYYMMDD-WA*",
                 "VID-YYYYMMDD-WA*",
                 "AUD-YYYYMMDD-WA*",
                 "PTT-YYYYMMDD-WA*",
                 "DOC-YYYYMMDD-WA*",
                 "STK-YYYYMMDD-WA*",
             })
            list.push_back(*TNamePattern::Parse(QString::fromLatin1(text)));
        return list;
    }();
    return patterns;
}

std::optional<TNameDate> DateFromName(
    QStringView name, const TNamePattern* userPattern, QTime timeWhenNone)
{
    if (userPattern)
        return MatchNamePattern(*userPattern, name, timeWhenNone);
    for (const TNamePattern& pattern : BuiltInNamePatterns()) {
        // A pattern that fits but names a day that does not exist counts as no match, and the next
        // one is tried.
        if (auto date = MatchNamePattern(pattern, name, timeWhenNone))
            return date;
    }
    return std::nullopt;
}
