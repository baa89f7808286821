// SPDX-License-Identifier: GPL-3.0-or-later
// Undo of the last Change: the decision per file, and a walk over real files
// whose exact times are read back with stat.

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/failurereason.h"
#include "filetime/journal.h"
#include "filetime/undo.h"
#include "journaltesting.h"

Q_DECLARE_METATYPE(TJournalState)
Q_DECLARE_METATYPE(TUndoDecision)

namespace {
const struct timespec Former = TimeOf(1600000000, 123456789);
const struct timespec Written = TimeOf(1700000000, 0);
const struct timespec Other = TimeOf(1700000000, 1); // one nanosecond off
} // namespace

class TestUndo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decision_data();
    void decision();
    void openedFileCheck_data();
    void openedFileCheck();
    void untouchedSinceTheChange_data();
    void untouchedSinceTheChange();

    void undoPutsBackExactTimesOfTheSameFilesOnly();
    void abortKeepsTheRestUndoable();
    void fileFoundBackIsRecordedAsPutBack();
    void fileChangedBetweenLookAndWriteIsLeftAlone();
    void fileThatCannotBeLookedAtIsAskedWithItsCause();

private:
    QByteArray path(const QByteArray& name) const { return m_folder + '/' + name; }
    // A Change over the names as the program runs one: journal, then each file.
    TJournal change(const QList<QByteArray>& names, int stopBefore = -1);

    QByteArray m_folder;
    QByteArray m_journalFolder;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUndo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = QFile::encodeName(m_dir->path()) + "/files";
    m_journalFolder = QFile::encodeName(m_dir->path()) + "/state";
    QCOMPARE(::mkdir(m_folder.constData(), 0755), 0);
}

void TestUndo::cleanup()
{
    m_dir.reset();
}

TJournal TestUndo::change(const QList<QByteArray>& names, int stopBefore)
{
    TJournal journal;
    journal.folder = m_folder;
    for (const QByteArray& name : names) {
        if (!MakeFileWithTime(path(name), Former))
            return TJournal();
        journal.Append(EntryFor(m_folder, name, Written), name);
    }
    TJournalWriter writer;
    if (writer.Begin(m_journalFolder, journal) != 0)
        return TJournal();
    for (int i = 0; i < names.size() && i != stopBefore; ++i) {
        writer.SetState(i, TJournalState::Started);
        SetFileTime(path(names[i]), Written);
        writer.SetState(i, TJournalState::Done);
        journal.entries[i].state = TJournalState::Done;
    }
    writer.Finish();
    return journal;
}

void TestUndo::decision_data()
{
    QTest::addColumn<TJournalState>("state");
    QTest::addColumn<int>("error"); // of the look
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<timespec>("now");
    QTest::addColumn<TUndoDecision>("decision");

    using S = TJournalState;
    using D = TUndoDecision;
    for (const S state : { S::Done, S::Started }) {
        const QByteArray tag = "state " + QByteArray::number(int(state));
        QTest::addRow("%s written", tag.constData()) << state << 0 << true << Written << D::PutBack;
        QTest::addRow("%s former", tag.constData())
            << state << 0 << true << Former << D::AlreadyBack;
        QTest::addRow("%s other", tag.constData())
            << state << 0 << true << Other << D::ChangedSince;
        QTest::addRow("%s replaced", tag.constData())
            << state << 0 << false << Written << D::Replaced;
        QTest::addRow("%s gone", tag.constData()) << state << ENOENT << true << Written << D::Gone;
        QTest::addRow("%s folder gone", tag.constData())
            << state << ENOTDIR << true << Written << D::Gone;
        QTest::addRow("%s unreadable", tag.constData())
            << state << EIO << true << Written << D::CannotLook;
    }
    // Never reached by the Change, unless its state byte was lost in a crash.
    QTest::newRow("pending written") << S::Pending << 0 << true << Written << D::PutBack;
    QTest::newRow("pending former") << S::Pending << 0 << true << Former << D::AlreadyBack;
    QTest::newRow("pending other") << S::Pending << 0 << true << Other << D::NotTouched;
    QTest::newRow("pending replaced") << S::Pending << 0 << false << Written << D::NotTouched;
    QTest::newRow("pending gone") << S::Pending << ENOENT << true << Former << D::NotTouched;
    QTest::newRow("put back") << S::PutBack << 0 << true << Written << D::AlreadyBack;
    // A file the Change failed on was never written: unless it holds the
    // written time, nothing there is ours, and no report names it.
    QTest::newRow("failed written") << S::Failed << 0 << true << Written << D::PutBack;
    QTest::newRow("failed former") << S::Failed << 0 << true << Former << D::AlreadyBack;
    QTest::newRow("failed other") << S::Failed << 0 << true << Other << D::NotTouched;
    QTest::newRow("failed replaced") << S::Failed << 0 << false << Written << D::NotTouched;
    QTest::newRow("failed gone") << S::Failed << ENOENT << true << Written << D::NotTouched;
}

