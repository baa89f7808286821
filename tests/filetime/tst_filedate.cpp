// SPDX-License-Identifier: GPL-3.0-or-later
// The packed file date and the small date-time helpers: no files, no zones.
#include <cmath>

#include <QDate>
#include <QLocale>
#include <QTest>

#include "filetime/clock.h"
#include "filetime/filetime.h"
#include "filetimetesting.h"
#include "platform/core/exceptions.h"

namespace {
// The tests compare whole messages, because the text alone tells whether the date part or the time
// part was refused.
const QString DateMessage = QStringLiteral("Invalid argument to date encode");
const QString TimeMessage = QStringLiteral("Invalid argument to time encode");

// Gives the message of the conversion error, or an empty string when the value unpacks. Any other
// exception type passes through and fails the test.
QString unpackError(TFileDate fileDate)
{
    try {
        UnpackFileDate(fileDate);
    } catch (const EConvertError& error) {
        return error.Message();
    }
    return QString();
}
} // namespace

class TestFileDate : public QObject {
    Q_OBJECT

private slots:
    // Runs after every row, also after a failed one, so a clock set by one test, which may refer
    // to that test's locals, is never called by the next.
    void cleanup() { ResetClock(); }

    void layoutOfKnownDates_data();
    void layoutOfKnownDates();
    void packUnpackRoundTripOverWritableYears();
    void unpackReadableOnlyYears_data();
    void unpackReadableOnlyYears();
    void packRounding_data();
    void packRounding();
    void unpackErrors_data();
    void unpackErrors();
    void combineDateTime_data();
    void combineDateTime();
    void dateToText_data();
    void dateToText();
    void timeToText_data();
    void timeToText();
    void exactTimeToText_data();
    void exactTimeToText();
    void currentDateTimeComesFromTheClock();
};

void TestFileDate::layoutOfKnownDates_data()
{
    QTest::addColumn<double>("value");
    // Unsigned, so that the rows can be written as plain bit patterns. From the high bit down:
    // year since 1980 (7 bits), month (4), day (5), hour (5), minute (6), second halved (5).
    QTest::addColumn<quint32>("bits");
    QTest::newRow("first day") << DayOf(1980, 1, 1) << 0x00210000u;
    QTest::newRow("2000-01-01") << DayOf(2000, 1, 1) << 0x28210000u;
    // The low half 0xBF7D splits into 23, 59 and 29; the last is the second halved, so it reads as
    // 58.
    QTest::newRow("every time field") << ValueOf(1980, 1, 1, 23, 59, 58) << 0x0021BF7Du;
    // From 2044 on the year reaches bit 31: the value is negative as a qint32.
    QTest::newRow("sign bit") << DayOf(2044, 1, 1) << 0x80210000u;
    // The year field holds 119, and 1980 + 119 = 2099.
    QTest::newRow("last writable") << ValueOf(2099, 12, 31, 23, 59, 58) << 0xEF9FBF7Du;
}

void TestFileDate::layoutOfKnownDates()
{
    QFETCH(double, value);
    QFETCH(quint32, bits);
    // The packed value is signed; the cast lets years from 2044 on compare equal to their bit
    // patterns.
    QCOMPARE(static_cast<quint32>(PackFileDate(value)), bits);
    QCOMPARE(UnpackFileDate(static_cast<TFileDate>(bits)), value);
}

// Every month of every writable year, at its first and last day, each
// unpacking to the day QDate counts and packing back to itself.
void TestFileDate::packUnpackRoundTripOverWritableYears()
{
    struct ClockTime {
        int hour, minute, second;
    };
    // All seconds are even, since an odd one would lose its last bit in the halved field and could
    // not come back unchanged.
    const ClockTime times[] = { { 0, 0, 0 }, { 12, 34, 56 }, { 23, 59, 58 } };
    for (int year = 1980; year <= 2099; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // Taken from QDate so that February gives 28 or 29 according to the year.
            const int lastDay = QDate(year, month, 1).daysInMonth();
            for (const int day : { 1, lastDay }) {
                for (const ClockTime& t : times) {
                    // Put together from the separate fields, not by PackFileDate, so unpacking is
                    // checked against a value that the packing code had no part in.
                    const TFileDate fileDate
                        = FileDateOf(year, month, day, t.hour, t.minute, t.second);
                    const TDateTime value = UnpackFileDate(fileDate);
                    QCOMPARE(value, ValueOf(year, month, day, t.hour, t.minute, t.second));
                    QCOMPARE(PackFileDate(value), fileDate);
                }
            }
        }
    }
}

