// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/clock.h"

#include <utility>

#include <time.h>

#include "filetime/filetime.h"
#include "filetime/localtime.h"

namespace {
timespec systemInstant()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

ClockFunction& activeClock()
{
    static ClockFunction clock = SystemDateTime;
    return clock;
}

// Empty while a clock of local values is set.
InstantClockFunction& instantClock()
{
    // Set together with activeClock by each setter, so that CurrentInstant and CurrentDateTime
    // draw on the same clock.
    static InstantClockFunction clock = systemInstant;
    return clock;
}
} // namespace

void SetClock(ClockFunction clock)
{
    // Both lines test clock, so the move into activeClock has to come last.
    instantClock() = clock ? InstantClockFunction() : InstantClockFunction(systemInstant);
    activeClock() = clock ? std::move(clock) : ClockFunction(SystemDateTime);
}

void ResetClock()
{
    activeClock() = SystemDateTime;
    instantClock() = systemInstant;
}

void SetInstantClock(InstantClockFunction clock)
{
    if (!clock) {
        ResetClock();
        return;
    }
    instantClock() = clock;
    // The lambda keeps its own copy of clock and calls it anew for each local time. A stepping
    // clock whose copies share their state thus advances on CurrentDateTime as well as on
    // CurrentInstant.
    activeClock() = [clock] {
        const timespec now = clock();
        return LocalDateTimeOf(now.tv_sec, now.tv_nsec).value_or(0.0);
    };
}

std::optional<struct timespec> CurrentInstant()
{
    // Empty after SetClock with a clock of local values; calling an empty std::function would
    // throw.
    if (!instantClock())
        return std::nullopt;
    return instantClock()();
}

TDateTime SystemDateTime()
{
    const timespec now = systemInstant();
    // Only an instant beyond the calendar has no local time; the clock never
    // shows one.
    return LocalDateTimeOf(now.tv_sec, now.tv_nsec).value_or(0.0);
}

TDateTime CurrentDateTime()
{
    return activeClock()();
}
