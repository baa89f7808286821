// SPDX-License-Identifier: GPL-3.0-or-later
// A Change killed with SIGKILL part-way: the journal it leaves says exactly
// which files it changed, and an Undo after it puts back exactly those.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/journal.h"
#include "filetime/undo.h"
#include "journaltesting.h"

namespace {
// The nanoseconds are not zero, so an Undo that restored only whole seconds would fail the
// comparisons with this time.
const struct timespec Former = TimeOf(1500000000, 987654321);
const struct timespec Written = TimeOf(1700000000, 0);
} // namespace

class TestJournalCrash : public QObject {
    Q_OBJECT

private slots:
    void killedChange_data();
    void killedChange();
};

void TestJournalCrash::killedChange_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("stopIndex"); // -1: killed while running
    // Where file stopIndex stands at the kill: "before", its entry is still Pending; "started",
    // marked but with its former time; "written", new time on disk, entry still Started.
    QTest::addColumn<QByteArray>("stopPhase");
    QTest::addColumn<int>("killAfterDone"); // when running: "done" lines to wait for

    QTest::newRow("before the first file") << 10 << 0 << QByteArray("before") << 0;
    QTest::newRow("first file started") << 10 << 0 << QByteArray("started") << 0;
    QTest::newRow("after five files") << 10 << 5 << QByteArray("before") << 0;
    QTest::newRow("written, not marked") << 10 << 3 << QByteArray("written") << 0;
    QTest::newRow("started, not written") << 10 << 7 << QByteArray("started") << 0;
    // 3000 files against 200 awaited lines leave the helper plenty of work, so the kill lands
    // before it ends.
    QTest::newRow("while running") << 3000 << -1 << QByteArray("before") << 200;
}

void TestJournalCrash::killedChange()
{
    QFETCH(int, files);
    QFETCH(int, stopIndex);
    QFETCH(QByteArray, stopPhase);
    QFETCH(int, killAfterDone);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray journalFolder = QFile::encodeName(dir.path()) + "/state";
    const QByteArray folder = QFile::encodeName(dir.path()) + "/files";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);

    // The journal of an earlier Change, which only a changed file may replace.
    {
        TJournal previous;
        previous.folder = "/earlier";
        TJournalEntry entry;
        previous.Append(entry, "change");
        TJournalWriter writer;
        QCOMPARE(writer.Begin(journalFolder, previous), 0);
        // Done makes this a Change worth undoing; the writer's destructor then finishes it as the
        // last journal before the helper starts.
        QCOMPARE(writer.SetState(0, TJournalState::Done), 0);
    }
    QList<QByteArray> paths;
    for (int i = 0; i < files; ++i) {
        // Padded to five digits (7 gives 00007), so name order is number order: below, entries[i]
        // is compared with paths[i].
        paths.append(folder + '/' + QByteArray::number(i).rightJustified(5, '0'));
        QVERIFY(MakeFileWithTime(paths.last(), Former));
    }

    // A process of its own, so that SIGKILL ends the Change and leaves the test alive to look at
    // what remains.
    QProcess helper;
    helper.start(QStringLiteral(JOURNAL_CRASH_HELPER),
        { QFile::decodeName(journalFolder), QFile::decodeName(folder),
            QString::number(Written.tv_sec), QString::number(stopIndex),
            QString::fromLatin1(stopPhase) });
    QVERIFY(helper.waitForStarted());
    // Running: killed as soon as enough files are done; otherwise once the
    // helper has stopped where it was told.
    int done = 0;
    bool stopped = false;
    while (stopIndex < 0 ? done < killAfterDone : !stopped) {
        // Lines already buffered are used first: a stopped helper sends nothing more, and waiting
        // then would run into the timeout.
        if (!helper.canReadLine())
            QVERIFY2(helper.waitForReadyRead(30000), "the helper stopped talking");
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            stopped = stopped || line == "stopped";
            done += line.startsWith("done ") ? 1 : 0;
        }
    }
    helper.kill(); // SIGKILL
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QVERIFY2(!helper.readAll().contains("finished"), "killed too late to test anything");

    const TJournalLoad load = LoadJournal(journalFolder);
    QVERIFY(load.ok());
    // Killed with no file started, the helper's journal has only Pending entries and does not
    // replace the earlier one. No file changed, so there is nothing to undo.
    if (stopIndex == 0 && stopPhase == "before") {
        QCOMPARE(load.journal.folder, QByteArray("/earlier"));
        for (const QByteArray& path : paths)
            QCOMPARE(FileTimeOf(path), Former);
        return;
    }
    QCOMPARE(load.journal.entries.size(), files);

    // The journal against the files themselves.
    int marked = 0;
    int inFlight = 0;
    int changed = 0;
    for (int i = 0; i < files; ++i) {
        const TJournalEntry& entry = load.journal.entries[i];
        const struct timespec now = FileTimeOf(paths[i]);
        // Counted from the files, not from the journal, so that the Undo's count is checked
        // against an independent number.
        changed += now == Written ? 1 : 0;
        // An entry is marked Started before its file is written and Done after. Pending therefore
        // proves the file untouched and Done proves it written; Started alone leaves both
        // possible.
        switch (entry.state) {
        case TJournalState::Done:
            ++marked;
            QCOMPARE(now, Written);
            break;
        case TJournalState::Pending:
            QCOMPARE(now, Former);
            break;
        case TJournalState::Started:
            ++inFlight;
            QVERIFY(now == Former || now == Written);
            break;
        default:
            QFAIL("a state no Change writes");
        }
        if (stopIndex >= 0) {
            // With stopIndex 7 and "started", files 0 to 6 are Done, 7 is Started, 8 and 9 are
            // Pending.
            const TJournalState expected = i < stopIndex  ? TJournalState::Done
                : i == stopIndex && stopPhase != "before" ? TJournalState::Started
                                                          : TJournalState::Pending;
            QCOMPARE(entry.state, expected);
        }
    }
    qInfo("killed with %d files marked done", marked);
    // Files are changed one at a time, so a kill can catch at most one between its two marks.
    QVERIFY(inFlight <= 1);
    if (stopIndex < 0)
        QVERIFY(marked >= killAfterDone);
    // The switch accepts either time for a Started entry; here the new one must already be on
    // disk.
    if (stopPhase == "written")
        QCOMPARE(FileTimeOf(paths[stopIndex]), Written);

    // Undo after the "restart": every file back to its exact former time.
    TJournal journal;
    TJournalWriter recorder;
    QCOMPARE(recorder.OpenLast(journalFolder, journal), 0);
    const TUndoPlan plan = PlanUndo(journal);
    const TUndoReport report = RunUndo(journal, plan, WriteExactTime,
        { {}, [](int, int) { return TFailureAnswer::Abort; } }, &recorder);
    QCOMPARE(recorder.Finish(), 0);
    QVERIFY(report.finished());
    QVERIFY(report.leftAlone.isEmpty());
    // A file started but not written counts neither as put back nor as left alone: stopped at 7 in
    // "started", 7 files are put back; stopped at 3 in "written", 4 are.
    QCOMPARE(report.putBack, changed);
    for (const QByteArray& path : paths)
        QCOMPARE(FileTimeOf(path), Former);
}

QTEST_GUILESS_MAIN(TestJournalCrash)
#include "tst_journalcrash.moc"
