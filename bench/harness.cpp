// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace {
// Needs at least one value, so RunInterleaved must be given one round or more. The copy taken by
// value is what gets sorted.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // With 15 runs this is the value at index 7; with 4 it is the mean of those at indexes 1 and
    // 2.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
} // namespace

qint64 MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double TimeMs(const std::function<void()>& work)
{
    const qint64 start = MonotonicNs();
    work();
    return double(MonotonicNs() - start) / 1e6;
}

TMedians RunInterleaved(int rounds, const TTimedRun& subject, const TTimedRun& floor)
{
    // The warm-up fills the page cache and the libraries' lazy state for
    // both sides before anything counts.
    subject();
    floor();
    std::vector<double> subjectTimes;
    std::vector<double> floorTimes;
    for (int round = 0; round < rounds; ++round) {
        // Five rounds put the subject first three times and the floor twice.
        if (round % 2 == 0) {
            subjectTimes.push_back(subject());
            floorTimes.push_back(floor());
        } else {
            floorTimes.push_back(floor());
            subjectTimes.push_back(subject());
        }
    }
    return { median(subjectTimes), median(floorTimes) };
}

QString FormatMs(double ms)
{
    // The choice precedes rounding: 9.876 gives 9.88 ms, 12.34 gives 12.3 ms, and 9.996 gives
    // 10.00 ms.
    return QString::number(ms, 'f', ms < 10 ? 2 : 1) + QStringLiteral(" ms");
}

bool ReportAgainstFloor(const QString& name, const TMedians& medians, double target)
{
    // The unrounded ratio decides, so 1.304 against a target of 1.3 prints as 1.30 and still
    // misses.
    const bool ok = target <= 0 || medians.Ratio() <= target;
    QString line = name + QStringLiteral(": stampkin ") + FormatMs(medians.subject)
        + QStringLiteral(", floor ") + FormatMs(medians.floor) + QStringLiteral(", ratio ")
        + QString::number(medians.Ratio(), 'f', 2);
    if (target > 0)
        line += QStringLiteral(" (target <= ") + QString::number(target, 'g', 3) + QLatin1Char(')');
    else
        line += QStringLiteral(" (no target)");
    return ReportLine(line, ok);
}

bool ReportLine(const QString& line, bool ok)
{
    std::printf("%s %s\n", qPrintable(line), ok ? "ok" : "MISSED");
    // Flushed at once, so that a line already reported is not lost if a later Require ends the
    // run.
    std::fflush(stdout);
    return ok;
}

void Require(bool condition, const QString& what)
{
    if (!condition)
        throw std::runtime_error(what.toStdString());
}
