// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <ctime>

#include <QByteArray>
#include <QDate>

#include "filetime/filetime.h"

// The layout written out once, independently of the code under test, so that
// a table can name a file date by its fields.
inline TFileDate FileDateOf(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const quint32 date = (quint32(year - 1980) << 9) | (quint32(month) << 5) | quint32(day);
    const quint32 time = (quint32(hour) << 11) | (quint32(minute) << 5) | quint32(second / 2);
    return static_cast<TFileDate>((date << 16) | time);
}

// Date-time values counted with QDate, not with the code under test.
inline double DayOf(int year, int month, int day)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

inline double ValueOf(int year, int month, int day, int hour, int minute, double seconds)
{
    return DayOf(year, month, day) + (hour * 3600.0 + minute * 60.0 + seconds) / 86400.0;
}

// Runs a block under a named zone (tzdata), putting the previous one back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const QByteArray& zone)
    {
        const char* previous = std::getenv("TZ");
        m_hadZone = previous != nullptr;
        if (m_hadZone)
            m_previous = previous;
        ::setenv("TZ", zone.constData(), 1);
        ::tzset();
    }
    ~TimeZoneScope()
    {
        if (m_hadZone)
            ::setenv("TZ", m_previous.constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_hadZone = false;
    QByteArray m_previous;
};