void TestUndo::decision()
{
    QFETCH(TJournalState, state);
    QFETCH(int, error);
    QFETCH(bool, sameFile);
    QFETCH(timespec, now);
    QFETCH(TUndoDecision, decision);

    TJournalEntry entry;
    entry.device = 7;
    entry.inode = 42;
    entry.formerTime = Former;
    entry.writtenTime = Written;
    entry.state = state;
    struct stat info = {};
    info.st_dev = 7;
    info.st_ino = sameFile ? 42 : 43;
    info.st_mtim = now;
    const TCurrentFile current
        = error == 0 ? TCurrentFile::FromStat(info) : TCurrentFile::Failed(error);
    QCOMPARE(DecideUndo(entry, current), decision);

    // Another device with the same inode number is another file.
    info.st_dev = 8;
    info.st_ino = 42;
    if (error == 0 && (state == TJournalState::Done || state == TJournalState::Started))
        QCOMPARE(DecideUndo(entry, TCurrentFile::FromStat(info)), TUndoDecision::Replaced);
}

void TestUndo::openedFileCheck_data()
{
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<timespec>("now");
    QTest::addColumn<int>("cause");

    QTest::newRow("still written") << true << Written << 0;
    QTest::newRow("back already") << true << Former << 0;
    QTest::newRow("changed") << true << Other << causeChangedSince;
    QTest::newRow("replaced") << false << Written << causeReplaced;
}

void TestUndo::openedFileCheck()
{
    QFETCH(bool, sameFile);
    QFETCH(timespec, now);
    QFETCH(int, cause);
    const TExactTimeRequest request { -1, "n", 7, 42, Written, Former, 0, {} };
    struct stat opened = {};
    opened.st_dev = 7;
    opened.st_ino = sameFile ? 42 : 99;
    opened.st_mtim = now;
    QCOMPARE(CheckOpenedFile(request, TFileStatus::FromStat(opened)), cause);
}

void TestUndo::untouchedSinceTheChange_data()
{
    QTest::addColumn<TJournalState>("state");
    QTest::addColumn<qint64>("change"); // now, against 500 seen after the write
    QTest::addColumn<qint64>("birth"); // now, against 300 seen; 0: not kept
    QTest::addColumn<TUndoDecision>("decision");
    QTest::addColumn<int>("cause"); // of the check on the opened file

    using S = TJournalState;
    using D = TUndoDecision;
    QTest::newRow("as seen") << S::Done << qint64(500) << qint64(300) << D::PutBack << 0;
    QTest::newRow("touched since")
        << S::Done << qint64(501) << qint64(300) << D::ChangedSince << causeChangedSince;
    // Removed and made anew: the inode came back, and the time was set again.
    QTest::newRow("made anew") << S::Done << qint64(900) << qint64(800) << D::Replaced
                               << causeReplaced;
    QTest::newRow("no birth time here")
        << S::Done << qint64(501) << qint64(0) << D::ChangedSince << causeChangedSince;
    // Only a Done entry holds what the read-back saw.
    QTest::newRow("started") << S::Started << qint64(501) << qint64(800) << D::PutBack << 0;
}

// The file holds the written time and is the same inode; only the change and
// birth times the Change saw tell whether it is still the file it wrote.
void TestUndo::untouchedSinceTheChange()
{
    QFETCH(TJournalState, state);
    QFETCH(qint64, change);
    QFETCH(qint64, birth);
    QFETCH(TUndoDecision, decision);
    QFETCH(int, cause);
    TJournalEntry entry;
    entry.device = 7;
    entry.inode = 42;
    entry.type = quint8(S_IFREG >> 12);
    entry.formerTime = Former;
    entry.writtenTime = Written;
    entry.seen = { 500, 300 };
    entry.state = state;
    TFileStatus now;
    now.device = 7;
    now.inode = 42;
    now.type = quint8(S_IFREG >> 12);
    now.modificationTime = Written;
    now.changeTime = change;
    now.birthTime = birth;
    QCOMPARE(DecideUndo(entry, now), decision);

    // The walk's request carries what the journal saw, where it saw it.
    const TSeenTimes seen = state == TJournalState::Done ? entry.seen : TSeenTimes {};
    TExactTimeRequest request { -1, "n", 7, 42, Written, Former, entry.type, seen };
    QCOMPARE(CheckOpenedFile(request, now), cause);
    // A file already back is left as it is, whatever touched it.
    now.modificationTime = Former;
    QCOMPARE(DecideUndo(entry, now), TUndoDecision::AlreadyBack);
    QCOMPARE(CheckOpenedFile(request, now), 0);
}

