// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/datetime.h"

#include <cmath>

namespace {
// 1899-12-30 counted in days from 1970-01-01.
constexpr qint64 EpochOffsetDays = -25569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 unixDaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}
} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

qint64 DaysFromCivil(int year, int month, int day)
{
    return unixDaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
        - EpochOffsetDays;
}

void CivilFromDays(qint64 days, int& year, int& month, int& day)
{
    const qint64 z = days + EpochOffsetDays + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

qint64 DateTimeToMSecs(TDateTime value)
{
    // nearbyint rounds halfway cases to even in the default rounding mode.
    return static_cast<qint64>(std::nearbyint(value * MSecsPerDay));
}

namespace {
void splitMSecs(TDateTime value, qint64& days, qint64& msOfDay)
{
    const qint64 ms = DateTimeToMSecs(value);
    days = ms / static_cast<qint64>(MSecsPerDay);
    msOfDay = ms % static_cast<qint64>(MSecsPerDay);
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
    int y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(days, y, m, d);
    return QDate(y, m, d);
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
    const double day = static_cast<double>(DaysFromCivil(date.year(), date.month(), date.day()));
    return day + (time.isValid() ? time.msecsSinceStartOfDay() : 0) / MSecsPerDay;
}

TDateTime DateTimeFromQDateTime(const QDateTime& value)
{
    return DateTimeFromParts(value.date(), value.time());
}

QString ShortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
