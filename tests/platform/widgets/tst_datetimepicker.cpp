// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCalendarWidget>
#include <QRegularExpression>
#include <QTest>

#include "platform/core/exceptions.h"
#include "platform/widgets/datetimepicker.h"

namespace {
// A left out time of day means midnight. Rows and tests that give only a day therefore hand over
// 00:00:00, which differs from the time the date pickers here hold.
TDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateTimeFromParts(QDate(y, m, d), QTime(h, mi, s));
}
} // namespace

// The picker is driven along two routes, the program's setters and the edit field's own keys and
// setters. Both must change only the part the kind shows and keep the other. The date tests share
// one layout, whose odd time of day makes a lost or replaced time show up in the comparison.
class TestDateTimePicker : public QObject {
    Q_OBJECT
private:
    // The date picker as the window lays it out.
    static void layDatePicker(TDateTimePicker& picker)
    {
        // The time matters as much as the day: it travels with every day chosen later. With the
        // maximum at midnight of 2100-01-01, the last day that fits is 2099-12-31, since
        // 2100-01-01 18:50:29 is already past the limit.
        picker.SetValue(at(2020, 6, 1, 18, 50, 29));
        picker.SetRange(at(1980, 1, 1), at(2100, 1, 1));
    }

private Q_SLOTS:
    void dateKindReplacesOnlyTheDay()
    {
        TDateTimePicker picker(TDateTimeKind::Date);
        layDatePicker(picker);
        // The 07:15:00 handed over must be dropped in favour of the 18:50:29 from the layout.
        picker.SetDateTime(at(2001, 5, 1, 7, 15, 0));
        QCOMPARE(DateOf(picker.DateTime()), QDate(2001, 5, 1));
        QCOMPARE(TimeOf(picker.DateTime()), QTime(18, 50, 29));
        QCOMPARE(picker.date(), QDate(2001, 5, 1));
    }

    void timeKindReplacesOnlyTheTime()
    {
        TDateTimePicker picker(TDateTimeKind::Time);
        picker.SetValue(at(2020, 6, 1, 1, 2, 3));
        picker.SetDateTime(at(1999, 3, 2, 8, 30, 0));
        QCOMPARE(DateOf(picker.DateTime()), QDate(2020, 6, 1));
        QCOMPARE(TimeOf(picker.DateTime()), QTime(8, 30, 0));
        QCOMPARE(picker.time(), QTime(8, 30, 0));
    }

    void rangeRefusal_data()
    {
        QTest::addColumn<TDateTime>("day");
        QTest::addColumn<QString>("message");
        QTest::newRow("first day") << at(1980, 1, 1) << QString();
        QTest::newRow("last day") << at(2099, 12, 31) << QString();
        // As given, at midnight, this value equals the maximum and would pass. It is refused
        // because the range is tested after the day is joined with the picker's 18:50:29.
        QTest::newRow("2100-01-01 with the picker's own time")
            << at(2100, 1, 1) << "Date exceeds maximum of 01/01/2100";
        QTest::newRow("2107") << at(2107, 12, 31) << "Date exceeds maximum of 01/01/2100";
        QTest::newRow("1979") << at(1979, 12, 31, 23, 59, 59)
                              << "Date is less than minimum of 01/01/1980";
    }
    void rangeRefusal()
    {
        QFETCH(TDateTime, day);
        QFETCH(QString, message);
        // The expected messages are English and begin the date with the month, so the default
        // locale is pinned before the picker exists. The setting is process-wide and outlasts this
        // test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TDateTimePicker picker(TDateTimeKind::Date);
        layDatePicker(picker);
        const TDateTime before = picker.DateTime();
        QString raised;
        try {
            picker.SetDateTime(day);
        } catch (const Exception& error) {
            raised = error.Message();
        }
        // An empty message marks a row that must be accepted, so nothing may have been raised.
        // Only the day is compared, because the picker keeps its own time.
        if (message.isEmpty()) {
            QCOMPARE(raised, QString());
            QCOMPARE(DateOf(picker.DateTime()), DateOf(day));
        } else {
            // The limit is written in the short date format of the locale.
            QVERIFY2(raised.startsWith(message.left(message.lastIndexOf(' '))), qPrintable(raised));
            // Only the text before the date and the four digits of the year are compared, here
            // "Date exceeds maximum of" and "2100". A locale format that writes 1/1/2100 without
            // leading zeros passes too.
            QVERIFY2(raised.contains(message.right(4)), qPrintable(raised));
            // A refusal must leave the old value whole, not a day half taken over.
            QCOMPARE(picker.DateTime(), before);
        }
    }

