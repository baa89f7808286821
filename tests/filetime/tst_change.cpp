// SPDX-License-Identifier: GPL-3.0-or-later
// A Change as a walk over a plan, on real files: each file's own instant
// (nanoseconds kept), what the plan leaves alone, the journal that names
// exactly the files written, a file swapped for another between the journal
// and the walk, a cancelled preparation, and the answers to a failure.

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/change.h"
#include "filetime/failurereason.h"
#include "filetime/journal.h"
#include "filetime/undo.h"
#include "journaltesting.h"

namespace {
// Every test file starts with this time, so comparing against it shows that a file was left
// untouched or was put back. The nonzero nanoseconds matter: an undo that restored only whole
// seconds would fail the comparison.
const struct timespec Former = TimeOf(1600000000, 123456789);
} // namespace

// Makes the enum known to QMetaType, through which addColumn and QFETCH carry it in
// failureAnswers.
Q_DECLARE_METATYPE(TFailureAnswer)

class TestChange : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function and each data row, so no case
    // sees another's files or journal.
    void init();
    void cleanup();

    void eachFileGetsItsOwnInstant();
    void fileSwappedBeforeTheWalkIsRefused_data();
    void fileSwappedBeforeTheWalkIsRefused();
    void cancelledPreparationTouchesNothing();
    void failureAnswers_data();
    void failureAnswers();

private:
    QByteArray path(const QByteArray& name) const { return m_folder + '/' + name; }
    // One instant for all names; a test that needs different ones edits the plan's files
    // afterwards. The order of names sets the indexes that callbacks and reports use: with a, b,
    // c, index 1 is b. Call it only after init has opened the folder.
    TChangePlan plan(const QList<QByteArray>& names, const struct timespec& time) const
    {
        return SameInstantPlan(m_folder, m_folderFd, names, time);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_folder;
    QByteArray m_journalFolder;
    int m_folderFd = -1;
};

void TestChange::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = QFile::encodeName(m_dir->path()) + "/files";
    // Beside the files folder, so journal files never mix with the files under test. It is not
    // created here: the first Change has to make it.
    m_journalFolder = QFile::encodeName(m_dir->path()) + "/state";
    QCOMPARE(::mkdir(m_folder.constData(), 0755), 0);
    for (const char* name : { "a", "b", "c" })
        QVERIFY(MakeFileWithTime(path(name), Former));
    m_folderFd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(m_folderFd >= 0);
}

void TestChange::cleanup()
{
    ::close(m_folderFd);
    // Destroying the QTemporaryDir deletes the files, the journal and whatever a test put beside
    // them.
    m_dir.reset();
}

