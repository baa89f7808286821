// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "platform/core/datetime.h"

// The clock behind CurrentDateTime. Tests put a fixed or stepping clock in
// its place so that nothing they check depends on the wall clock.
using ClockFunction = std::function<TDateTime()>;

void SetClock(ClockFunction clock);
// Back to the system clock.
void ResetClock();

// The system clock: local wall-clock time now, milliseconds included.
TDateTime SystemDateTime();