// 2100 to 2107 read and unpack, but pack to 0, so cannot be written back.
void TestFileDate::unpackReadableOnlyYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("2100-01-01") << 2100 << 1 << 1;
    // Shows that the leap day is still accepted after 2100, which itself has none.
    QTest::newRow("2104-02-29 leap") << 2104 << 2 << 29;
    QTest::newRow("2107-12-31") << 2107 << 12 << 31;
}

void TestFileDate::unpackReadableOnlyYears()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    const TDateTime value = UnpackFileDate(FileDateOf(year, month, day, 23, 59, 58));
    QCOMPARE(value, ValueOf(year, month, day, 23, 59, 58));
    // 0 is what packing gives for any value without a writable date. It is no valid date itself,
    // as its month and day are 0.
    QCOMPARE(PackFileDate(value), 0);
}

void TestFileDate::packRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<TFileDate>("expected");
    // Rounding to the millisecond comes first: 59.9996 s becomes 60.000 s and carries through
    // minute, hour, day and month into 2000.
    QTest::newRow("ms rounding carries into the next year")
        << ValueOf(1999, 12, 31, 23, 59, 59.9996) << FileDateOf(2000, 1, 1);
    // 1.5 s stays 1.500 s after the millisecond rounding; the fraction is then dropped, and the
    // odd second 1 goes down to 0.
    QTest::newRow("odd second with ms goes down")
        << ValueOf(2000, 1, 1, 12, 0, 1.5) << FileDateOf(2000, 1, 1, 12);
    QTest::newRow("odd second on a leap day")
        << ValueOf(2000, 2, 29, 12, 0, 3.5) << FileDateOf(2000, 2, 29, 12, 0, 2);
    // The order of the two steps shows here: 1.9996 s first becomes 2.000 s and is kept as 2.
    // Dropping the fraction first would give second 1, and so 0.
    QTest::newRow("rounds up to the even second first")
        << ValueOf(2000, 1, 1, 12, 0, 1.9996) << FileDateOf(2000, 1, 1, 12, 0, 2);
    // The range is tested after the rounding, so a value that starts in 1979 can still be packed.
    // The 2099 row below crosses the upper end the same way and gives 0.
    QTest::newRow("1979 rounding into 1980")
        << ValueOf(1979, 12, 31, 23, 59, 59.9996) << FileDateOf(1980, 1, 1);
    QTest::newRow("1979") << ValueOf(1979, 12, 31, 23, 59, 59.0) << 0;
    QTest::newRow("early 1979") << DayOf(1979, 1, 1) << 0;
    QTest::newRow("2099 rounding into 2100") << ValueOf(2099, 12, 31, 23, 59, 59.9996) << 0;
    QTest::newRow("2100") << DayOf(2100, 1, 1) << 0;
    QTest::newRow("2107 reads but does not pack") << DayOf(2107, 6, 1) << 0;
    // Values that are negative, not finite or far too large for a day count have to end in 0 as
    // well, not in a conversion of an out-of-range double.
    QTest::newRow("before day 0") << -1.5 << 0;
    QTest::newRow("NaN") << std::nan("") << 0;
    QTest::newRow("infinity") << HUGE_VAL << 0;
    QTest::newRow("huge") << 1e300 << 0;
}

void TestFileDate::packRounding()
{
    QFETCH(double, value);
    QFETCH(TFileDate, expected);
    QCOMPARE(PackFileDate(value), expected);
}

void TestFileDate::unpackErrors_data()
{
    QTest::addColumn<TFileDate>("fileDate");
    QTest::addColumn<QString>("message");
    // Month and day are both 0 here. In the next row every bit is set, so the month field reads
    // 15; both fail as dates before the time is looked at.
    QTest::newRow("0 marker") << 0 << DateMessage;
    QTest::newRow("-1 marker") << -1 << DateMessage;
    QTest::newRow("month 13") << FileDateOf(2000, 13, 1) << DateMessage;
    QTest::newRow("day 0") << FileDateOf(2000, 1, 0) << DateMessage;
    QTest::newRow("April 31") << FileDateOf(2001, 4, 31) << DateMessage;
    // The year divides by 100 but not by 400, so it is no leap year. A rule that only divides by 4
    // would let this date through.
    QTest::newRow("February 29 of 2100") << FileDateOf(2100, 2, 29) << DateMessage;
    QTest::newRow("February 29 of 1999") << FileDateOf(1999, 2, 29) << DateMessage;
    // The hour field has 5 bits and can hold up to 31, so 24 fits the layout and must be refused
    // by its value. The same holds for minute 60 in 6 bits and for second 60, stored as 30.
    QTest::newRow("hour 24") << FileDateOf(2000, 1, 1, 24) << TimeMessage;
    QTest::newRow("minute 60") << FileDateOf(2000, 1, 1, 0, 60) << TimeMessage;
    QTest::newRow("second 60") << FileDateOf(2000, 1, 1, 0, 0, 60) << TimeMessage;
    // Month 0 together with the largest hour, minute and second the fields can hold: both parts
    // are wrong, and the date's message must win.
    QTest::newRow("date checked before time") << FileDateOf(2000, 0, 1, 31, 63, 62) << DateMessage;
    QTest::newRow("valid") << FileDateOf(2000, 2, 29, 23, 59, 58) << QString();
}

