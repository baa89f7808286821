// SPDX-License-Identifier: GPL-3.0-or-later
// The working window end to end over real files: the suggested date/time in
// every mode, the control states, the Change command with its dialogs, and
// the file list commands.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "filetime/clock.h"
#include "filetime/filetime.h"
#include "journaltesting.h"
#include "platform/widgets/controls.h"
#include "platform/core/guard.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
// Builds a QDateTime in the local time zone. The time of day defaults to midnight, so local(2004,
// 1, 1) is the first second of that day.
QDateTime local(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Joins the day from one picker with the time of day from the other. The window keeps the two
// halves in separate widgets, so a failure that moves only one of them shows up as a mixed value
// here.
QDateTime shown(const TMainWindow& window)
{
    return QDateTime(window.DatePicker->date(), window.TimePicker->time());
}
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Each test builds its own WindowFixture, so files and window
// state do not carry over between tests or rows. Where a test answers a box, it calls Enqueue
// before the command that opens it, because a modal dialog does not return to the test until it is
// closed.
class TestWorkflow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The three files hold 2001-05-01 10:00, 1999-03-02 11:00 and 2003-07-04 12:00, in list order.
    // With nothing selected all three count and the lowest is the second file. With the first and
    // third selected the 1999 file drops out and the lowest becomes 2001. The highest is the third
    // file either way.
    void lowestAndHighest_data()
    {
        QTest::addColumn<bool>("selectFirstAndThird");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("Lowest, none selected")
            << false << int(smLowest) << local(1999, 3, 2, 11, 0, 0);
        QTest::newRow("Highest, none selected")
            << false << int(smHighest) << local(2003, 7, 4, 12, 0, 0);
        QTest::newRow("Lowest, first and third")
            << true << int(smLowest) << local(2001, 5, 1, 10, 0, 0);
        QTest::newRow("Highest, first and third")
            << true << int(smHighest) << local(2003, 7, 4, 12, 0, 0);
    }
    void lowestAndHighest()
    {
        QFETCH(bool, selectFirstAndThird);
        QFETCH(int, mode);
        QFETCH(QDateTime, expected);
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.FileListBox->Count(), 3);
        // The selection is made before the mode is set, so the mode change has to work out its
        // suggestion from the selected files alone.
        if (selectFirstAndThird) {
            window.FileListBox->SetSelected(0, true);
            window.FileListBox->SetSelected(2, true);
        }
        window.GrpSetTo->SetItemIndex(mode);
        QCOMPARE(shown(window), expected);
        // A suggestion taken from the files can be applied but not edited: the Change button is on
        // while the date picker is off.
        QVERIFY(window.BtnChange->isEnabled());
        QVERIFY(!window.DatePicker->isEnabled());
        QVERIFY(ShownMessages().isEmpty());
    }

    // Two files with the same time make the lowest, the highest and the current item's time equal,
    // so the pickers must show one value whichever rule is in force.
    void tiesAndTheCurrentItem()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2010, 1, 2, 3, 4, 6));
        fixture.MakeFile(QStringLiteral("b.txt"), local(2010, 1, 2, 3, 4, 6));
        TMainWindow& window = fixture.Open();
        // No Change: the current item (the first after a read) counts though
        // it is not selected.
        QCOMPARE(window.FileListBox->ItemIndex(), 0);
        QCOMPARE(window.FileListBox->SelCount(), 0);
        QCOMPARE(shown(window), local(2010, 1, 2, 3, 4, 6));
        window.GrpSetTo->SetItemIndex(smHighest);
        QCOMPARE(shown(window), local(2010, 1, 2, 3, 4, 6));
    }

    // The file goes away without the list being read again, so its name is still the current item
    // when No Change asks for its time. The lookup fails, and the test pins down what is left as
    // it was.
    void deletedCurrentFileKeepsThePickers()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        // Specified comes first because it enables the pickers. No Change would disable them,
        // which makes it visible later whether the control states were reached.
        window.GrpSetTo->SetItemIndex(smSpecified);
        const QDateTime before = shown(window);
        QVERIFY(QFile::remove(fixture.Path(QStringLiteral("a.txt"))));
        window.GrpSetTo->SetItemIndex(smNoChange);
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Stampkin: Invalid argument to date encode.") });
        QCOMPARE(shown(window), before);
        // The error ended the mode click before the control states: the
        // pickers are still enabled as for Specified.
        QVERIFY(window.DatePicker->isEnabled());
    }

    // The same modes run with and without files, because the Change button depends on both the
    // mode and the list while the pickers and the timer depend on the mode alone.
    void controlStates_data()
    {
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("empty list") << false;
        QTest::newRow("filled list") << true;
    }
    void controlStates()
    {
        QFETCH(bool, withFiles);
        WindowFixture fixture;
        if (withFiles)
            fixture.MakeThree();
        TDateTime now = At(2024, 2, 3, 4, 5, 6);
        // The clock is replaced before the window opens, so every time the window asks for is the
        // fixed one and can be compared exactly.
        SetClock([&now] { return now; });
        TMainWindow& window = fixture.Open();
        // The change field holds the state expected with files in the list; the loop combines it
        // with withFiles, as an empty list keeps the button off in any mode.
        struct Row {
            TSetMode mode;
            bool change, pickers, timer;
        };
        // No Change stands last because the row before it is Now: the step between them also shows
        // that leaving Now turns the timer off again.
        const Row rows[] = { { smSpecified, true, true, false }, { smLowest, true, false, false },
            { smHighest, true, false, false }, { smNow, true, false, true },
            { smNoChange, false, false, false } };
        for (const Row& row : rows) {
            window.GrpSetTo->SetItemIndex(row.mode);
            QCOMPARE(window.BtnChange->isEnabled(), row.change && withFiles);
            QCOMPARE(window.DatePicker->isEnabled(), row.pickers);
            QCOMPARE(window.TimePicker->isEnabled(), row.pickers);
            QCOMPARE(window.Timer->Enabled(), row.timer);
            // With no file to take a time from, the suggestion falls back to the clock, even in
            // Lowest, Highest and No Change. Specified is left out of this check.
            if (!withFiles && row.mode != smSpecified)
                QCOMPARE(shown(window), local(2024, 2, 3, 4, 5, 6));
        }
    }

    void nowFollowsTheClock()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TDateTime now = At(2024, 2, 3, 23, 59, 58);
        // The lambda captures the variable by reference, so assigning to now below moves the clock
        // the window sees.
        SetClock([&now] { return now; });
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smNow);
        QCOMPARE(shown(window), local(2024, 2, 3, 23, 59, 58));
        now = At(2024, 2, 3, 23, 59, 59);
        // The new time arrives only with a timer tick, so the check keeps the event loop running
        // and retries for up to three seconds instead of comparing at once.
        QTRY_COMPARE_WITH_TIMEOUT(window.TimePicker->time(), QTime(23, 59, 59), 3000);
        QCOMPARE(window.DatePicker->date(), QDate(2024, 2, 3));
        // Crossing midnight shows that a tick brings the date picker along and not just the time
        // of day.
        now = At(2024, 2, 4, 0, 0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.DatePicker->date(), QDate(2024, 2, 4), 3000);

        // The ticks go on behind the question; the time written is the one
        // of the last tick before OK.
        Enqueue([&](QDialog& dialog) {
            now = At(2024, 2, 4, 0, 0, 11);
            QTRY_COMPARE_WITH_TIMEOUT(window.TimePicker->time(), QTime(0, 0, 11), 3000);
            ClickButton(QStringLiteral("OK"))(dialog);
        });
        window.MnuFileChangeClick();
        // The question's text is fixed when it opens, so it still names 0:00:01 although the clock
        // has moved on to 0:00:11 behind it.
        QVERIFY(ShownMessages().first().contains(QStringLiteral("0:00:01")));
        // The last tick before OK showed 0:00:11. File times are written on even seconds, rounded
        // down, so the file ends up with 0:00:10.
        QCOMPARE(
            ModificationTime(fixture.Path(QStringLiteral("b.txt"))), local(2024, 2, 4, 0, 0, 10));
        // A finished change puts the mode back to No Change, and with it the timer stops.
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QVERIFY(!window.Timer->Enabled());
    }

    // A clock that runs past the date picker's last day while in Now: the
    // ticks follow the time of day and keep the last day, without stacking a
    // message box at every tick.
    void nowRunsPastThePickersRange()
    {
        WindowFixture fixture;
        // Starting two seconds before midnight lets Now begin on a day the picker accepts, so the
        // switch itself raises no error.
        TDateTime now = At(2099, 12, 31, 23, 59, 58);
        SetClock([&now] { return now; });
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smNow);
        QVERIFY(window.Timer->Enabled());
        now = At(2100, 1, 1, 0, 0, 3);
        QTRY_COMPARE_WITH_TIMEOUT(window.TimePicker->time(), QTime(0, 0, 3), 3000);
        // A second step past the limit shows that the first refused day did not stop the ticks.
        // The message list checked below would hold an entry if a tick had reported it.
        now = At(2100, 1, 1, 0, 0, 5);
        QTRY_COMPARE_WITH_TIMEOUT(window.TimePicker->time(), QTime(0, 0, 5), 3000);
        QCOMPARE(window.DatePicker->date(), QDate(2099, 12, 31));
        QVERIFY(ShownMessages().isEmpty());
    }

    // The wording depends on the count selected: none stands for the whole list, one takes the
    // singular and two take the plural.
    void changeWords_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("words");
        QTest::newRow("none") << QList<int> {} << "all files";
        QTest::newRow("one") << QList<int> { 1 } << "selected file";
        QTest::newRow("two") << QList<int> { 0, 2 } << "selected files";
    }
    void changeWords()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, words);
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        for (int index : selected)
            window.FileListBox->SetSelected(index, true);
        window.GrpSetTo->SetItemIndex(smSpecified);
        // Each picker is given a value whose other half is misleading, 23:00 for the date picker
        // and the year 1990 for the time picker. The target must combine the day of the first with
        // the time of the second: 2000-02-14 8:30:01.
        window.DatePicker->SetDateTime(At(2000, 2, 14, 23, 0, 0));
        window.TimePicker->SetDateTime(At(1990, 1, 1, 8, 30, 1));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        QCOMPARE(ShownMessages().size(), 1);
        // The text uses carriage returns as line breaks. The "Written as" line is expected because
        // the typed second, 1, is odd and will be stored as 0, so the question names both times.
        QCOMPARE(ShownMessages().first(),
            QStringLiteral("Confirm: Change date/time for ") + words + QStringLiteral("\rto: ")
                + DateToText(At(2000, 2, 14)) + QLatin1Char(' ')
                + TimeToText(At(2000, 1, 1, 8, 30, 1)) + QStringLiteral("\rWritten as ")
                + TimeToText(At(2000, 1, 1, 8, 30, 0))
                + QStringLiteral(" (file times are kept to two seconds)."));
        const QStringList names = { "a.txt", "b.txt", "c.txt" };
        const QDateTime original[]
            = { local(2001, 5, 1, 10), local(1999, 3, 2, 11), local(2003, 7, 4, 12) };
        for (int i = 0; i < 3; ++i) {
            // An empty selection means the whole list. Otherwise the files outside the selection
            // must keep the times they were made with, which is what the original array is for.
            const bool considered = selected.isEmpty() || selected.contains(i);
            // The odd second is written as the even one below it.
            QCOMPARE(ModificationTime(fixture.Path(names[i])),
                considered ? local(2000, 2, 14, 8, 30, 0) : original[i]);
        }
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QVERIFY(!window.BtnChange->isEnabled());
    }

    // The question's details: each considered file in list order with its
    // time now and the new one, those already at the target marked.
    void questionDetails()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        // This file already holds the target time, so it can take the "(no change)" form. The
        // third file stays unselected below and must not appear in the details.
        fixture.MakeFile(QStringLiteral("d.txt"), local(2000, 2, 14, 8, 30, 0));
        TMainWindow& window = fixture.Open();
        for (int index : { 0, 1, 3 })
            window.FileListBox->SetSelected(index, true);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2000, 2, 14));
        window.TimePicker->SetDateTime(At(2000, 2, 14, 8, 30, 0));
        QString details;
        // The details are read inside the handler because the box exists only while it is open. If
        // the dialog were not a QMessageBox, details would stay empty and the comparison below
        // would fail.
        Enqueue([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                details = Details(*box);
            dialog.close();
        });
        window.MnuFileChangeClick();
        QCOMPARE(ShownMessages().size(), 1);
        // The typed second is even here, so the text ends with the target and has no "Written as"
        // line.
        QCOMPARE(ShownMessages().first(),
            QStringLiteral("Confirm: Change date/time for selected files\rto: ")
                + DateToText(At(2000, 2, 14)) + QLatin1Char(' ')
                + TimeToText(At(2000, 2, 14, 8, 30, 0)));
        const auto text = [](int y, int m, int d, int h) {
            return DateToText(At(y, m, d)) + QLatin1Char(' ') + TimeToText(At(y, m, d, h));
        };
        const QString target = DateToText(At(2000, 2, 14)) + QLatin1Char(' ')
            + TimeToText(At(2000, 2, 14, 8, 30, 0));
        // The unselected c.txt is skipped and the list order is kept. A file already at the target
        // shows a single time followed by "(no change)" in place of an arrow.
        QCOMPARE(details.split(QLatin1Char('\n')),
            (QStringList {
                QStringLiteral("a.txt: ") + text(2001, 5, 1, 10) + QStringLiteral(" -> ") + target,
                QStringLiteral("b.txt: ") + text(1999, 3, 2, 11) + QStringLiteral(" -> ") + target,
                QStringLiteral("d.txt: ") + target + QStringLiteral(" (no change)") }));
        // Closing the box answers Cancel, details or not.
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("a.txt"))), local(2001, 5, 1, 10));
    }

    // What the question and its details say is what the walk does: a file's
    // time as it holds it, the fraction of its second included, and "(no
    // change)" exactly for the file whose time the walk keeps. Written is
    // 08:30:00 in every mode; mode Now writes the tick before OK.
    void detailsSayWhatIsWritten_data()
    {
        // Only the typed time can have an odd second that differs from what is written. Lowest
        // suggests the second file's 8:30:00, which is already even, and Now names no fixed time,
        // so neither adds the "Written as" line.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("writtenLine");
        QTest::newRow("typed odd second") << int(smSpecified) << true;
        QTest::newRow("Lowest") << int(smLowest) << false;
        QTest::newRow("Now") << int(smNow) << false;
    }
    void detailsSayWhatIsWritten()
    {
        QFETCH(int, mode);
        QFETCH(bool, writtenLine);
        const time_t written = 950'517'000; // 2000-02-14 08:30:00 UTC
        WindowFixture fixture;
        const QStringList names { QStringLiteral("a.txt"), QStringLiteral("b.txt"),
            QStringLiteral("c.txt") };
        // The three cases are 1.9 seconds past the target, exactly on it, and half a second past
        // it. The last one shows the same second as the target, so only its fraction tells that
        // the write changes it.
        const struct timespec held[]
            = { { written + 1, 900'000'000 }, { written, 0 }, { written, 500'000'000 } };
        for (int i = 0; i < 3; ++i) {
            // The creation time is a placeholder: SetFileTime then sets the real one, including
            // nanoseconds, before the window opens and reads the folder.
            fixture.MakeFile(names[i], QDateTime::fromSecsSinceEpoch(0));
            QVERIFY(SetFileTime(QFile::encodeName(fixture.Path(names[i])), held[i]));
        }
        // The clock stands 1.25 seconds past the target. Dropping the fraction and rounding the
        // odd second down gives exactly 8:30:00, so Now writes the same time as the other modes.
        SetInstantClock([written] { return timespec { written + 1, 250'000'000 }; });
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(TSetMode(mode));
        // Lowest and Now fill the pickers themselves; only Specified needs a typed time, and its
        // odd second 1 becomes 0 when written.
        if (mode == smSpecified) {
            window.DatePicker->SetDateTime(At(2000, 2, 14));
            window.TimePicker->SetDateTime(At(2000, 2, 14, 8, 30, 1));
        }
        QString details;
        Enqueue([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                details = Details(*box);
            ClickButton(QStringLiteral("OK"))(dialog);
        });
        window.MnuFileChangeClick();
        // The clock is put back before the checks that follow, because a failed QCOMPARE returns
        // from the test at once and would skip a reset placed after it.
        ResetClock();
        QCOMPARE(ShownMessages().size(), 1);
        const QString day = DateToText(At(2000, 2, 14)) + QLatin1Char(' ');
        const QString evenSecond = TimeToText(At(2000, 2, 14, 8, 30, 0));
        QCOMPARE(ShownMessages().first().endsWith(QStringLiteral("\rWritten as ") + evenSecond
                     + QStringLiteral(" (file times are kept to two seconds).")),
            writtenLine);
        // In Now the time to be written is not known until OK is pressed, so the details use words
        // for it.
        const QString target
            = mode == smNow ? QStringLiteral("the time when OK is pressed") : day + evenSecond;
        const QString b = QStringLiteral("b.txt: ") + day + evenSecond;
        // A fraction is shown as one digit after the second: .9 for the first file and .5 for the
        // third. In Now even the second file gets an arrow, since nothing can be said yet about
        // whether its time will stay.
        QCOMPARE(details.split(QLatin1Char('\n')),
            (QStringList { QStringLiteral("a.txt: ") + day + TimeToText(At(2000, 2, 14, 8, 30, 1))
                    + QStringLiteral(".9 -> ") + target,
                mode == smNow ? b + QStringLiteral(" -> ") + target
                              : b + QStringLiteral(" (no change)"),
                QStringLiteral("c.txt: ") + day + evenSecond + QStringLiteral(".5 -> ")
                    + target }));
        // Whatever the mode, the three files must end on the whole second with no nanoseconds left
        // over, including the one that already held that time.
        for (const QString& name : names) {
            const struct timespec now = FileTimeOf(QFile::encodeName(fixture.Path(name)));
            QCOMPARE(now.tv_sec, written);
            QCOMPARE(now.tv_nsec, 0L);
        }
    }

    void questionDetailsStopAtTheirLimit()
    {
        WindowFixture fixture;
        // Three files more than the limit make the closing line's number a known one that differs
        // from the limit.
        const int count = TMainWindow::DetailLines + 3;
        // The number is padded with zeros to five digits so that sorting by name gives the same
        // order as counting; without it f10 would come before f2.
        for (int i = 0; i < count; ++i)
            fixture.MakeFile(QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0')),
                local(2001, 5, 1, 10));
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.FileListBox->Count(), count);
        window.GrpSetTo->SetItemIndex(smSpecified);
        QStringList lines;
        Enqueue([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                lines = Details(*box).split(QLatin1Char('\n'));
            // Closing the box declines the change, so none of the many files is written.
            dialog.close();
        });
        window.MnuFileChangeClick();
        // One line for each file up to the limit, then a single line for the rest. The last file
        // named is f00999, the thousandth when counting from zero, which ties this check to a
        // limit of 1000.
        QCOMPARE(lines.size(), TMainWindow::DetailLines + 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("f00000.txt: ")));
        QVERIFY(lines.at(TMainWindow::DetailLines - 1).startsWith(QStringLiteral("f00999.txt: ")));
        QCOMPARE(lines.last(), QStringLiteral("and 3 more files"));
    }

    // The number is an index into the array of answers in the test, so the rows and that array
    // must keep the same order.
    void declinedQuestionTouchesNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("closed") << 2;
    }
    void declinedQuestionTouchesNothing()
    {
        QFETCH(int, way);
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        // In Now the pickers show the clock, so finding the first file's time in them afterwards
        // proves that declining returned the mode to No Change and restored that mode's
        // suggestion.
        window.GrpSetTo->SetItemIndex(smNow);
        const Answer ways[]
            = { ClickButton(QStringLiteral("Cancel")), PressKey(Qt::Key_Escape), CloseWindow() };
        Enqueue(ways[way]);
        window.MnuFileChangeClick();
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("a.txt"))), local(2001, 5, 1, 10));
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QCOMPARE(shown(window), local(2001, 5, 1, 10));
    }

    // Two cases in which the command returns without asking: a mode that changes nothing, and a
    // mode that would change something but has no files.
    void nothingToDo()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        window.MnuFileChangeClick(); // No Change
        QVERIFY(ShownMessages().isEmpty());
        window.FileMask->setText(QStringLiteral("*.none"));
        // Setting the text does not filter the list by itself, so the mask is applied by a direct
        // call.
        window.ApplyFileMask();
        window.GrpSetTo->SetItemIndex(smLowest);
        window.MnuFileChangeClick(); // empty list
        QVERIFY(ShownMessages().isEmpty());
        // With no question asked the mode stays where it was, unlike after an answered question,
        // which resets it to No Change.
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smLowest));
    }

    // OK and Escape skip the failed file and go on, while Abort and closing the box end the walk.
    // "Escape" and "close" are markers the test turns into a key press and a window close; the
    // other strings are button texts, with the ampersand of the shortcut included.
    void failedFileIsReported_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("thirdChanged");
        QTest::newRow("OK goes on") << "OK" << true;
        QTest::newRow("Escape goes on") << "Escape" << true;
        QTest::newRow("Abort stops") << "&Abort" << false;
        QTest::newRow("closing stops") << "close" << false;
    }
    void failedFileIsReported()
    {
        QFETCH(QString, answer);
        QFETCH(bool, thirdChanged);
        WindowFixture fixture;
        fixture.MakeThree();
        // The second of three files loses its write permission, so there is one file before the
        // failure and one after it to show whether the walk went on.
        QCOMPARE(
            ::chmod(QFile::encodeName(fixture.Path(QStringLiteral("b.txt"))).constData(), 0444), 0);
        TMainWindow& window = fixture.Open();
        window.FileListBox->SetAllSelected(true);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 9, 10));
        // Answers are used in the order they are queued: this one is for the question, the next
        // for the error box.
        Enqueue(ClickButton(QStringLiteral("OK")));
        const Answer way = answer == "Escape" ? PressKey(Qt::Key_Escape)
            : answer == "close"               ? CloseWindow()
                                              : ClickButton(answer);
        // The walk's busy cursor is taken back before the error box.
        bool busyBehindTheBox = true;
        // The flag starts as true, so the check at the end fails if this handler never runs as
        // well as if the busy cursor is still set behind the box.
        Enqueue([&](QDialog& dialog) {
            busyBehindTheBox = QGuiApplication::overrideCursor() != nullptr;
            way(dialog);
        });
        window.MnuFileChangeClick();
        QCOMPARE(ShownMessages().size(), 2);
        QCOMPARE(ShownMessages().at(1),
            QStringLiteral("Error: Unable to change date/time for\rfile b.txt\r"
                           "The file is marked read-only."));
        const QDateTime target = local(2005, 6, 7, 8, 9, 10);
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("a.txt"))), target);
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("b.txt"))), local(1999, 3, 2, 11));
        // The third file tells the two kinds of answer apart. The first is changed in either case,
        // so stopping does not undo what was already written.
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("c.txt"))),
            thirdChanged ? target : local(2003, 7, 4, 12));
        // The mode goes back to No Change even when the walk was aborted.
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QVERIFY(!busyBehindTheBox);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A read-only volume is told apart from a file without write bits,
    // which the checked open reports alike.
    void readOnlyVolumeIsNamed()
    {
        WindowFixture fixture;
        const QByteArray folder = QFile::encodeName(fixture.Folder());
        // The order matters. The process first gets a mount namespace of its own, then mount
        // propagation is made private so that nothing spreads outside, and only then is a tmpfs
        // put over the fixture's folder. The first step that fails skips the test. The new
        // namespace lasts for the rest of the process.
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("needs root and a mount namespace of its own for a read-only tmpfs");
        // The file is made after the mount, so that it lies on the tmpfs, and before the remount
        // below, after which nothing can be created there.
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 1, 10));
        QCOMPARE(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smSpecified);
        // Two OK answers are needed: one for the question and one for the error box that follows.
        Enqueue(ClickButton(QStringLiteral("OK")));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        // The window goes before its folder is unmounted, and both happen before the checks, so a
        // failed check cannot leave the mount behind. From here on only the recorded messages are
        // read.
        fixture.window.reset();
        ::umount2(folder.constData(), MNT_DETACH);
        QCOMPARE(ShownMessages().size(), 2);
        QCOMPARE(ShownMessages().at(1),
            QStringLiteral("Error: Unable to change date/time for\rfile a.txt\r"
                           "The volume is read-only."));
    }

    void changeKeepsContentsAndAccessTime()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 1, 10), "contents");
        // The first entry sets the access time to a known day. UTIME_OMIT counts in the nanosecond
        // field of the second entry and leaves the modification time alone.
        struct timespec times[2]
            = { { local(2002, 1, 1).toSecsSinceEpoch(), 0 }, { UTIME_OMIT, UTIME_OMIT } };
        QCOMPARE(
            ::utimensat(AT_FDCWD, QFile::encodeName(fixture.Path("a.txt")).constData(), times, 0),
            0);
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smNow);
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        struct stat info { };
        // The access time is looked up before the file is read back below, because reading may
        // itself update it.
        QCOMPARE(::stat(QFile::encodeName(fixture.Path("a.txt")).constData(), &info), 0);
        QCOMPARE(qint64(info.st_atim.tv_sec), local(2002, 1, 1).toSecsSinceEpoch());
        QFile file(fixture.Path("a.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("contents"));
    }

    void dateBeyondThePickersRange()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 1, 10));
        fixture.MakeFile(QStringLiteral("z.txt"), local(2107, 6, 1, 13, 14, 16));
        TMainWindow& window = fixture.Open();
        // The day is kept for comparison because the refused date must leave the picker on it.
        const QDate dayBefore = window.DatePicker->date();
        window.GrpSetTo->SetItemIndex(smHighest);
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY2(ShownMessages().first().startsWith(
                     QStringLiteral("Stampkin: Date exceeds maximum of ")),
            qPrintable(ShownMessages().first()));
        QVERIFY(ShownMessages().first().contains(QStringLiteral("2100")));
        // The time of day is taken over although the day is refused, so the pickers end up with
        // the new file's time next to the old day.
        QCOMPARE(window.TimePicker->time(), QTime(13, 14, 16));
        QCOMPARE(window.DatePicker->date(), dayBefore);
    }

    void maskCommands()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        fixture.MakeFile(QStringLiteral("d.log"), local(2004, 1, 1));
        TMainWindow& window = fixture.Open();
        // The log file is the fourth entry and the one that tells the masks below apart: three
        // names for *.txt, one for *.log, four for *.*.
        QCOMPARE(window.FileListBox->Count(), 4);
        window.activateWindow();

        // An empty mask becomes "*.*" again.
        window.FileMask->setFocus();
        window.FileMask->clear();
        QTest::keyClick(window.FileMask, Qt::Key_Return);
        QCOMPARE(window.FileMask->text(), QStringLiteral("*.*"));
        QCOMPARE(window.FileListBox->Count(), 4);

        // The same mask keeps the list and its selection ...
        window.FileListBox->SetSelected(1, true);
        QTest::keyClick(window.FileMask, Qt::Key_Return);
        // The selection is the evidence: reading the names again would clear it, as the next step
        // shows.
        QCOMPARE(window.FileListBox->SelCount(), 1);
        // ... a mask differing only in letter case reads the names again.
        window.FileMask->setText(QStringLiteral("*.TXT"));
        QTest::keyClick(window.FileMask, Qt::Key_Return);
        // An upper-case mask still finds the lower-case names, so matching ignores case although
        // the comparison with the previous mask does not.
        QCOMPARE(window.FileListBox->Count(), 3);
        window.FileListBox->SetSelected(0, true);
        window.FileMask->setText(QStringLiteral("*.txt"));
        QTest::keyClick(window.FileMask, Qt::Key_Return);
        // Both masks match the same three files, so the count could not show a new read; the lost
        // selection does.
        QCOMPARE(window.FileListBox->SelCount(), 0);

        // Typing alone changes nothing.
        window.FileMask->setText(QStringLiteral("*.log"));
        QCOMPARE(window.FileListBox->Count(), 3);

        // Enter with the Change button enabled runs Change on the list shown
        // before the new mask; the release then applies the mask.
        window.GrpSetTo->SetItemIndex(smNow);
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        // Press and release are sent separately so that the state between them can be checked.
        // Until now the mode was No Change and the button was off, which is why Enter applied the
        // masks above without a question.
        QTest::keyPress(window.FileMask, Qt::Key_Return);
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(window.FileListBox->Count(), 3);
        QTest::keyRelease(window.FileMask, Qt::Key_Return);
        QCOMPARE(window.FileListBox->Count(), 1);

        // Leaving the field applies the mask.
        QApplication::setActiveWindow(&window);
        window.FileMask->setFocus();
        window.FileMask->setText(QStringLiteral("*.*"));
        // The focus moves to the list with no key pressed, so losing the focus is what applies the
        // mask here.
        window.FileListBox->setFocus();
        QCOMPARE(window.FileListBox->Count(), 4);
    }

    void refreshAndMenuEnabling()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        // The mode is set while the list is empty, which leaves the Change button off for the
        // steps that follow.
        window.GrpSetTo->SetItemIndex(smLowest);
        QVERIFY(!window.BtnChange->isEnabled());
        fixture.MakeFile(QStringLiteral("new.txt"), local(2011, 11, 11, 11, 11, 12));
        window.MnuFileRefreshClick();
        QCOMPARE(window.FileListBox->Count(), 1);
        // The refresh reads the new file and updates the suggestion for the mode already chosen.
        QCOMPARE(shown(window), local(2011, 11, 11, 11, 11, 12));
        // Refresh does not bring the Change button up to date.
        QVERIFY(!window.BtnChange->isEnabled());
        window.MnuFileClick();
        // A file is listed and the mode is Lowest, yet the menu item is off: it follows the state
        // of the button, not the contents of the list.
        QVERIFY(!window.MnuFileChange->isEnabled());
        // Choosing another mode updates the button, and both menus pick up the new state when they
        // are opened.
        window.GrpSetTo->SetItemIndex(smHighest);
        window.MnuFileClick();
        window.PopFilesPopup();
        QVERIFY(window.MnuFileChange->isEnabled());
        QVERIFY(window.PopFilesChange->isEnabled());
    }

    void selectAllKeepsTheSuggestion()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        window.FileListBox->SetSelected(0, true);
        window.GrpSetTo->SetItemIndex(smLowest);
        QCOMPARE(shown(window), local(2001, 5, 1, 10));
        // With three files selected the lowest time would be the second file's, in 1999. The
        // pickers must stay on 2001, since this command selects without working out a new
        // suggestion.
        window.MnuFileSelectAllClick();
        QCOMPARE(window.FileListBox->SelCount(), 3);
        QCOMPARE(shown(window), local(2001, 5, 1, 10));
        QCOMPARE(QApplication::focusWidget(), window.FileListBox);
    }

    // An error in the file list's change notification ends the event that
    // raised it, and is shown once: a mask applied with Enter, and the Enter
    // that dismisses the box (its release lands in the mask field) does not
    // apply the mask again.
    void errorInNotificationEndsTheMask()
    {
        WindowFixture fixture;
        // Only a valid file exists when the window opens, so the error cannot come up before the
        // mask is applied.
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 1, 10));
        TMainWindow& window = fixture.Open();
        // Listed first, with a date no file date can hold.
        fixture.MakeFile(QStringLiteral("0old.txt"), local(1975, 1, 1));
        Clear();
        Enqueue(PressKey(Qt::Key_Return));
        // This mask differs from the *.* in force, so Enter reads the names again. The digit sorts
        // before the letter, which makes the 1975 file the current item whose time is then asked
        // for.
        window.FileMask->setText(QStringLiteral("*"));
        QTest::keyClick(window.FileMask, Qt::Key_Return);
        // Both names are listed, so the list was already filled when the notification raised its
        // error.
        QCOMPARE(window.FileListBox->Count(), 2);
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Stampkin: Invalid argument to date encode.") });
        // This stands for the release of the Enter that closed the box. It must neither apply the
        // mask nor bring up the same message a second time.
        QTest::keyRelease(window.FileMask, Qt::Key_Return);
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(UnansweredCount(), 0);
    }

    // The same error in a folder change ends it before the label and the
    // control states.
    void errorInNotificationEndsTheFolderChange()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 1, 10));
        QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("sub")));
        fixture.MakeFile(QStringLiteral("sub/0old.txt"), local(1975, 1, 1));
        TMainWindow& window = fixture.Open();
        const QString label = window.DirLabel->text();
        Clear();
        // The folder is changed by a direct call from the test and not from an event, so
        // RunGuarded supplies the place where the error is caught and shown as the message checked
        // below.
        RunGuarded(
            [&] { window.DirectoryListBox->SetDirectory(QFile::encodeName(fixture.Path("sub"))); });
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Stampkin: Invalid argument to date encode.") });
        QCOMPARE(window.FileListBox->Count(), 1);
        // The label still names the old folder because it would be updated only after the
        // notification that failed.
        QCOMPARE(window.DirLabel->text(), label);
    }

    // A failed switch back from Now leaves the timer on; its next tick stops
    // it and shows nothing.
    void timerTickOutsideNowStopsIt()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 1, 10));
        TMainWindow& window = fixture.Open();
        SetClock([] { return At(2020, 6, 1, 12); });
        window.GrpSetTo->SetItemIndex(smNow);
        QVERIFY(window.Timer->Enabled());
        // A refresh of the control states in Now leaves the period running.
        const int periods = window.Timer->PeriodStarts();
        window.MnuOptCalendarClick();
        window.MnuOptCalendarClick();
        // The count of started periods is compared because a restarted timer would also be
        // enabled; restarting it at each refresh would push the next tick back.
        QCOMPARE(window.Timer->PeriodStarts(), periods);
        // Without its file the current item has no time to show, so the switch to No Change fails
        // before it reaches the step that stops the timer.
        QVERIFY(QFile::remove(fixture.Path(QStringLiteral("a.txt"))));
        Clear();
        window.GrpSetTo->SetItemIndex(smNoChange);
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(window.Timer->Enabled());
        // The signal is sent by hand, which gives exactly one tick without waiting for the real
        // period.
        Q_EMIT window.Timer->Timer();
        QVERIFY(!window.Timer->Enabled());
        // The count is still one, from the failed switch: the tick added no message of its own.
        QCOMPARE(ShownMessages().size(), 1);
    }
};

// Supplies the main function, which creates the application object and runs the class. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
