// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// The program's date-time value: days since 1899-12-30 00:00 as a double, the
// time of day as its fraction, local time, proleptic Gregorian calendar.
using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Day number (day 0 = 1899-12-30) of a calendar date, and back.
qint64 DaysFromCivil(int year, int month, int day);
void CivilFromDays(qint64 days, int& year, int& month, int& day);

// Whole milliseconds of a value, rounded to nearest with halves to even.
qint64 DateTimeToMSecs(TDateTime value);

// Calendar and clock fields of a value, and a value from them. These take the
// value as local wall-clock time: no time zone is involved.
QDate DateOf(TDateTime value);
QTime TimeOf(TDateTime value);
TDateTime DateTimeFromParts(QDate date, QTime time);

// The locale's short date format, with the year always written with four
// digits so that every year the program handles reads without doubt.
QString ShortDateFormat(const QLocale& locale = QLocale::system());
