// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands against the files themselves: which instant a Change
// writes around a daylight-saving change, and a shown folder that was
// replaced or whose volume went away.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>

#include <QAction>
#include <QDir>

#include "filetime/clock.h"
#include "filetime/filetime.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"
#include "filetimetesting.h"

using namespace ModalTestHooks;

namespace {
// 2021-10-31 in Berlin: 02:30 CEST is 00:30 UTC, 02:30 CET is 01:30 UTC.
constexpr qint64 FirstHalfPastTwo = 1635640200;
// Exactly 3600 seconds after the first: both instants read 02:30 on a Berlin clock, and only the
// offset tells them apart.
constexpr qint64 SecondHalfPastTwo = 1635643800;

// Reads whole seconds only, so a fraction in the modification time goes unseen. A failed stat
// gives -1, which matches none of the times expected here, so a missing file fails the comparison.
qint64 secondsOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

// Sets access and modification time to the same second with zero nanoseconds. QCOMPARE returns
// from this helper only: a failure marks the test as failed, but the caller carries on.
void setSeconds(const QString& path, qint64 seconds)
{
    const timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void makeFile(WindowFixture& fixture, const QString& name, qint64 seconds)
{
    fixture.MakeFile(name, QDateTime::fromSecsSinceEpoch(seconds));
    setSeconds(fixture.Path(name), seconds);
}

// The expected text goes through the program's own DateToText and TimeToText, so it follows their
// format. A non-empty extra brings its own leading \r.
QString question(const QString& extra = {})
{
    return QStringLiteral("Confirm: Change date/time for all files\rto: ")
        + DateToText(At(2021, 10, 31)) + QLatin1Char(' ') + TimeToText(At(2021, 10, 31, 2, 30))
        + extra;
}
} // namespace

class TestFileSide : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Now and a file's date are instants; only a typed local time needs the
    // overlap rule, and then the question says so.
    void knownInstantsInTheRepeatedHour_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<QString>("extra");
        QTest::newRow("Now") << "now" << SecondHalfPastTwo << QString();
        QTest::newRow("Highest") << "highest" << SecondHalfPastTwo << QString();
        // A typed 02:30 fits both instants, and the earlier one is expected: 1635640200, not
        // 1635643800.
        QTest::newRow("typed") << "typed" << FirstHalfPastTwo
                               << "\rThis time occurs twice; the first is used.";
        // Guards against the instant that Now supplied surviving once the same clock reading has
        // been typed by hand.
        QTest::newRow("typed after Now") << "now then typed" << FirstHalfPastTwo
                                         << "\rThis time occurs twice; the first is used.";
    }
    void knownInstantsInTheRepeatedHour()
    {
        QFETCH(QString, source);
        QFETCH(qint64, written);
        QFETCH(QString, extra);
        // Declared before the fixture, so it is destroyed after it and the zone stays in force for
        // the fixture's whole life.
        const TimeZoneScope zone("Europe/Berlin");
        WindowFixture fixture;
        makeFile(fixture, QStringLiteral("a.txt"), 1000000000);
        fixture.MakeFile(QStringLiteral("b.txt"), QDateTime());
        setSeconds(fixture.Path(QStringLiteral("a.txt")), 1000000000);
        // b.txt starts at 1635643801, the later of the two files and so the one Highest goes by.
        // No row expects that value, so a b.txt left untouched fails the last comparison.
        setSeconds(fixture.Path(QStringLiteral("b.txt")), SecondHalfPastTwo + 1);
        // Now must land on the second 02:30, so the clock is fixed before the window opens and
        // before Now is chosen.
        SetInstantClock([] { return timespec { time_t(SecondHalfPastTwo), 250000000 }; });
        TMainWindow& window = fixture.Open();
        if (source == u"highest") {
            window.GrpSetTo->SetItemIndex(smHighest);
        } else if (source == u"now") {
            window.GrpSetTo->SetItemIndex(smNow);
        } else {
            // Typed over a file's date, or over Now's value and back to it.
            if (source == u"now then typed")
                window.GrpSetTo->SetItemIndex(smNow);
            window.GrpSetTo->SetItemIndex(smSpecified);
            // Moving to 04:00 first makes the final 02:30 a real change even when the picker
            // already shows 02:30 from Now.
            window.TimePicker->SetDateTime(At(2021, 10, 31, 4, 0));
            window.DatePicker->SetDateTime(At(2021, 10, 31));
            window.TimePicker->SetDateTime(At(2021, 10, 31, 2, 30));
        }
        // The answer has to be queued first, because the question comes up inside the command call
        // below.
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        QCOMPARE(ShownMessages(), QStringList { question(extra) });
        QCOMPARE(secondsOf(fixture.Path(QStringLiteral("a.txt"))), written);
        QCOMPARE(secondsOf(fixture.Path(QStringLiteral("b.txt"))), written);
    }

    // On 2021-03-28 Berlin clocks jump from 02:00 to 03:00, so 02:30 never occurs. Read with the
    // winter offset it is 01:30 UTC, which the clock shows as 03:30 CEST; the question must name
    // both times.
    void typedTimeInTheGap()
    {
        const TimeZoneScope zone("Europe/Berlin");
        WindowFixture fixture;
        makeFile(fixture, QStringLiteral("a.txt"), 1000000000);
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2021, 3, 28));
        window.TimePicker->SetDateTime(At(2021, 3, 28, 2, 30));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Confirm: Change date/time for all files\rto: ")
                + DateToText(At(2021, 3, 28)) + QLatin1Char(' ')
                + TimeToText(At(2021, 3, 28, 2, 30))
                + QStringLiteral("\rThis time does not exist; ") + TimeToText(At(2021, 3, 28, 3, 30))
                + QStringLiteral(" is used.") });
        // 03:30 CEST.
        QCOMPARE(secondsOf(fixture.Path(QStringLiteral("a.txt"))), qint64(1616895000));
    }

    // The shown folder renamed and a new one made under its name: neither
    // the scan nor Change may read in one and write in the other.
    void replacedFolderEndsTheCommand()
    {
        WindowFixture fixture;
        makeFile(fixture, QStringLiteral("a.txt"), 1000000000);
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.FileListBox->Count(), 1);
        const QString moved = fixture.Folder() + QStringLiteral("-moved");
        QVERIFY(QDir().rename(fixture.Folder(), moved));
        QVERIFY(QDir().mkdir(fixture.Folder()));
        // Same name, different time: 1200000000 here against 1000000000 in the moved folder, so
        // the checks at the end can tell which of the two was written.
        makeFile(fixture, QStringLiteral("a.txt"), 1200000000);

        // Choosing Lowest is enough to start the scan; no Change is needed for the message to
        // appear.
        window.GrpSetTo->SetItemIndex(smLowest);
        QCOMPARE(ShownMessages(), QStringList { QStringLiteral("Stampkin: File not found.") });
        Clear();
        SetCloseUnanswered(true);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2010, 1, 1));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.BtnChange->click();
        // The question and then the error: the replaced folder is reported after the user has
        // confirmed.
        QCOMPARE(ShownMessages().size(), 2);
        QCOMPARE(ShownMessages().last(), QStringLiteral("Stampkin: File not found."));
        QCOMPARE(secondsOf(fixture.Path(QStringLiteral("a.txt"))), qint64(1200000000));
        QCOMPARE(secondsOf(moved + QStringLiteral("/a.txt")), qint64(1000000000));
    }

    // Nothing holds the shown volume: it can be unmounted (not lazily), and
    // the next command finds a drive that is not ready, never the folder
    // under the mount point. So does a folder below the mount point, gone
    // with its volume (a stick pulled: unmounted lazily).
    void shownVolumeCanBeUnmounted_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("below");
        QTest::newRow("Change") << "Change" << false;
        QTest::newRow("Refresh") << "Refresh" << false;
        QTest::newRow("Change below the mount point") << "Change" << true;
        QTest::newRow("Refresh below the mount point") << "Refresh" << true;
    }
    void shownVolumeCanBeUnmounted()
    {
        QFETCH(QString, command);
        QFETCH(bool, below);
        // The order matters: without root nothing is tried, and once a private namespace exists it
        // is not made again. The recursive MS_PRIVATE keeps the mounts below from spreading to the
        // rest of the system.
        if (::geteuid() != 0
            || (!m_privateMounts
                && (::unshare(CLONE_NEWNS) != 0
                    || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)))
            QSKIP("needs root and a private mount namespace to mount a tmpfs");
        m_privateMounts = true;
        WindowFixture fixture;
        const QByteArray folder = QFile::encodeName(fixture.Folder());
        // Mounted over the fixture's folder before the window opens, so the folder it shows is the
        // root of the volume.
        QCOMPARE(::mount("stick", folder.constData(), "tmpfs", 0, "size=1m"), 0);
        makeFile(fixture, QStringLiteral("a.txt"), 1000000000);
        TMainWindow& window = fixture.Open();
        if (below) {
            QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("photos")));
            makeFile(fixture, QStringLiteral("photos/b.txt"), 1000000000);
            window.DirectoryListBox->SetDirectory(folder + "/photos");
        }
        QCOMPARE(window.FileListBox->Count(), 1);
        // With flags 0 the call fails as busy if anything, such as an open descriptor or a working
        // directory, still holds the volume, so success is itself part of the test. MNT_DETACH
        // takes it out of the tree even when busy.
        QCOMPARE(::umount2(folder.constData(), below ? MNT_DETACH : 0), 0);
        // The path now names the directory beneath the mount point. A command that went on by path
        // alone would find this file and change its time.
        makeFile(fixture, QStringLiteral("under.txt"), 1000000000);
        QStringList expected;
        if (command == u"Change") {
            window.GrpSetTo->SetItemIndex(smSpecified);
            Enqueue(ClickButton(QStringLiteral("OK")));
            window.BtnChange->click();
            // Change asks before it finds the drive gone. The question's wording is not checked
            // here; value(0) gives an empty string on an empty list, so a missing question fails
            // the comparison instead of indexing out of range.
            expected.append(ShownMessages().value(0));
        } else {
            window.MnuFileRefresh->trigger();
        }
        expected.append(QStringLiteral("Error: Drive not ready"));
        QCOMPARE(ShownMessages(), expected);
        QCOMPARE(secondsOf(fixture.Path(QStringLiteral("under.txt"))), qint64(1000000000));
        // The prefix test covers both the mount point and photos below it: the list must have left
        // the lost volume altogether.
        QVERIFY(!window.FileListBox->Directory().startsWith(folder));
    }

    // A folder removed from a volume that is still there is not found: the
    // drive is ready.
    void removedFolderIsNotFound()
    {
        WindowFixture fixture;
        QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("photos")));
        TMainWindow& window = fixture.Open();
        window.DirectoryListBox->SetDirectory(
            QFile::encodeName(fixture.Path(QStringLiteral("photos"))));
        // rmdir removes only an empty folder, so photos is given no files.
        QVERIFY(QDir(fixture.Folder()).rmdir(QStringLiteral("photos")));
        window.MnuFileRefresh->trigger();
        QCOMPARE(ShownMessages(), QStringList { QStringLiteral("Stampkin: File not found.") });
    }

private:
    // Kept across data rows, which share one test object. It is never reset, since the process
    // stays in its new namespace once unshare has succeeded.
    bool m_privateMounts = false;
};

QTEST_MAIN(TestFileSide)
#include "tst_fileside.moc"