    // Whatever the user does, the picker's day with its own time of day stays
    // inside the range: no step or typed text reaches 2100-01-01 18:50:29 or
    // a day before 1980.
    void reachableDays_data()
    {
        QTest::addColumn<TDateTime>("start");
        QTest::addColumn<QDateTimeEdit::Section>("section");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("reached");
        const TDateTime last = at(2099, 12, 31);
        const TDateTime first = at(1980, 1, 1);
        QTest::newRow("day up from the last")
            << last << QDateTimeEdit::DaySection << 1 << QString() << QDate(2099, 12, 31);
        QTest::newRow("month up from the last")
            << last << QDateTimeEdit::MonthSection << 1 << QString() << QDate(2099, 12, 31);
        QTest::newRow("year up from the last")
            << last << QDateTimeEdit::YearSection << 1 << QString() << QDate(2099, 12, 31);
        // The first step reaches 2099-06-01. The other four would lead to 2100 or later and must
        // change nothing, rather than move the value on to the last allowed day.
        QTest::newRow("years up from 2098")
            << at(2098, 6, 1) << QDateTimeEdit::YearSection << 5 << QString() << QDate(2099, 6, 1);
        QTest::newRow("year down from the first")
            << first << QDateTimeEdit::YearSection << -1 << QString() << QDate(1980, 1, 1);
        // Rows with typed text have zero steps, and rows with steps have no text, so each row
        // tests one kind of input.
        QTest::newRow("typed 2100")
            << last << QDateTimeEdit::YearSection << 0 << "2100" << QDate(2099, 12, 31);
        QTest::newRow("typed 1979")
            << first << QDateTimeEdit::YearSection << 0 << "1979" << QDate(1980, 1, 1);
        QTest::newRow("typed 2099 is taken")
            << at(2098, 12, 31) << QDateTimeEdit::YearSection << 0 << "2099" << QDate(2099, 12, 31);
    }
    void reachableDays()
    {
        QFETCH(TDateTime, start);
        QFETCH(QDateTimeEdit::Section, section);
        QFETCH(int, steps);
        QFETCH(QString, typed);
        QFETCH(QDate, reached);
        TDateTimePicker picker(TDateTimeKind::Date);
        layDatePicker(picker);
        picker.SetDateTime(start);
        picker.show();
        // The keys go to the selected section of a focused field, so the window has to be active
        // first, then the focus set, then the section chosen.
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        picker.setFocus();
        picker.setSelectedSection(section);
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::keyClick(&picker, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        QTest::keyClicks(&picker, typed);
        // The value is read right after the last key, with no Enter and no loss of focus, so typed
        // text must already have been taken or turned down.
        const TDateTime value = picker.DateTime();
        QCOMPARE(DateOf(value), reached);
        QCOMPARE(TimeOf(value), QTime(18, 50, 29));
        QVERIFY(value >= picker.MinDate() && value <= picker.MaxDate());
    }

    // The same day given again does nothing at all, even where the range
    // test would now refuse it.
    void unchangedValueDoesNothing()
    {
        TDateTimePicker picker(TDateTimeKind::Date);
        picker.SetValue(at(2099, 12, 31, 18, 50, 29));
        // The maximum now lies at midnight, below the value of 18:50:29 on the same day, and
        // setting the range must not move that value.
        picker.SetRange(at(1980, 1, 1), at(2099, 12, 31, 0, 0, 0));
        // Joined with the kept time, this is the value already held. The comparison has to come
        // before the range test, or an exception would end the test here.
        picker.SetDateTime(at(2099, 12, 31, 3, 0, 0));
        QCOMPARE(picker.DateTime(), at(2099, 12, 31, 18, 50, 29));
    }

    void userEditKeepsTheOtherPart()
    {
        TDateTimePicker picker(TDateTimeKind::Date);
        layDatePicker(picker);
        picker.setDate(QDate(2005, 7, 8)); // as an edit of the user's would
        QCOMPARE(picker.DateTime(), at(2005, 7, 8, 18, 50, 29));
        TDateTimePicker time(TDateTimeKind::Time);
        time.SetValue(at(2020, 1, 2, 3, 4, 5));
        time.setTime(QTime(12, 0, 1));
        QCOMPARE(time.DateTime(), at(2020, 1, 2, 12, 0, 1));
    }

    void styleSwitchesAtRunTime()
    {
        TDateTimePicker picker(TDateTimeKind::Date);
        layDatePicker(picker);
        const TDateTime value = picker.DateTime();
        QVERIFY(!picker.calendarPopup());
        picker.SetDateMode(TDateMode::ComboBox);
        QVERIFY(picker.calendarPopup());
        picker.SetDateMode(TDateMode::UpDown);
        QVERIFY(!picker.calendarPopup());
        QCOMPARE(picker.DateTime(), value);
    }

    // The drop-down calendar's right edge is the picker's.
    void calendarAlignsRight()
    {
        QWidget window;
        window.resize(400, 300);
        TDateTimePicker picker(TDateTimeKind::Date, &window);
        layDatePicker(picker);
        picker.setGeometry(150, 20, 102, 24);
        picker.SetDateMode(TDateMode::ComboBox);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Five pixels inside the right edge is where the drop-down button sits; a click on the
        // text would not open the calendar.
        QTest::mouseClick(
            &picker, Qt::LeftButton, {}, QPoint(picker.width() - 5, picker.height() / 2));
        QWidget* popup = picker.calendarWidget()->window();
        QTRY_VERIFY(popup->isVisible());
        // QRect::right() is the left edge plus the width less one, hence the added 1. The picker's
        // side is position 252 in the window, 150 plus 102, mapped to the screen.
        QCOMPARE(popup->geometry().right() + 1, picker.mapToGlobal(QPoint(picker.width(), 0)).x());
        popup->hide();
    }

    void formats_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("German") << "de_DE"
                                << "05.07.2001"
                                << "08:30:00";
        QTest::newRow("US") << "en_US"
                            << "7/5/2001"
                            << "8:30:00 AM";
    }
    void formats()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        const QLocale chosen(locale);
        // Day and month are different single digits, so both their order and any leading zero show
        // in the result.
        QCOMPARE(chosen.toString(QDate(2001, 7, 5), ShortDateFormat(chosen)), date);
        QCOMPARE(chosen.toString(QTime(8, 30), LongTimeDisplayFormat(chosen)), time);
    }

    void zoneLeftOutInEveryLocale()
    {
        // The zone's runs of "t", their spaces before and their brackets:
        // what the pattern below removes, in every locale Qt knows.
        const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
        // Counts the locales whose long format names a zone, so the check after the loop proves
        // that there was something to remove.
        int withZone = 0;
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString format = locale.timeFormat(QLocale::LongFormat);
            withZone += format.contains(QLatin1Char('t')) ? 1 : 0;
            QCOMPARE(LongTimeDisplayFormat(locale), QString(format).remove(zone).trimmed());
        }
        QVERIFY(withZone > 100);
        // Shapes the locales may not offer: a zone in front, a zone in brackets, and brackets that
        // belong to the hours and must stay. In the last one a space parts the bracket from the
        // zone, so only " t" goes and "(" is left.
        for (const char* format :
            { "HH:mm:ss (t)", "t HH:mm", "h:mm:ss ap ttt", "(HH:mm) tt", " ( t" })
            QCOMPARE(TimeFormatWithoutZone(QString::fromLatin1(format)),
                QString::fromLatin1(format).remove(zone).trimmed());
    }
};

QTEST_MAIN(TestDateTimePicker)
#include "tst_datetimepicker.moc"
