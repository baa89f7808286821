// SPDX-License-Identifier: GPL-3.0-or-later
// Local time under named zones: each instant with the rules in force at that
// instant, the spring gap moving on, the autumn overlap taking the earlier
// instant. Expected instants were worked out with an independent zone library.
#include <QTest>

#include "filetime/localtime.h"
#include "filetimetesting.h"

// Converts between Unix seconds and local calendar time in both directions, and from an instant to
// a TDateTime, and checks the results row by row. Each test enters its row's zone through a
// TimeZoneScope before the first conversion, since the conversions take no zone argument. Two
// tests compare with fixed values from their tables. The third sweeps many instants through
// LocalTimeOf and UnixSecondsOf and needs no expected values. The declaration here lets TLocalTime
// serve as a column type in those tables.
Q_DECLARE_METATYPE(TLocalTime)

namespace {
// Nothing is checked or normalised here, so a row can name a time the zone skips, such as 02:30 in
// a spring gap.
TLocalTime at(int year, int month, int day, int hour, int minute, int second)
{
    return TLocalTime { year, month, day, hour, minute, second };
}

QByteArray describe(const TLocalTime& t)
{
    return QString::asprintf(
        "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second)
        .toLatin1();
}
} // namespace

namespace QTest {
// QCOMPARE prints both sides through this on a mismatch. QTest releases the text with delete[], so
// it must be a qstrdup copy, not a pointer into the temporary QByteArray.
template <> char* toString(const TLocalTime& t)
{
    return qstrdup(describe(t).constData());
}
} // namespace QTest

class TestLocalTime : public QObject {
    Q_OBJECT

private slots:
    void instantOfLocalTime_data();
    void instantOfLocalTime();
    void everyInstantComesBack_data();
    void everyInstantComesBack();
    void dateTimeOfInstant_data();
    void dateTimeOfInstant();
};

void TestLocalTime::instantOfLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<TLocalTime>("local");
    QTest::addColumn<qint64>("instant");
    // Differs from "local" only in the gap rows, where the time asked for never appeared on a
    // clock.
    QTest::addColumn<TLocalTime>("readBack");

    const QByteArray berlin = "Europe/Berlin";
    // Summer and winter files each keep their own offset, whatever today's is.
    QTest::newRow("Berlin summer")
        << berlin << at(2021, 7, 1, 12, 0, 0) << qint64(1625133600) << at(2021, 7, 1, 12, 0, 0);
    QTest::newRow("Berlin winter")
        << berlin << at(2021, 1, 15, 12, 0, 0) << qint64(1610708400) << at(2021, 1, 15, 12, 0, 0);
    QTest::newRow("Berlin before the gap")
        << berlin << at(2021, 3, 28, 1, 59, 58) << qint64(1616893198) << at(2021, 3, 28, 1, 59, 58);
    // 02:00 at the winter offset of +1 is 01:00 UTC, the very instant of the jump, which already
    // reads 03:00 at +2.
    QTest::newRow("Berlin gap start")
        << berlin << at(2021, 3, 28, 2, 0, 0) << qint64(1616893200) << at(2021, 3, 28, 3, 0, 0);
    QTest::newRow("Berlin in the gap")
        << berlin << at(2021, 3, 28, 2, 30, 0) << qint64(1616895000) << at(2021, 3, 28, 3, 30, 0);
    // 02:00 comes twice this night: at +2 it is 00:00 UTC, at +1 an hour later. The row expects
    // the first.
    QTest::newRow("Berlin overlap start")
        << berlin << at(2021, 10, 31, 2, 0, 0) << qint64(1635638400) << at(2021, 10, 31, 2, 0, 0);
    QTest::newRow("Berlin in the overlap")
        << berlin << at(2021, 10, 31, 2, 30, 0) << qint64(1635640200) << at(2021, 10, 31, 2, 30, 0);
    // One hour later on the clock than the overlap start, but 7200 seconds later in fact, because
    // the hour from 02:00 is run through twice.
    QTest::newRow("Berlin after the overlap")
        << berlin << at(2021, 10, 31, 3, 0, 0) << qint64(1635645600) << at(2021, 10, 31, 3, 0, 0);
    // Still 1979 in UTC: 315531000 is 1800 seconds short of 1980-01-01 00:00 UTC.
    QTest::newRow("Berlin first file day")
        << berlin << at(1980, 1, 1, 0, 30, 0) << qint64(315531000) << at(1980, 1, 1, 0, 30, 0);
    QTest::newRow("New York gap") << QByteArray("America/New_York") << at(2021, 3, 14, 2, 30, 0)
                                  << qint64(1615707000) << at(2021, 3, 14, 3, 30, 0);
    QTest::newRow("New York overlap") << QByteArray("America/New_York") << at(2021, 11, 7, 1, 30, 0)
                                      << qint64(1636263000) << at(2021, 11, 7, 1, 30, 0);
    // Offset changes without a daylight-saving flag to tell the sides apart.
    QTest::newRow("Moscow overlap 2014")
        << QByteArray("Europe/Moscow") << at(2014, 10, 26, 1, 30, 0) << qint64(1414272600)
        << at(2014, 10, 26, 1, 30, 0);
    QTest::newRow("Moscow gap 2011") << QByteArray("Europe/Moscow") << at(2011, 3, 27, 2, 30, 0)
                                     << qint64(1301182200) << at(2011, 3, 27, 3, 30, 0);
    // Half-hour changes.
    QTest::newRow("Lord Howe overlap")
        << QByteArray("Australia/Lord_Howe") << at(2021, 4, 4, 1, 45, 0) << qint64(1617461100)
        << at(2021, 4, 4, 1, 45, 0);
    // The clock jumps by 30 minutes, so 02:15 at +10:30 is 15:45 UTC and reads 02:45 at +11.
    QTest::newRow("Lord Howe gap") << QByteArray("Australia/Lord_Howe") << at(2021, 10, 3, 2, 15, 0)
                                   << qint64(1633189500) << at(2021, 10, 3, 2, 45, 0);
    // A whole day skipped: the gap is a day long.
    QTest::newRow("Apia skipped day") << QByteArray("Pacific/Apia") << at(2011, 12, 30, 12, 0, 0)
                                      << qint64(1325282400) << at(2011, 12, 31, 12, 0, 0);
}