void TestChange::eachFileGetsItsOwnInstant()
{
    // Zero only fills the plan: a and c get their own times below, and b must never be written. A
    // file that ended at 1970 would show that its own setting was ignored.
    TChangePlan planned = plan({ "a", "b", "c" }, TimeOf(time_t(0)));
    // The largest nanosecond value: any rounding up would carry into second 1700000001.
    planned.files[0].time = TimeOf(1700000000, 999999999);
    planned.files[1].leftAlone = causeDateNotWritable; // the planner found no date
    // Nanoseconds count forward from the negative second, so this is one nanosecond past midnight
    // UTC on 31 December 1969.
    planned.files[2].time = TimeOf(-86400, 1); // before 1970
    QList<int> asked;
    TChangeCallbacks callbacks;
    callbacks.askGoOn = [&](int index, int) {
        asked.append(index);
        return TFailureAnswer::GoOn;
    };
    const TChangeReport report = RunChange(planned, m_journalFolder, callbacks);
    QVERIFY(report.journaled);
    QCOMPARE(report.journalError, 0);
    QCOMPARE(report.changed, 2);
    QVERIFY(report.failed.isEmpty());
    // A file the plan leaves alone is no failure: it is reported in leftAlone and no question is
    // asked about it.
    QVERIFY(asked.isEmpty());
    QCOMPARE(report.leftAlone.size(), 1);
    QCOMPARE(report.leftAlone[0].index, 1);
    QCOMPARE(report.leftAlone[0].cause, causeDateNotWritable);
    QCOMPARE(FileTimeOf(path("a")), TimeOf(1700000000, 999999999));
    QCOMPARE(FileTimeOf(path("b")), Former);
    QCOMPARE(FileTimeOf(path("c")), TimeOf(-86400, 1));

    // The journal names the files written, each with what its read-back saw.
    TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    QCOMPARE(load.journal.folder, m_folder);
    QCOMPARE(load.journal.entries.size(), 2);
    // Journal indexes are not plan indexes: b has no entry, so c, at 2 in the plan, is entry 1
    // here.
    QCOMPARE(load.journal.NameOf(1), QByteArray("c"));
    QCOMPARE(load.journal.entries[1].formerTime, Former);
    QCOMPARE(load.journal.entries[1].writtenTime, TimeOf(-86400, 1));
    QCOMPARE(load.journal.entries[1].state, TJournalState::Done);
    struct stat info = {};
    QCOMPARE(::stat(path("c").constData(), &info), 0);
    // Setting a file's time moves its change time as well, so the journal must hold the value read
    // after the write, not the one from preparation.
    QCOMPARE(load.journal.entries[1].seen.change, NanosecondsOf(info.st_ctim));

    const TUndoReport undo
        = RunUndo(load.journal, PlanUndo(load.journal), WriteExactTimeChecked, {}, nullptr);
    QCOMPARE(undo.putBack, 2);
    QVERIFY(undo.finished());
    for (const char* name : { "a", "b", "c" })
        QCOMPARE(FileTimeOf(path(name)), Former);
}

void TestChange::fileSwappedBeforeTheWalkIsRefused_data()
{
    QTest::addColumn<bool>("symbolicLink");
    QTest::newRow("symbolic link") << true;
    // A hard link opens like any ordinary file, so refusing symbolic links alone would not pass
    // this row.
    QTest::newRow("hard link") << false;
}

// The last file is swapped for a link to a file outside the folder after
// the journal named it and before the walk opens it: the open follows the
// link, so only the check against the journal keeps the outside file's time.
void TestChange::fileSwappedBeforeTheWalkIsRefused()
{
    QFETCH(bool, symbolicLink);
    const QByteArray outside = QFile::encodeName(m_dir->path()) + "/outside";
    const struct timespec outsideTime = TimeOf(1234567890, 42);
    QVERIFY(MakeFileWithTime(outside, outsideTime));
    QCOMPARE(::chmod(outside.constData(), 0600), 0); // another user's file, as far as root cares

    const struct timespec written = TimeOf(1700000000, 0);
    TChangeCallbacks callbacks;
    bool swapped = false;
    callbacks.progress = [&](TWalkStage stage, int, int, int index) {
        // The swap happens once, even if progress is reported again for this index. If a system
        // call fails, false is returned and the expected causeReplaced never arrives, so the test
        // cannot pass without a real swap.
        if (stage == TWalkStage::Walking && index == 2 && !swapped) {
            swapped = true;
            const QByteArray last = path("c");
            if (::unlink(last.constData()) != 0)
                return false;
            return (symbolicLink ? ::symlink(outside.constData(), last.constData())
                                 : ::link(outside.constData(), last.constData()))
                == 0;
        }
        return true;
    };
    QList<int> causes;
    callbacks.askGoOn = [&](int, int cause) {
        causes.append(cause);
        return TFailureAnswer::GoOn;
    };
    const TChangeReport report
        = RunChange(plan({ "a", "b", "c" }, written), m_journalFolder, callbacks);
    QVERIFY(swapped);
    QCOMPARE(report.changed, 2);
    QCOMPARE(causes, QList<int> { causeReplaced });
    QCOMPARE(report.failed.size(), 1);
    QCOMPARE(report.failed[0].index, 2);
    QCOMPARE(FileTimeOf(outside), outsideTime);
    QCOMPARE(FileTimeOf(path("a")), written);

    // Undo puts back the two it wrote and does not name the third.
    TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    // Unlike a file the plan leaves alone, the refused one was already journaled, so its entry
    // stays and is marked Failed.
    QCOMPARE(load.journal.entries[2].state, TJournalState::Failed);
    const TUndoReport undo
        = RunUndo(load.journal, PlanUndo(load.journal), WriteExactTimeChecked, {}, nullptr);
    QCOMPARE(undo.putBack, 2);
    QVERIFY(undo.leftAlone.isEmpty());
    QCOMPARE(FileTimeOf(outside), outsideTime);
}