void TestUndo::undoPutsBackExactTimesOfTheSameFilesOnly()
{
    const QByteArray odd = "\xff name\nwith newline";
    const QList<QByteArray> names = { "kept", odd, "touched", "replaced", "gone", "untouched" };
    TJournal journal = change(names, 5);
    QCOMPARE(journal.entries.size(), names.size());
    QCOMPARE(FileTimeOf(path("kept")), Written);

    QVERIFY(SetFileTime(path("touched"), Other));
    QVERIFY(MakeFileWithTime(path("other"), Written));
    QCOMPARE(::rename(path("other").constData(), path("replaced").constData()), 0);
    QCOMPARE(::unlink(path("gone").constData()), 0);
    const struct timespec untouched = TimeOf(1650000000, 5);
    QVERIFY(SetFileTime(path("untouched"), untouched)); // the Change never reached it

    TJournalLoad load;
    TJournalWriter recorder;
    QCOMPARE(recorder.OpenLast(m_journalFolder, load.journal), 0);
    const TUndoPlan plan = PlanUndo(load.journal);
    QCOMPARE(plan.putBack, 2);
    QCOMPARE(plan.actions, 5); // "untouched" is not ours
    QCOMPARE(load.journal.entries[5].undo, TUndoDecision::NotTouched);
    int questions = 0;
    const TUndoReport report = RunUndo(load.journal, plan, WriteExactTime,
        { {},
            [&](int, int) {
                return ++questions > 0 ? TFailureAnswer::GoOn : TFailureAnswer::Abort;
            } },
        &recorder);
    QCOMPARE(recorder.Finish(), 0);

    QCOMPARE(report.putBack, 2);
    QCOMPARE(questions, 0);
    QVERIFY(report.failed.isEmpty());
    QVERIFY(report.finished());
    QCOMPARE(report.leftAlone.size(), 3);
    QCOMPARE(report.leftAlone[0].index, 2);
    QCOMPARE(report.leftAlone[0].cause, causeChangedSince);
    QCOMPARE(report.leftAlone[1].cause, causeReplaced);
    QCOMPARE(report.leftAlone[2].cause, ENOENT);

    QCOMPARE(FileTimeOf(path("kept")), Former); // nanoseconds included
    QCOMPARE(FileTimeOf(path(odd)), Former);
    QCOMPARE(FileTimeOf(path("touched")), Other);
    QCOMPARE(FileTimeOf(path("replaced")), Written);
    QCOMPARE(FileTimeOf(path("untouched")), untouched);

    // What was put back is recorded, so another Undo finds nothing to do.
    load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    QCOMPARE(load.journal.entries[0].state, TJournalState::PutBack);
    QCOMPARE(load.journal.entries[1].state, TJournalState::PutBack);
    QCOMPARE(load.journal.entries[2].state, TJournalState::Done);
    QCOMPARE(PlanUndo(load.journal).putBack, 0);
}

void TestUndo::abortKeepsTheRestUndoable()
{
    const QList<QByteArray> names = { "a", "b", "c", "d" };
    change(names);
    TJournal journal;
    TJournalWriter recorder;
    QCOMPARE(recorder.OpenLast(m_journalFolder, journal), 0);
    QList<QByteArray> asked;
    const auto failOnB = [](const TExactTimeRequest& request) {
        return request.name == "b" || request.name == "c" ? EROFS : WriteExactTime(request);
    };
    // OK on b, Abort on c: d stays as the Change left it.
    const TUndoReport report = RunUndo(journal, PlanUndo(journal), failOnB,
        { {},
            [&](int index, int cause) {
                const QByteArray name = journal.NameOf(index);
                asked.append(name + ' ' + QByteArray::number(cause));
                return name != "c" ? TFailureAnswer::GoOn : TFailureAnswer::Abort;
            } },
        &recorder);
    QCOMPARE(recorder.Finish(), 0);
    QCOMPARE(asked,
        (QList<QByteArray> { "b " + QByteArray::number(EROFS), "c " + QByteArray::number(EROFS) }));
    QVERIFY(report.aborted);
    QVERIFY(!report.finished());
    QCOMPARE(report.putBack, 1);
    QCOMPARE(FileTimeOf(path("a")), Former);
    QCOMPARE(FileTimeOf(path("d")), Written);

    // Another Undo after the restart puts back the rest.
    TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    const TUndoPlan plan = PlanUndo(load.journal);
    QCOMPARE(plan.putBack, 3);
    const TUndoReport rest = RunUndo(load.journal, plan, WriteExactTime,
        { {}, [](int, int) { return TFailureAnswer::Abort; } }, nullptr);
    QVERIFY(rest.finished());
    for (const QByteArray& name : names)
        QCOMPARE(FileTimeOf(path(name)), Former);
}

