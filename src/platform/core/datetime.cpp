// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/datetime.h"

#include <cmath>

namespace {
// Day 0, 1899-12-30, as a Julian day number.
const qint64 DayZeroJulian = QDate(1899, 12, 30).toJulianDay();
} // namespace

bool IsLeapYear(int year)
{
    return QDate::isLeapYear(year);
}

int DaysInMonth(int year, int month)
{
    // QDate has no year 0 either, so that year also gives 0 days.
    if (month < 1 || month > 12)
        return 0;
    return QDate(year, month, 1).daysInMonth();
}

qint64 DaysFromCivil(int year, int month, int day)
{
    return QDate(year, month, day).toJulianDay() - DayZeroJulian;
}

void CivilFromDays(qint64 days, int& year, int& month, int& day)
{
    QDate::fromJulianDay(days + DayZeroJulian).getDate(&year, &month, &day);
}

qint64 DateTimeToMSecs(TDateTime value)
{
    // nearbyint rounds halfway cases to even in the default rounding mode.
    return static_cast<qint64>(std::nearbyint(value * MSecsPerDay));
}

namespace {
void splitMSecs(TDateTime value, qint64& days, qint64& msOfDay)
{
    // Rounding comes before the split so that a value a hair under midnight carries into the next
    // day: 1.999999999 becomes 172800000 ms, day 2 at 0 ms.
    const qint64 ms = DateTimeToMSecs(value);
    days = ms / static_cast<qint64>(MSecsPerDay);
    msOfDay = ms % static_cast<qint64>(MSecsPerDay);
    // Division truncates toward zero, so times before day 0 need a borrow: -0.25 gives day 0 and
    // -21600000 ms, then day -1 and 64800000 ms, 18:00 on 1899-12-29.
    if (msOfDay < 0) {
        msOfDay += static_cast<qint64>(MSecsPerDay);
        --days;
    }
}
} // namespace

QDate DateOf(TDateTime value)
{
    qint64 days = 0;
    qint64 msOfDay = 0;
    splitMSecs(value, days, msOfDay);
    return QDate::fromJulianDay(days + DayZeroJulian);
}

QTime TimeOf(TDateTime value)
{
    qint64 days = 0;
    qint64 msOfDay = 0;
    splitMSecs(value, days, msOfDay);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay));
}

TDateTime DateTimeFromParts(QDate date, QTime time)
{
    const double day = static_cast<double>(date.toJulianDay() - DayZeroJulian);
    // The time is added even to negative days, matching splitMSecs: day -1 at 18:00 is -1 + 0.75 =
    // -0.25. An invalid time counts as midnight.
    return day + (time.isValid() ? time.msecsSinceStartOfDay() : 0) / MSecsPerDay;
}

QString ShortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Without this test, "yyyy" would match "yy" twice and grow to eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