void TestLocalTime::instantOfLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(TLocalTime, local);
    QFETCH(qint64, instant);
    QFETCH(TLocalTime, readBack);
    const TimeZoneScope scope(zone);
    // Asking for the later side first must not sway the choice.
    UnixSecondsOf(at(local.year, local.month, local.day, 23, 0, 0));
    const std::optional<qint64> found = UnixSecondsOf(local);
    QVERIFY(found);
    QCOMPARE(*found, instant);
    // Starts from the expected instant, not from *found, so the two directions are checked
    // independently.
    const std::optional<TLocalTime> shown = LocalTimeOf(instant);
    QVERIFY(shown);
    QCOMPARE(*shown, readBack);
}

void TestLocalTime::everyInstantComesBack_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char* zone : { "Europe/Berlin", "America/New_York", "Europe/Moscow",
             "Australia/Lord_Howe", "Pacific/Apia", "UTC" })
        QTest::newRow(zone) << QByteArray(zone);
}

// Instants from 1980 to 2107 at an odd stride: the local time of each gives
// back the instant, or, in an overlap, an earlier one that reads the same.
void TestLocalTime::everyInstantComesBack()
{
    QFETCH(QByteArray, zone);
    const TimeZoneScope scope(zone);
    constexpr qint64 First = 315532800 - 86400; // late 1979, every offset included
    constexpr qint64 Last = 4354819200; // 2108-01-01 UTC
    // 25997 seconds shares no factor with the 86400 of a day, so the samples drift through all
    // times of day instead of repeating a few.
    constexpr qint64 Stride = 7 * 3600 + 13 * 60 + 17;
    for (qint64 instant = First; instant < Last; instant += Stride) {
        const std::optional<TLocalTime> local = LocalTimeOf(instant);
        QVERIFY(local);
        const std::optional<qint64> back = UnixSecondsOf(*local);
        QVERIFY(back);
        // Berlin, 2021-10-31: 01:30 UTC reads 02:30, which converts back to 00:30 UTC, 3600
        // seconds earlier. The day's limit bounds such a step, and reading the earlier instant
        // again proves that both show the same time.
        if (*back != instant) {
            QVERIFY2(*back < instant && instant - *back <= 86400, describe(*local).constData());
            const std::optional<TLocalTime> earlier = LocalTimeOf(*back);
            QVERIFY(earlier);
            QCOMPARE(*earlier, *local);
        }
    }
}

void TestLocalTime::dateTimeOfInstant_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("nanoseconds");
    // Whole days plus the local milliseconds of the day divided by 86400000.
    QTest::addColumn<double>("expected");
    // 2021-07-01 = day 44378.
    QTest::newRow("UTC with ms") << QByteArray("UTC") << qint64(1625133600) << qint64(123456789)
                                 << 44378.0 + (10 * 3600000.0 + 123) / 86400000.0;
    // 10:00 UTC is 12:00 here, and the expected value counts 999999999 ns as 999 ms.
    QTest::newRow("Berlin summer")
        << QByteArray("Europe/Berlin") << qint64(1625133600) << qint64(999999999)
        << 44378.0 + (12 * 3600000.0 + 999) / 86400000.0;
    // 2021-01-15 23:30 UTC is the next day in Berlin.
    QTest::newRow("Berlin next day") << QByteArray("Europe/Berlin") << qint64(1610753400)
                                     << qint64(0) << 44212.0 + 30 * 60000.0 / 86400000.0;
}

void TestLocalTime::dateTimeOfInstant()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, seconds);
    QFETCH(qint64, nanoseconds);
    QFETCH(double, expected);
    const TimeZoneScope scope(zone);
    const std::optional<TDateTime> value = LocalDateTimeOf(seconds, nanoseconds);
    QVERIFY(value);
    // For doubles QCOMPARE allows a small relative difference, so the two sums need not agree to
    // the last bit.
    QCOMPARE(*value, expected);
}

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_localtime.moc"