// A file found at its former time is marked so: a later Undo (after this one
// stopped) leaves it alone, even if it holds the written time again by then.
void TestUndo::fileFoundBackIsRecordedAsPutBack()
{
    change({ "back", "stuck" });
    QVERIFY(SetFileTime(path("back"), Former));
    TJournal journal;
    TJournalWriter recorder;
    QCOMPARE(recorder.OpenLast(m_journalFolder, journal), 0);
    const auto failStuck = [](const TExactTimeRequest& request) {
        return request.name == "stuck" ? EIO : WriteExactTime(request);
    };
    const TUndoReport report = RunUndo(journal, PlanUndo(journal), failStuck,
        { {}, [](int, int) { return TFailureAnswer::Abort; } }, &recorder);
    QCOMPARE(recorder.Finish(), 0);
    QVERIFY(!report.finished());
    QCOMPARE(report.putBack, 0);

    QVERIFY(SetFileTime(path("back"), Written));
    TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    QCOMPARE(load.journal.entries[0].state, TJournalState::PutBack);
    const TUndoPlan plan = PlanUndo(load.journal);
    QCOMPARE(plan.actions, 1);
    QCOMPARE(load.journal.entries[0].undo, TUndoDecision::NotTouched);
    QCOMPARE(load.journal.entries[1].undo, TUndoDecision::PutBack);
}

// The plan is made when the question is asked; the write checks again on
// the file it opened.
void TestUndo::fileChangedBetweenLookAndWriteIsLeftAlone()
{
    change({ "changed", "replaced", "gone" });
    TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    const TUndoPlan plan = PlanUndo(load.journal);
    QCOMPARE(plan.putBack, 3);

    QVERIFY(SetFileTime(path("changed"), Other));
    QVERIFY(MakeFileWithTime(path("new"), Written));
    QCOMPARE(::rename(path("new").constData(), path("replaced").constData()), 0);
    QCOMPARE(::unlink(path("gone").constData()), 0);

    const TUndoReport report = RunUndo(load.journal, plan, WriteExactTime, {}, nullptr);
    QCOMPARE(report.putBack, 0);
    QVERIFY(report.failed.isEmpty());
    QCOMPARE(report.leftAlone.size(), 3);
    QCOMPARE(report.leftAlone[0].cause, causeChangedSince);
    QCOMPARE(report.leftAlone[1].cause, causeReplaced);
    QCOMPARE(report.leftAlone[2].cause, ENOENT);
    QCOMPARE(FileTimeOf(path("changed")), Other);
    QCOMPARE(FileTimeOf(path("replaced")), Written);
}

// The look's failure is kept with the plan, not in the entry, and is the
// one the walk asks about: a name that became a loop of links.
void TestUndo::fileThatCannotBeLookedAtIsAskedWithItsCause()
{
    change({ "a", "loop", "c" });
    QCOMPARE(::unlink(path("loop").constData()), 0);
    QCOMPARE(::symlink("loop", path("loop").constData()), 0);
    TJournalLoad load = LoadJournal(m_journalFolder);
    QVERIFY(load.ok());
    const TUndoPlan plan = PlanUndo(load.journal);
    QCOMPARE(plan.actions, 3);
    QCOMPARE(plan.putBack, 2);
    QCOMPARE(load.journal.entries[1].undo, TUndoDecision::CannotLook);
    QList<QPair<int, int>> asked;
    const TUndoReport report = RunUndo(load.journal, plan, WriteExactTime,
        { {},
            [&](int index, int cause) {
                asked.append({ index, cause });
                return TFailureAnswer::GoOn;
            } },
        nullptr);
    QCOMPARE(asked, (QList<QPair<int, int>> { { 1, ELOOP } }));
    QCOMPARE(report.putBack, 2);
    QCOMPARE(FileTimeOf(path("c")), Former);
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
