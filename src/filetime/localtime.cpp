// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/localtime.h"

#include <array>
#include <ctime>

static_assert(sizeof(std::time_t) >= 8, "file times beyond 2038 need a 64-bit time_t");

namespace {
constexpr qint64 SecsPerDay = 86400;
// Day 0 of the date-time value (1899-12-30) counted from 1970-01-01.
constexpr qint64 UnixEpochDay = 25569;

// The local fields read as if they were UTC: seconds since 1970 on a clock
// that never changes its offset.
qint64 wallSeconds(const TLocalTime& local)
{
    const qint64 unixDay = DaysFromCivil(local.year, local.month, local.day) - UnixEpochDay;
    return unixDay * SecsPerDay + local.hour * 3600 + local.minute * 60 + local.second;
}

std::optional<qint64> offsetAt(qint64 unixSeconds)
{
    const std::optional<TLocalTime> local = LocalTimeOf(unixSeconds);
    if (!local)
        return std::nullopt;
    return wallSeconds(*local) - unixSeconds;
}

bool showsAs(qint64 unixSeconds, qint64 wall)
{
    const std::optional<qint64> offset = offsetAt(unixSeconds);
    return offset && unixSeconds + *offset == wall;
}
} // namespace

std::optional<TLocalTime> LocalTimeOf(qint64 unixSeconds)
{
    const std::time_t instant = static_cast<std::time_t>(unixSeconds);
    std::tm fields {};
    if (!localtime_r(&instant, &fields))
        return std::nullopt;
    return TLocalTime { fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
        fields.tm_min, fields.tm_sec };
}

std::optional<qint64> UnixSecondsOf(const TLocalTime& local)
{
    const qint64 wall = wallSeconds(local);

    // A day either side of the wall time lies beyond any offset from UTC, so
    // these are the offsets in force before and after a change near it. The
    // system's own answer joins them as a third candidate: which of two
    // occurrences mktime picks depends on what it was asked before, so it
    // cannot be taken alone.
    const std::optional<qint64> offsetBefore = offsetAt(wall - SecsPerDay);
    const std::optional<qint64> offsetAfter = offsetAt(wall + SecsPerDay);
    if (!offsetBefore || !offsetAfter)
        return std::nullopt;

    std::tm fields {};
    fields.tm_year = local.year - 1900;
    fields.tm_mon = local.month - 1;
    fields.tm_mday = local.day;
    fields.tm_hour = local.hour;
    fields.tm_min = local.minute;
    fields.tm_sec = local.second;
    fields.tm_isdst = -1;
    const qint64 fromSystem = static_cast<qint64>(std::mktime(&fields));

    const std::array<qint64, 3> candidates { wall - *offsetBefore, wall - *offsetAfter,
        fromSystem };
    std::optional<qint64> earliest;
    for (const qint64 candidate : candidates) {
        if (showsAs(candidate, wall) && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return earliest;
    // Nothing shows this wall time: it lies in a gap.
    return wall - *offsetBefore;
}

std::optional<TDateTime> LocalDateTimeOf(qint64 unixSeconds, qint64 nanoseconds)
{
    const std::optional<TLocalTime> local = LocalTimeOf(unixSeconds);
    if (!local)
        return std::nullopt;
    const qint64 msOfDay
        = (local->hour * 3600 + local->minute * 60 + local->second) * 1000 + nanoseconds / 1000000;
    return static_cast<double>(DaysFromCivil(local->year, local->month, local->day))
        + static_cast<double>(msOfDay) / MSecsPerDay;
}

TLocalTimeKind KindOfLocalTime(const TLocalTime& local)
{
    const qint64 wall = wallSeconds(local);
    const std::optional<qint64> offsetBefore = offsetAt(wall - SecsPerDay);
    const std::optional<qint64> offsetAfter = offsetAt(wall + SecsPerDay);
    if (!offsetBefore || !offsetAfter)
        return TLocalTimeKind::Once;
    const bool before = showsAs(wall - *offsetBefore, wall);
    const bool after = showsAs(wall - *offsetAfter, wall);
    if (before && after && *offsetBefore != *offsetAfter)
        return TLocalTimeKind::Twice;
    if (before || after)
        return TLocalTimeKind::Once;
    // Neither offset shows it; mktime may still know it (a zone with more
    // than one change within a day).
    const std::optional<qint64> instant = UnixSecondsOf(local);
    return instant && LocalTimeOf(*instant) == local ? TLocalTimeKind::Once
                                                     : TLocalTimeKind::Never;
}
