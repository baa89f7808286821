// SPDX-License-Identifier: GPL-3.0-or-later
// Dates in file names: the built-in patterns on the names phones, cameras and
// chat programs give, a user's own pattern, and what matches nothing.
#include <QTest>

#include "mediadate/namedate.h"

namespace {
// Turns a result into one comparable string, so a table row can state date, time and the origin of
// the time together. A missing date becomes "none", and nanoseconds are cut to whole milliseconds:
// 123,000,000 prints as .123.
QString describe(const std::optional<TNameDate>& date)
{
    if (!date)
        return QStringLiteral("none");
    const TWallTime& w = date->wall;
    // The suffix keeps a filled-in noon apart from a 12:00 that was read from the name; without it
    // both would print the same.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d%s", w.year, w.month, w.day, w.hour,
        w.minute, w.second, date->nanoseconds / 1'000'000,
        date->timeFromName ? "" : " (time not in the name)");
}
} // namespace

// Qt Test runs the private slots and pairs readsNames and rejectsBadPatterns with the _data slot
// of the same name, once per row. The first pair goes through DateFromName, the second checks what
// Parse refuses, and the last slot calls MatchNamePattern directly to bound its cost.
class TestNameDate : public QObject {
    Q_OBJECT

private slots:
    void readsNames_data();
    void readsNames();
    void rejectsBadPatterns_data();
    void rejectsBadPatterns();
    void longNamesStayBounded();
};

void TestNameDate::readsNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern"); // empty: the built-in ones
    QTest::addColumn<QString>("expected");

    const QString at1530 = QStringLiteral("2019-07-12 15:30:00.000");
    QTest::newRow("camera") << "IMG_20190712_153000.jpg"
                            << "" << at1530;
    QTest::newRow("camera, burst suffix") << "IMG_20190712_153000_1.JPG"
                                          << "" << at1530;
    QTest::newRow("camera, lower case") << "img_20190712_153000.jpg"
                                        << "" << at1530;
    QTest::newRow("video") << "VID_20190712_153000.mp4"
                           << "" << at1530;
    // The three digits directly after the seconds are the milliseconds, so 153000123 reads as
    // 15:30:00 and 123.
    QTest::newRow("milliseconds") << "PXL_20190712_153000123.MP.jpg"
                                  << ""
                                  << "2019-07-12 15:30:00.123";
    QTest::newRow("bare") << "20190712_153000.jpg"
                          << "" << at1530;
    QTest::newRow("dots") << "2019-07-12 15.30.00.jpg"
                          << "" << at1530;
    QTest::newRow("screenshot") << "Screenshot_2019-07-12-15-30-00.png"
                                << "" << at1530;
    QTest::newRow("screenshot, packed") << "Screenshot_20190712-153000.png"
                                        << "" << at1530;
    // The digits after WA are no time: the day is kept and noon stands in.
    QTest::newRow("chat, day only") << "IMG-20190712-WA0001.jpg"
                                    << ""
                                    << "2019-07-12 12:00:00.000 (time not in the name)";
    QTest::newRow("chat video") << "VID-20190712-WA0003.mp4"
                                << ""
                                << "2019-07-12 12:00:00.000 (time not in the name)";
    QTest::newRow("month 13") << "IMG_20191312_153000.jpg"
                              << ""
                              << "none";
    // The digits fit the pattern, so this row needs a check against the calendar and not just a
    // day range of 1 to 31.
    QTest::newRow("30 February") << "IMG_20190230_153000.jpg"
                                 << ""
                                 << "none";
    QTest::newRow("29 February of a leap year") << "IMG_20200229_153000.jpg"
                                                << ""
                                                << "2020-02-29 15:30:00.000";
    // An impossible time rejects the whole name; it does not fall back to the day with noon.
    QTest::newRow("hour 24") << "IMG_20190712_243000.jpg"
                             << ""
                             << "none";
    QTest::newRow("a date too short") << "IMG_2019071_153000.jpg"
                                      << ""
                                      << "none";
    QTest::newRow("no date") << "holiday.jpg"
                             << ""
                             << "none";

    // The pattern's order decides which number is the day: 12.07 is 12 July here, not 7 December.
    QTest::newRow("user: fields anywhere") << "scan 12.07.2019 page 3.tif"
                                           << "*DD.MM.YYYY*"
                                           << "2019-07-12 12:00:00.000 (time not in the name)";
    // The pattern itself holds one backslash, which makes the next h a literal letter between
    // hours and minutes. Seconds are absent and become 0, yet the time still counts as read from
    // the name.
    QTest::newRow("user: with time") << "cam1-2019.07.12-15h30.avi"
                                     << "cam?-YYYY.MM.DD-hh\\hmm*"
                                     << "2019-07-12 15:30:00.000";
    // The built-in patterns would read this name, so "none" shows that a user pattern replaces
    // them.
    QTest::newRow("user: only it is tried") << "IMG_20190712_153000.jpg"
                                            << "DD-MM-YYYY*"
                                            << "none";
    // The first underscore is followed by "x", so the star has to grow from "v2" to "v2_x" before
    // the date fits.
    QTest::newRow("user: second run finds the date")
        << "v2_x_20190712.txt"
        << "*_YYYYMMDD.*"
        << "2019-07-12 12:00:00.000 (time not in the name)";
}

void TestNameDate::readsNames()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Declared outside the branch because DateFromName gets a pointer into it; left empty, it
    // leads to a null pointer and the built-in patterns.
    std::optional<TNamePattern> user;
    if (!pattern.isEmpty()) {
        QString error;
        user = TNamePattern::Parse(pattern, &error);
        QVERIFY2(user, qPrintable(error));
    }
    QCOMPARE(describe(DateFromName(name, user ? &*user : nullptr)), expected);
}

void TestNameDate::rejectsBadPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("no year") << "MM-DD*";
    QTest::newRow("year twice") << "YYYY-YYYY-MM-DD";
    QTest::newRow("minutes without hour") << "YYYYMMDD_mm";
    QTest::newRow("milliseconds without seconds") << "YYYYMMDD_hhmmfff";
    // The eight letters of the date put this exactly eight characters over the limit.
    QTest::newRow("too long") << "YYYYMMDD" + QString(MaxNamePatternLength, u'x');
}

void TestNameDate::rejectsBadPatterns()
{
    QFETCH(QString, pattern);
    // Starts empty, so text in it afterwards must have come from Parse.
    QString error;
    QVERIFY(!TNamePattern::Parse(pattern, &error));
    QVERIFY(!error.isEmpty());
}

void TestNameDate::longNamesStayBounded()
{
    // Many runs against a long name that almost matches: without the memo of
    // failed states this takes far longer than the test's time limit.
    const auto pattern = TNamePattern::Parse(QStringLiteral("*a*a*a*a*a*a*a*a*YYYYMMDD*b"));
    QVERIFY(pattern);
    // The name is MaxNameLength - 12 characters long, so the one or two added below keep it within
    // the limit and cannot change the outcome by length.
    const QString name = QString(MaxNameLength - 20, u'a') + QStringLiteral("20190712");
    QVERIFY(!MatchNamePattern(*pattern, name, QTime(12, 0)));
    // The final b is all that was lacking. With "bc" the c is left over, and a pattern has to
    // cover the name to its end.
    QVERIFY(MatchNamePattern(*pattern, name + u'b', QTime(12, 0)));
    QVERIFY(!MatchNamePattern(*pattern, name + QStringLiteral("bc"), QTime(12, 0)));
}

QTEST_GUILESS_MAIN(TestNameDate)
#include "tst_namedate.moc"
