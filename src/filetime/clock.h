// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

#include <time.h>

#include "platform/core/datetime.h"

// The clock behind CurrentDateTime. Tests put a fixed or stepping clock in
// its place so that nothing they check depends on the wall clock.
using ClockFunction = std::function<TDateTime()>;

void SetClock(ClockFunction clock);
// Back to the system clock.
void ResetClock();

// The system clock: local wall-clock time now, milliseconds included.
TDateTime SystemDateTime();

// A clock that gives the instant itself, as the system's does: Now is then
// written as that instant, also in the autumn hour the local time shows
// twice. CurrentDateTime follows it until SetClock or ResetClock.
using InstantClockFunction = std::function<struct timespec()>;
void SetInstantClock(InstantClockFunction clock);

// The instant CurrentDateTime shows, when the clock knows it (the system's
// and an instant clock do; a clock of local values does not).
std::optional<struct timespec> CurrentInstant();