void TestChange::cancelledPreparationTouchesNothing()
{
    const struct timespec first = TimeOf(1700000000, 0);
    // Leaves a journal behind, so that the cancelled run has something it could wrongly replace.
    QVERIFY(RunChange(plan({ "a" }, first), m_journalFolder, {}).journaled);
    TChangeCallbacks callbacks;
    callbacks.progress = [](TWalkStage stage, int done, int, int) {
        // Calls with done at 0 pass and the first with done at 1 returns false, so the cancel
        // falls in the middle of preparing three files.
        return stage != TWalkStage::Preparing || done < 1;
    };
    const TChangeReport report
        = RunChange(plan({ "a", "b", "c" }, TimeOf(1800000000, 0)), m_journalFolder, callbacks);
    QVERIFY(report.cancelled);
    QCOMPARE(report.changed, 0);
    QCOMPARE(FileTimeOf(path("a")), first);
    QCOMPARE(FileTimeOf(path("b")), Former);
    const TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    QCOMPARE(load.journal.entries.size(), 1); // the previous Change's
    QDir state(QFile::decodeName(m_journalFolder));
    // Hidden files are listed too, so a half-written journal left under a dot name would raise the
    // count.
    const QStringList left = state.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    QVERIFY(left.at(0).startsWith(QStringLiteral("last-change-")));
}

void TestChange::failureAnswers_data()
{
    QTest::addColumn<TFailureAnswer>("answer");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("thirdChanged");
    // a always changes before b fails. Going on adds c (2), aborting stops there (1), and retrying
    // adds both b and c (3).
    QTest::newRow("go on") << TFailureAnswer::GoOn << 2 << true;
    QTest::newRow("abort") << TFailureAnswer::Abort << 1 << false;
    QTest::newRow("retry") << TFailureAnswer::Retry << 3 << true;
}

// b is locked by another opener; Retry finds it free the second time.
void TestChange::failureAnswers()
{
    QFETCH(TFailureAnswer, answer);
    QFETCH(int, changed);
    QFETCH(bool, thirdChanged);
    // flock locks belong to the open file description, so this one conflicts with a separate open
    // of b even within the same process.
    const int lock = ::open(path("b").constData(), O_RDONLY | O_CLOEXEC);
    QCOMPARE(::flock(lock, LOCK_EX), 0);
    const struct timespec written = TimeOf(1700000000, 0);
    QList<int> causes;
    TChangeCallbacks callbacks;
    // The lock is released whatever the answer, but only Retry comes back to b and profits from
    // it.
    callbacks.askGoOn = [&](int index, int cause) {
        // Packs index and cause into one number: b at index 1 gives 1000 plus the errno value. A
        // single element in the list also proves that the question came once.
        causes.append(index * 1000 + cause);
        ::flock(lock, LOCK_UN);
        return answer;
    };
    const TChangeReport report
        = RunChange(plan({ "a", "b", "c" }, written), m_journalFolder, callbacks);
    ::close(lock);
    QCOMPARE(causes, QList<int> { 1000 + EWOULDBLOCK });
    QCOMPARE(report.changed, changed);
    QCOMPARE(report.aborted, answer == TFailureAnswer::Abort);
    // A retry that succeeds leaves no failure behind. After Abort only b counts as failed, not c,
    // which was never reached.
    QCOMPARE(report.failed.size(), answer == TFailureAnswer::Retry ? 0 : 1);
    QCOMPARE(FileTimeOf(path("c")) == written, thirdChanged);
}

QTEST_GUILESS_MAIN(TestChange)
#include "tst_change.moc"
