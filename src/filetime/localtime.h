// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QtGlobal>

#include "platform/core/datetime.h"

// Local wall-clock time of an instant and back, each instant converted with
// the time-zone rules in force at that instant rather than with today's
// offset from UTC: a file from the other side of a daylight-saving change
// then shows the same time here as in every other program on the system.
struct TLocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const TLocalTime&, const TLocalTime&) = default;
};

// The local time of an instant given in seconds since 1970-01-01 00:00 UTC.
std::optional<TLocalTime> LocalTimeOf(qint64 unixSeconds);

// The instant of a local time whose fields form a valid date and time.
// A local time the clock shows twice (the hour after the autumn change) is
// its first occurrence, the earlier instant. A local time the clock skips (the
// spring gap) is read with the offset in force before the change, so it moves
// on by the length of the gap: 02:30 on the day the clock jumps from 02:00 to
// 03:00 becomes 03:30, as it would on a clock that had not yet been put
// forward. Every local time outside a gap therefore comes back unchanged from
// LocalTimeOf.
std::optional<qint64> UnixSecondsOf(const TLocalTime& local);

// A date-time value (local time, milliseconds included, finer parts dropped)
// of an instant.
std::optional<TDateTime> LocalDateTimeOf(qint64 unixSeconds, qint64 nanoseconds);

// Whether the clock shows a local time (valid fields) once, twice (the autumn
// overlap) or not at all (the spring gap).
enum class TLocalTimeKind { Once, Twice, Never };
TLocalTimeKind KindOfLocalTime(const TLocalTime& local);
