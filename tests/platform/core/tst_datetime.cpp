// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "platform/core/datetime.h"

// Day numbers of the date-time value against dates worked out independently:
// a few fixed points, then a day-by-day walk of the calendar over every year
// the program reads or writes.
class TestDateTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedDays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<qint64>("days");
        QTest::newRow("day zero") << 1899 << 12 << 30 << qint64(0);
        QTest::newRow("day before zero") << 1899 << 12 << 29 << qint64(-1);
        // Counted from day zero, 31 December is 1, 1 January 1900 is 2, 1 February is 33, and 28
        // days later 1 March is 61. Taking 1900 for a leap year would give 62.
        QTest::newRow("1900-03-01") << 1900 << 3 << 1 << qint64(61);
        QTest::newRow("unix epoch") << 1970 << 1 << 1 << qint64(25569);
        QTest::newRow("first file date") << 1980 << 1 << 1 << qint64(29221);
        QTest::newRow("leap day 2000") << 2000 << 2 << 29 << qint64(36585);
        QTest::newRow("last writable day") << 2099 << 12 << 31 << qint64(73050);
        QTest::newRow("last readable day") << 2107 << 12 << 31 << qint64(75971);
    }
    void fixedDays()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(qint64, days);
        QCOMPARE(DaysFromCivil(year, month, day), days);
        // The number must also lead back to the same date, so each row checks both directions.
        int y = 0, m = 0, d = 0;
        CivilFromDays(days, y, m, d);
        QCOMPARE(QList<int>({ y, m, d }), QList<int>({ year, month, day }));
        // 0.75 of a day is 18:00, counted forward from midnight even below zero: 29 December 1899
        // gives -1 + 0.75 = -0.25, which must still be day -1. Cutting off the fraction would give
        // day 0.
        QCOMPARE(DateOf(static_cast<double>(days) + 0.75), QDate(year, month, day));
        QCOMPARE(DateTimeFromParts(QDate(year, month, day), QTime(18, 0)),
            static_cast<double>(days) + 0.75);
    }

    void everyDayOfTheRange()
    {
        static constexpr int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // This is day 1, so the first increment gives 2 for 1 January 1900. The walk itself only
        // proves steps of one day; the rows of fixedDays tie the numbers to real dates.
        qint64 days = DaysFromCivil(1899, 12, 31);
        for (int year = 1900; year <= 2107; ++year) {
            // 1900 and 2100 are not leap years, 2000 is.
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            QCOMPARE(IsLeapYear(year), leap);
            for (int month = 1; month <= 12; ++month) {
                const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
                QCOMPARE(DaysInMonth(year, month), length);
                for (int day = 1; day <= length; ++day) {
                    ++days;
                    if (DaysFromCivil(year, month, day) != days)
                        QFAIL(qPrintable(QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day)));
                    int y = 0, m = 0, d = 0;
                    CivilFromDays(days, y, m, d);
                    if (y != year || m != month || d != day)
                        QFAIL(qPrintable(QStringLiteral("day %1").arg(days)));
                }
            }
        }
        // A month outside 1 to 12 has a length of 0.
        QCOMPARE(DaysInMonth(2000, 0), 0);
        QCOMPARE(DaysInMonth(2000, 13), 0);
    }
};

QTEST_APPLESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
