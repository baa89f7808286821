// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small harness for benchmarks that compare the program with a floor: the
// least work that gives the same result, measured in the same run on the same
// files. The two sides run in turns, the side that goes first alternating, so
// that a machine busy with something else slows both alike; each side's time
// is the median of its runs.

#include <functional>

#include <QString>
#include <QtGlobal>

// Nanoseconds on the monotonic clock, which child processes share with us.
qint64 MonotonicNs();

// The time of one call of work, in milliseconds.
double TimeMs(const std::function<void()>& work);

// One run of a side: it prepares what it needs untimed and returns the time
// of its measured part in milliseconds.
using TTimedRun = std::function<double()>;

struct TMedians {
    double subject = 0;
    double floor = 0;
    double Ratio() const { return floor > 0 ? subject / floor : 0; }
};

// One untimed warm-up run of each side, then rounds runs of each in turns.
TMedians RunInterleaved(int rounds, const TTimedRun& subject, const TTimedRun& floor);

// Prints "<name>: stampkin S ms, floor F ms, ratio R (target <= T) ok" (or
// MISSED); a target of 0 prints "(no target)". Returns whether it was met.
bool ReportAgainstFloor(const QString& name, const TMedians& medians, double target);

// Prints one already worded line and returns ok.
bool ReportLine(const QString& line, bool ok);

// Milliseconds with as many decimals as a short time needs.
QString FormatMs(double ms);

// Stops the run, by throwing std::runtime_error with what, when a side did
// not do its work: a benchmark whose side failed would measure nothing.
void Require(bool condition, const QString& what);