void TestFileDate::unpackErrors()
{
    QFETCH(TFileDate, fileDate);
    QFETCH(QString, message);
    QCOMPARE(unpackError(fileDate), message);
}

void TestFileDate::combineDateTime_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("expected");
    // The whole part, day 36526 (2000-01-01), comes from the first value and the fraction .25
    // (06:00) from the second; the .75 and the day 40000 are dropped.
    QTest::newRow("day of the first, time of the second") << 36526.75 << 40000.25 << 36526.25;
    QTest::newRow("time at midnight drops the date's time") << 36526.9 << 12.0 << 36526.0;
    QTest::newRow("time without a day") << 36526.0 << 0.5 << 36526.5;
    // Truncation toward zero, on both values.
    QTest::newRow("negative time") << 10.5 << -1.25 << 9.75;
    // -1.5 is cut to day -1, not down to -2, and adding 0.25 gives -0.75.
    QTest::newRow("negative date") << -1.5 << 0.25 << -0.75;
    // The whole days are 32-bit: 2^32 + 5 days counts as 5.
    QTest::newRow("32-bit wrap") << 4294967301.5 << 0.25 << 5.25;
}

void TestFileDate::combineDateTime()
{
    QFETCH(double, date);
    QFETCH(double, time);
    QFETCH(double, expected);
    QCOMPARE(CombineDateTime(date, time), expected);
}

void TestFileDate::dateToText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Two-digit years in the locale's format are written with four.
    QTest::newRow("en_US") << "en_US" << ValueOf(2024, 1, 5, 13, 0, 0) << "1/5/2024";
    // The locale's short format would show only "99"; the four-digit year keeps 2099 apart from
    // 1999.
    QTest::newRow("en_US last writable") << "en_US" << DayOf(2099, 12, 31) << "12/31/2099";
    QTest::newRow("de_DE leading zeros") << "de_DE" << DayOf(2024, 1, 5) << "05.01.2024";
    QTest::newRow("de_DE first year") << "de_DE" << DayOf(1980, 1, 1) << "01.01.1980";
    QTest::newRow("en_GB") << "en_GB" << DayOf(2024, 1, 5) << "05/01/2024";
    QTest::newRow("ja_JP year first") << "ja_JP" << DayOf(2024, 1, 5) << "2024/01/05";
}

void TestFileDate::dateToText()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The locale is passed in explicitly, so the result does not depend on the one the test runs
    // under.
    QCOMPARE(DateToText(value, QLocale(locale)), expected);
}

