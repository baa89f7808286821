// SPDX-License-Identifier: GPL-3.0-or-later
// The texts dates are written in, each read strictly: a field that is not all
// digits, as in a blank or partly filled date, makes the whole date unreadable.
#include "mediadate/boundedreader.h"

namespace mediadate_detail {

namespace {

// Turns the date, fraction and offset texts of media metadata into wall times, nanoseconds and
// seconds from UTC. The parsers work on a pointer and a length without relying on a closing NUL,
// and each tests the length before it indexes, as the digit helper checks no bounds itself. The
// ISO parser hands its fraction and its offset to the same two functions that serve the separate
// Exif fields. Both date parsers end by refusing invalid wall times and the epochs of unset
// clocks.
bool digitsAt(const char* text, qsizetype at, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsEpochPlaceholder(const TWallTime& wall)
{
    // Only midnight to the second counts: 1970-01-01 00:00:01 is kept as a real date.
    return (wall.year == 1904 || wall.year == 1970) && wall.month == 1 && wall.day == 1
        && wall.hour == 0 && wall.minute == 0 && wall.second == 0;
}

std::optional<TWallTime> ParseExifDateTime(const char* text, qsizetype length)
{
    // The fixed part, as in 2019:07:12 15:30:00, is 19 characters, so past this test the indexes
    // up to 18 need no check.
    if (length < 19)
        return std::nullopt;
    const auto dateSeparator = [&](qsizetype at) { return text[at] == ':' || text[at] == '-'; };
    if (!dateSeparator(4) || !dateSeparator(7) || (text[10] != ' ' && text[10] != 'T')
        || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    TWallTime wall;
    if (!digitsAt(text, 0, 4, wall.year) || !digitsAt(text, 5, 2, wall.month)
        || !digitsAt(text, 8, 2, wall.day) || !digitsAt(text, 11, 2, wall.hour)
        || !digitsAt(text, 14, 2, wall.minute) || !digitsAt(text, 17, 2, wall.second))
        return std::nullopt;
    // What follows the seconds may only be padding.
    for (qsizetype i = 19; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\0')
            return std::nullopt;
    }
    if (!IsValidWallTime(wall) || IsEpochPlaceholder(wall))
        return std::nullopt;
    return wall;
}

int ParseSubSeconds(const char* text, qsizetype length)
{
    qsizetype at = 0;
    while (at < length && text[at] == ' ')
        ++at;
    int nanoseconds = 0;
    int digits = 0;
    // Nine digits fill the nanoseconds and still fit an int; further digits are dropped, not
    // rounded.
    for (; at < length && isDigit(text[at]) && digits < 9; ++at, ++digits)
        nanoseconds = nanoseconds * 10 + (text[at] - '0');
    // The digit count sets the scale: "25" becomes 250000000 and "025" becomes 25000000. Without a
    // digit the result stays 0.
    for (; digits > 0 && digits < 9; ++digits)
        nanoseconds *= 10;
    return nanoseconds;
}

std::optional<int> ParseOffset(const char* text, qsizetype length)
{
    // "Z", "+hh", "+hh:mm" or "+hhmm".
    if (length >= 1 && text[0] == 'Z')
        return length == 1 || text[1] == '\0' || text[1] == ' ' ? std::optional<int>(0)
                                                                : std::nullopt;
    if (length < 3 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    int hours = 0;
    int minutes = 0;
    if (!digitsAt(text, 1, 2, hours))
        return std::nullopt;
    qsizetype end = 3;
    // When neither form fits, end stays 3, and the padding check below turns down "+05:3" and
    // "+053" instead of taking them for +05.
    if (length >= 6 && text[3] == ':' && digitsAt(text, 4, 2, minutes))
        end = 6;
    else if (length >= 5 && digitsAt(text, 3, 2, minutes))
        end = 5;
    for (qsizetype i = end; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\0')
            return std::nullopt;
    }
    if (hours > 18 || minutes > 59 || (hours == 18 && minutes > 0))
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    // The sign covers hours and minutes together: "-05:30" gives -19800.
    return text[0] == '-' ? -seconds : seconds;
}

std::optional<TMediaTime> ParseIsoDateTime(const char* text, qsizetype length)
{
    // Trailing NULs and blanks are padding.
    while (length > 0 && (text[length - 1] == '\0' || text[length - 1] == ' '))
        --length;
    // Seconds may be missing, so the 16 characters of 2019-07-12T15:30 are enough.
    if (length < 16 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ')
        || text[13] != ':')
        return std::nullopt;
    TMediaTime time;
    TWallTime& wall = time.wall;
    if (!digitsAt(text, 0, 4, wall.year) || !digitsAt(text, 5, 2, wall.month)
        || !digitsAt(text, 8, 2, wall.day) || !digitsAt(text, 11, 2, wall.hour)
        || !digitsAt(text, 14, 2, wall.minute))
        return std::nullopt;
    qsizetype at = 16;
    if (at < length && text[at] == ':') {
        if (length < 19 || !digitsAt(text, 17, 2, wall.second))
            return std::nullopt;
        at = 19;
        if (at < length && (text[at] == '.' || text[at] == ',')) {
            const qsizetype start = ++at;
            while (at < length && isDigit(text[at]))
                ++at;
            if (at == start)
                return std::nullopt;
            time.nanoseconds = ParseSubSeconds(text + start, at - start);
        }
    }
    // Whatever is left must be a complete offset. With nothing left, offsetSeconds stays empty and
    // the zone is unknown.
    if (at < length) {
        time.offsetSeconds = ParseOffset(text + at, length - at);
        if (!time.offsetSeconds)
            return std::nullopt;
    }
    if (!IsValidWallTime(wall) || IsEpochPlaceholder(wall))
        return std::nullopt;
    if (time.offsetSeconds) {
        // An epoch written in another zone gets past the wall time test: 1970-01-01T01:00:00+01:00
        // is second 0 in UTC. The negative number is the start of 1904.
        const qint64 unix = time.UnixSeconds();
        if (unix == 0 || unix == -2'082'844'800)
            return std::nullopt;
    }
    return time;
}

} // namespace mediadate_detail
