// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/clock.h"

#include <utility>

#include <time.h>

#include "filetime/filetime.h"
#include "filetime/localtime.h"

namespace {
ClockFunction& activeClock()
{
    static ClockFunction clock = SystemDateTime;
    return clock;
}
} // namespace

void SetClock(ClockFunction clock)
{
    activeClock() = clock ? std::move(clock) : ClockFunction(SystemDateTime);
}

void ResetClock()
{
    activeClock() = SystemDateTime;
}

TDateTime SystemDateTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Only an instant beyond the calendar has no local time; the clock never
    // shows one.
    return LocalDateTimeOf(now.tv_sec, now.tv_nsec).value_or(0.0);
}

TDateTime CurrentDateTime()
{
    return activeClock()();
}