void TestFileDate::timeToText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // A whole day number, so its time part is exactly midnight. The 12-hour rows must show this as
    // 12, not 0.
    const double day = DayOf(2024, 1, 5);
    QTest::newRow("en_US midnight") << "en_US" << day << "12:00:00 AM";
    QTest::newRow("en_US morning, no leading zero")
        << "en_US" << ValueOf(2024, 1, 5, 9, 7, 3) << "9:07:03 AM";
    QTest::newRow("en_US noon") << "en_US" << ValueOf(2024, 1, 5, 12, 0, 0) << "12:00:00 PM";
    QTest::newRow("en_US last second")
        << "en_US" << ValueOf(2024, 1, 5, 23, 59, 59) << "11:59:59 PM";
    // 1.5 s shows as second 01: the fraction is cut off and never rounded up to the next second.
    QTest::newRow("en_US drops ms") << "en_US" << ValueOf(2024, 1, 5, 12, 0, 1.5) << "12:00:01 PM";
    QTest::newRow("hi_IN lower-case designator")
        << "hi_IN" << ValueOf(2024, 1, 5, 14, 5, 9) << "2:05:09 pm";
    // The designator's place comes from the locale too: here it stands before the digits, so it
    // cannot simply be appended.
    QTest::newRow("ko_KR designator first")
        << "ko_KR" << ValueOf(2024, 1, 5, 14, 5, 9) << QString::fromUtf8("오후 2:05:09");
    QTest::newRow("de_DE leading zero") << "de_DE" << ValueOf(2024, 1, 5, 9, 7, 3) << "09:07:03";
    QTest::newRow("de_DE midnight") << "de_DE" << day << "00:00:00";
    QTest::newRow("de_DE afternoon") << "de_DE" << ValueOf(2024, 1, 5, 23, 59, 59) << "23:59:59";
    QTest::newRow("fi_FI dot, no leading zero")
        << "fi_FI" << ValueOf(2024, 1, 5, 9, 7, 3) << "9.07.03";
    // Japanese long times carry words for hour, minute and second; only the digits with plain
    // separators are to remain. The French (Canada) row below expects the same.
    QTest::newRow("ja_JP words dropped") << "ja_JP" << ValueOf(2024, 1, 5, 9, 7, 3) << "9:07:03";
    QTest::newRow("fr_CA words dropped") << "fr_CA" << ValueOf(2024, 1, 5, 9, 7, 3) << "09:07:03";
    // The long format's separator where it has a plain one, else the short
    // format's clock.
    QTest::newRow("fr_CH long separator") << "fr_CH" << ValueOf(2024, 1, 5, 9, 7, 3) << "09.07.03";
    QTest::newRow("fr_BE short clock") << "fr_BE" << ValueOf(2024, 1, 5, 9, 7, 3) << "09:07:03";
    QTest::newRow("zh_CN zone first dropped")
        << "zh_CN" << ValueOf(2024, 1, 5, 9, 7, 3) << "09:07:03";
}

void TestFileDate::timeToText()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(TimeToText(value, QLocale(locale)), expected);
}

// The time as a file holds it: the fraction of the second, without trailing
// zeros, after the locale's decimal point and before a designator (TZ=UTC).
void TestFileDate::exactTimeToText_data()
{
    QTest::addColumn<QString>("locale");
    // The column is long because that is the type of the literals below; QTest wants the type of
    // each streamed value to match its column.
    QTest::addColumn<long>("nanoseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole second") << "de_DE" << 0L << "09:07:03";
    QTest::newRow("tenths, decimal comma") << "de_DE" << 900'000'000L << "09:07:03,9";
    // One nanosecond needs all nine digits: the leading zeros of the fraction must stay, while the
    // row above drops the eight trailing ones.
    QTest::newRow("nanoseconds") << "de_DE" << 1L << "09:07:03,000000001";
    // 250,000,000 ns becomes .25 and belongs directly after the seconds, before the AM.
    QTest::newRow("before the designator") << "en_US" << 250'000'000L << "9:07:03.25 AM";
}

void TestFileDate::exactTimeToText()
{
    QFETCH(QString, locale);
    QFETCH(long, nanoseconds);
    QFETCH(QString, expected);
    // The fields are the seconds since 1970 and the nanoseconds. The text is in local time, so the
    // expected hour 09 holds only while the process runs in UTC.
    const struct timespec instant = { 1'704'445'623, nanoseconds }; // 2024-01-05 09:07:03 UTC
    QCOMPARE(ExactTimeToText(instant, QLocale(locale)), expected);
}

void TestFileDate::currentDateTimeComesFromTheClock()
{
    double next = 45000.25;
    // Each call hands out the current value and then moves on by one second (1/86400 of a day), so
    // a clock that is read twice or cached shows up in the comparisons below.
    SetClock([&next] {
        const double now = next;
        next += 1.0 / 86400.0;
        return now;
    });
    QCOMPARE(CurrentDateTime(), 45000.25);
    // QCOMPARE allows doubles a relative difference of about 1e-12. One second at day 45000 is
    // about 2.6e-10, so a value that has not moved on still fails.
    QCOMPARE(CurrentDateTime(), 45000.25 + 1.0 / 86400.0);
    // Setting a clock replaces the earlier one at once; the first lambda is not called again.
    SetClock([] { return 1.5; });
    QCOMPARE(CurrentDateTime(), 1.5);
}

QTEST_GUILESS_MAIN(TestFileDate)
#include "tst_filedate.moc"
