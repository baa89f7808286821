// SPDX-License-Identifier: GPL-3.0-or-later
// The journal folder: which journal Undo takes back when Changes run in one
// program or in two, what is refused there and why, and what a Change
// leaves behind.

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/journal.h"
#include "journaltesting.h"
#include "otheruser.h"

namespace {
TJournal oneEntryJournal(const QByteArray& name, TJournalState state = TJournalState::Pending)
{
    TJournal journal;
    journal.folder = "/f";
    TJournalEntry entry;
    entry.state = state;
    journal.Append(entry, name);
    return journal;
}

mode_t modeOf(const QByteArray& path)
{
    struct stat info = {};
    ::lstat(path.constData(), &info);
    return info.st_mode & 07777;
}

bool writeBytes(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0600)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok && ::chmod(path.constData(), mode) == 0;
}

// A whole Change of one file, done.
int finishedChange(const QByteArray& folder, const QByteArray& name)
{
    TJournalWriter writer;
    if (const int error = writer.Begin(folder, oneEntryJournal(name)))
        return error;
    if (const int error = writer.SetState(0, TJournalState::Done))
        return error;
    return writer.Finish();
}

// The first entry's name of the journal Undo would take back.
QByteArray lastChange(const QByteArray& folder)
{
    const TJournalLoad load = LoadJournal(folder);
    if (!load.ok())
        return "error " + QByteArray::number(load.error);
    // A copy: the decoded names live in the journal's own storage.
    const QByteArray name = load.journal.NameOf(0);
    return QByteArray(name.constData(), name.size());
}

const char* const LeftoverNext = "next-change-00000000000000000005.journal";
} // namespace

class TestJournalFolder : public QObject {
    Q_OBJECT

    bool isRoot() const { return ::geteuid() == 0; }
    QStringList names() const
    {
        QStringList list
            = QDir(QFile::decodeName(m_folder))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        list.sort();
        return list;
    }
    QStringList namesLike(const QString& pattern) const
    {
        return QDir(QFile::decodeName(m_folder))
            .entryList({ pattern }, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = QFile::encodeName(m_dir->path()) + "/state/stampkin";
    }
    void cleanup() { m_dir.reset(); }

    void beginWritesOwnerOnlyFilesInNewFolders()
    {
        const mode_t oldMask = ::umask(0); // the modes must not come from the umask
        TJournalWriter writer;
        const int error = writer.Begin(m_folder, oneEntryJournal("a"));
        ::umask(oldMask);
        QCOMPARE(error, 0);
        QCOMPARE(modeOf(m_folder), mode_t(0700));
        QCOMPARE(modeOf(m_folder.chopped(9)), mode_t(0700)); // the parent it made
        QCOMPARE(names(), QStringList { QFile::decodeName(writer.FileName()) }); // no temporary
        QVERIFY(writer.FileName().startsWith("next-change-"));
        QCOMPARE(modeOf(m_folder + '/' + writer.FileName()), mode_t(0600));
        QCOMPARE(writer.SetState(0, TJournalState::Done), 0);
        QCOMPARE(writer.Finish(), 0);
        QVERIFY(writer.FileName().startsWith("last-change-"));
        QCOMPARE(names(), QStringList { QFile::decodeName(writer.FileName()) });
        QCOMPARE(modeOf(m_folder + '/' + writer.FileName()), mode_t(0600));
    }

    // Undo takes back a Change only once its walk has ended; until then the
    // one before stays the last, and a Change that changed nothing leaves it.
    void aWalkBecomesTheLastWhenItEnds()
    {
        QCOMPARE(finishedChange(m_folder, "first"), 0);
        {
            TJournalWriter writer;
            QCOMPARE(writer.Begin(m_folder, oneEntryJournal("second")), 0);
            QCOMPARE(writer.SetState(0, TJournalState::Started), 0);
            QCOMPARE(writer.SetState(0, TJournalState::Done), 0);
            QCOMPARE(lastChange(m_folder), QByteArray("first")); // asked under a running walk
            QCOMPARE(writer.Finish(), 0);
        }
        QCOMPARE(lastChange(m_folder), QByteArray("second"));
        QCOMPARE(namesLike(QStringLiteral("*.journal")).size(), 1); // the first one went
        {
            TJournalWriter writer;
            QCOMPARE(writer.Begin(m_folder, oneEntryJournal("failed")), 0);
            QCOMPARE(writer.SetState(0, TJournalState::Started), 0);
            QCOMPARE(writer.SetState(0, TJournalState::Failed), 0);
        } // the destructor finishes
        QCOMPARE(lastChange(m_folder), QByteArray("second"));
        QCOMPARE(namesLike(QStringLiteral("*.journal")).size(), 1);
    }

    // A Change killed during its walk (its lock gone with it) leaves a next
    // journal: one it started a file of becomes the last, the others go.
    void killedWalk_data()
    {
        QTest::addColumn<int>("state"); // of the leftover's one entry, -1 for garbage
        QTest::addColumn<QByteArray>("last");
        QTest::newRow("started: the last") << int(TJournalState::Started) << QByteArray("killed");
        QTest::newRow("failed: the last") << int(TJournalState::Failed) << QByteArray("killed");
        QTest::newRow("done: the last") << int(TJournalState::Done) << QByteArray("killed");
        QTest::newRow("pending: dropped") << int(TJournalState::Pending) << QByteArray("ended");
        QTest::newRow("garbage: dropped") << -1 << QByteArray("ended");
    }
    void killedWalk()
    {
        QFETCH(int, state);
        QFETCH(QByteArray, last);
        QCOMPARE(finishedChange(m_folder, "ended"), 0);
        const QByteArray bytes = state < 0
            ? QByteArray("garbage")
            : EncodeJournal(oneEntryJournal("killed", TJournalState(state)));
        QVERIFY(writeBytes(m_folder + '/' + LeftoverNext, bytes));
        QVERIFY(JournalExists(m_folder));
        QVERIFY(!QFile::exists(QFile::decodeName(m_folder + '/' + LeftoverNext)));
        QCOMPARE(lastChange(m_folder), last);
        QCOMPARE(namesLike(QStringLiteral("*.journal")).size(), 1); // one level only
    }

    // A walk killed while another one runs ended before it, if it is found
    // then: the one that ends after it is the last.
    void killedWalkBeforeAnotherEnds()
    {
        TJournalWriter running;
        QCOMPARE(running.Begin(m_folder, oneEntryJournal("running")), 0);
        QCOMPARE(running.SetState(0, TJournalState::Done), 0);
        QVERIFY(writeBytes(m_folder + "/next-change-00000000000000000000.journal",
            EncodeJournal(oneEntryJournal("killed", TJournalState::Done))));
        QCOMPARE(running.Finish(), 0);
        QCOMPARE(lastChange(m_folder), QByteArray("running"));
        QCOMPARE(namesLike(QStringLiteral("*.journal")).size(), 1);
    }

    // Two programs share the folder. A's walk, held up (its first file
    // failed and its box is up), keeps its journal while B changes and
    // ends; B's is the last meanwhile, and A's once A's walk has ended too.
    void twoProgramsKeepTheirOwnJournals()
    {
        int toA[2], fromA[2];
        QCOMPARE(::pipe(toA), 0);
        QCOMPARE(::pipe(fromA), 0);
        const pid_t a = ::fork();
        if (a == 0) {
            ::close(toA[1]);
            ::close(fromA[0]);
            TJournal journal;
            journal.folder = "/f";
            for (int i = 0; i < 1000; ++i)
                journal.Append(oneEntryJournal("a").entries[0], "a" + QByteArray::number(i));
            TJournalWriter writer;
            char step = writer.Begin(m_folder, journal) == 0
                    && writer.SetState(0, TJournalState::Failed) == 0
                ? 'b'
                : 'x';
            (void)!::write(fromA[1], &step, 1);
            if (::read(toA[0], &step, 1) != 1)
                ::_exit(1);
            // Every state recorded, no sync or rename failing per file.
            bool ok = true;
            for (int i = 1; i < 1000; ++i)
                ok = ok && writer.SetState(i, TJournalState::Started) == 0
                    && writer.SetState(i, TJournalState::Done) == 0;
            ::_exit(ok && writer.Finish() == 0 ? 0 : 2);
        }
        QVERIFY(a > 0);
        ::close(toA[0]);
        ::close(fromA[1]);
        char step = 0;
        QCOMPARE(::read(fromA[0], &step, 1), ssize_t(1));
        QCOMPARE(step, 'b');

        QCOMPARE(finishedChange(m_folder, "b"), 0);
        QCOMPARE(lastChange(m_folder), QByteArray("b"));
        QCOMPARE(DropJournals(m_folder), 0); // as a Change without a journal does
        QVERIFY(!JournalExists(m_folder));
        QCOMPARE(finishedChange(m_folder, "b"), 0);
        QCOMPARE(namesLike(QStringLiteral("next-change-*")).size(), 1); // A's, still there

        step = 'g';
        QCOMPARE(::write(toA[1], &step, 1), ssize_t(1));
        int status = -1;
        QCOMPARE(::waitpid(a, &status, 0), a);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        ::close(toA[1]);
        ::close(fromA[0]);

        const TJournalLoad load = LoadJournal(m_folder);
        QVERIFY(load.ok());
        QCOMPARE(load.journal.entries.size(), 1000);
        QCOMPARE(load.journal.entries[0].state, TJournalState::Failed);
        QCOMPARE(load.journal.entries[999].state, TJournalState::Done);
        QCOMPARE(namesLike(QStringLiteral("*.journal")).size(), 1); // B's went
    }

    // An Undo holds its journal: nobody else undoes or removes it meanwhile.
    void journalUnderUndoIsHeld()
    {
        QCOMPARE(finishedChange(m_folder, "a"), 0);
        TJournalWriter undo;
        TJournal journal;
        QCOMPARE(undo.OpenLast(m_folder, journal), 0);
        TJournalWriter other;
        QCOMPARE(other.OpenLast(m_folder, journal), EWOULDBLOCK);
        QCOMPARE(RemoveJournal(m_folder, undo.FileName()), EWOULDBLOCK);
        QCOMPARE(finishedChange(m_folder, "b"), 0); // does not take it away
        QVERIFY(QFile::exists(QFile::decodeName(m_folder + '/' + undo.FileName())));
        QCOMPARE(undo.Finish(), 0);
        // Left over once that Undo ended without removing it, it is older
        // than the last and goes: one level only.
        QCOMPARE(lastChange(m_folder), QByteArray("b"));
        QCOMPARE(namesLike(QStringLiteral("*.journal")).size(), 1);
        QCOMPARE(RemoveJournal(m_folder, undo.FileName()), 0);
    }

    // What sits where a journal should be is looked at without waiting on
    // it and without following it, refused with its reason and set aside.
    void whatIsNotAJournalFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("fifo") << "fifo" << causeNotRegularFile;
        QTest::newRow("link") << "link" << causeNotRegularFile;
        QTest::newRow("folder") << "folder" << causeNotRegularFile;
        QTest::newRow("over the size limit") << "large" << EFBIG;
        QTest::newRow("group-writable") << "mode 0620" << causeJournalNotOwn;
        QTest::newRow("another user's") << "owner" << causeJournalNotOwn;
    }
    void whatIsNotAJournalFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        if (kind == u"owner" && !isRoot())
            QSKIP("giving a file to another user needs root");
        // A FIFO under the name of the former single journal, too: never
        // opened, so the program's start never waits on it.
        QVERIFY(QDir().mkpath(QFile::decodeName(m_folder)));
        QCOMPARE(::mkfifo((m_folder + "/next-change.journal").constData(), 0600), 0);
        QCOMPARE(::mkfifo((m_folder + '/' + LeftoverNext).constData(), 0600), 0);
        const QByteArray name = "last-change-00000000000000000007.journal";
        const QByteArray path = m_folder + '/' + name;
        const QByteArray target = m_folder + "/target";
        QVERIFY(writeBytes(target, EncodeJournal(oneEntryJournal("x", TJournalState::Done))));
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"link") {
            QCOMPARE(::symlink(target.constData(), path.constData()), 0);
        } else if (kind == u"folder") {
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
        } else if (kind == u"large") {
            QVERIFY(writeBytes(path, "x"));
            QCOMPARE(::truncate(path.constData(), (off_t(1) << 30) + 1), 0); // sparse
        } else {
            QCOMPARE(::link(target.constData(), path.constData()), 0);
            if (kind == u"owner")
                QCOMPARE(::chown(path.constData(), OtherUid, OtherGid), 0);
            else
                QCOMPARE(::chmod(path.constData(), 0620), 0);
        }
        QVERIFY(JournalExists(m_folder));
        TJournalLoad load = LoadJournal(m_folder);
        QCOMPARE(load.error, error);
        QVERIFY(load.setAside);
        QVERIFY(!load.broken());
        QCOMPARE(load.file, name);
        QVERIFY(QFileInfo::exists(QFile::decodeName(path + ".refused")));
        QVERIFY(!JournalExists(m_folder)); // not met again
        QCOMPARE(LoadJournal(m_folder).error, ENOENT);
        QCOMPARE(modeOf(target), mode_t(kind == u"mode 0620" ? 0620 : 0600));
        // Nor does a Change wait on any of it.
        QCOMPARE(finishedChange(m_folder, "new"), 0);
        QCOMPARE(lastChange(m_folder), QByteArray("new"));
    }

    // The folder must be the user's own, writable by nobody else: otherwise
    // nothing there is read, written or removed, and the refusal says why.
    void folderNotOwnIsRefused_data()
    {
        QTest::addColumn<int>("owner"); // -1: the user's own
        QTest::addColumn<int>("mode");
        QTest::newRow("another user's") << int(OtherUid) << 0700;
        QTest::newRow("group-writable") << -1 << 0770;
        QTest::newRow("writable by all") << -1 << 0703;
        QTest::newRow("sticky, writable by all") << -1 << 01777;
    }
    void folderNotOwnIsRefused()
    {
        QFETCH(int, owner);
        QFETCH(int, mode);
        if (owner >= 0 && !isRoot())
            QSKIP("giving a folder to another user needs root");
        QCOMPARE(finishedChange(m_folder, "kept"), 0);
        const QStringList before = names();
        if (owner >= 0)
            QCOMPARE(::chown(m_folder.constData(), uid_t(owner), OtherGid), 0);
        QCOMPARE(::chmod(m_folder.constData(), mode_t(mode)), 0);
        // A temporary that a Change would otherwise sweep.
        const QByteArray leftover = m_folder + "/.next-change.left";
        QVERIFY(writeBytes(leftover, "x"));

        const TJournalPresence presence = FindJournal(m_folder);
        QVERIFY(!presence.present);
        QCOMPARE(presence.refusal, causeJournalNotOwn);
        QCOMPARE(LoadJournal(m_folder).error, causeJournalNotOwn);
        TJournal journal;
        TJournalWriter writer;
        QCOMPARE(writer.OpenLast(m_folder, journal), causeJournalNotOwn);
        QCOMPARE(writer.Begin(m_folder, oneEntryJournal("new")), causeJournalNotOwn);
        QCOMPARE(DropJournals(m_folder), causeJournalNotOwn);
        QStringList expected = QStringList(before) << QStringLiteral(".next-change.left");
        expected.sort();
        QCOMPARE(names(), expected);
        QVERIFY(!JournalReasonText(causeJournalNotOwn).isEmpty());
    }

    // The same checks by an ordinary user, against that user's own id.
    void ordinaryUserFolder()
    {
        if (!isRoot())
            QSKIP("acting as another user needs root");
        const QByteArray base = QFile::encodeName(m_dir->path());
        QCOMPARE(::chmod(base.constData(), 0711), 0);
        QCOMPARE(::mkdir((base + "/state").constData(), 0700), 0);
        QCOMPARE(::chown((base + "/state").constData(), OtherUid, OtherGid), 0);
        const QByteArray folder = m_folder;
        const QByteArray answer = RunAsUser(OtherUid, OtherGid, [folder]() -> QByteArray {
            if (finishedChange(folder, "own") != 0 || lastChange(folder) != "own")
                return "a folder of one's own was not used";
            if (::chmod(folder.constData(), 0770) != 0)
                return "chmod";
            if (LoadJournal(folder).error != causeJournalNotOwn
                || FindJournal(folder).refusal != causeJournalNotOwn)
                return "a group-writable folder was used";
            if (::chmod(folder.constData(), 0700) != 0)
                return "chmod";
            // A journal the user cannot read now is kept, with its reason.
            const TJournalLoad readable = LoadJournal(folder);
            if (::chmod((folder + '/' + readable.file).constData(), 0200) != 0)
                return "chmod of the journal";
            const TJournalLoad load = LoadJournal(folder);
            if (load.error != EACCES || load.broken() || load.setAside || !JournalExists(folder))
                return "an unreadable journal: error " + QByteArray::number(load.error);
            // A folder the user may not write: the Change says so, and the
            // journal before it cannot be undone any more.
            if (::chmod((folder + '/' + readable.file).constData(), 0600) != 0
                || ::chmod(folder.constData(), 0500) != 0)
                return "chmod";
            TJournalWriter writer;
            const int begin = writer.Begin(folder, oneEntryJournal("new"));
            if (begin != EACCES)
                return "Begin in a folder not writable: " + QByteArray::number(begin);
            if (DropJournals(folder) != 0 || LoadJournal(folder).ok())
                return "the journal before is still undoable";
            return {};
        });
        QVERIFY2(answer.isEmpty(), answer.constData());
    }

    // A temporary journal of a Change killed while starting goes at the next
    // Change; one that a starting Change holds stays.
    void leftoverTemporariesGo()
    {
        QCOMPARE(finishedChange(m_folder, "a"), 0);
        const QByteArray left = m_folder + "/.next-change.killed";
        const QByteArray held = m_folder + "/.next-change.held";
        QVERIFY(writeBytes(left, QByteArray(100000, 'x')));
        QVERIFY(writeBytes(held, "x"));
        const int holder = ::open(held.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(finishedChange(m_folder, "b"), 0);
        ::close(holder);
        QCOMPARE(namesLike(QStringLiteral(".next-change.*")), QStringList { ".next-change.held" });
        QCOMPARE(lastChange(m_folder), QByteArray("b"));
    }

    // Without an absolute HOME and XDG_STATE_HOME there is no journal
    // folder: nothing is made, and the reason is that.
    void noFolderAtAll()
    {
        TJournalWriter writer;
        QCOMPARE(writer.Begin(QByteArray(), oneEntryJournal("a")), causeNoJournalFolder);
        QCOMPARE(LoadJournal(QByteArray()).error, causeNoJournalFolder);
        QCOMPARE(FindJournal(QByteArray()).refusal, 0);
        QVERIFY(JournalReasonText(causeNoJournalFolder).contains(QStringLiteral("HOME")));
    }

    // The reasons a journal's start gives are the folder's, not a file's.
    void startReasonsAreWorded_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("text");
        QTest::newRow("EACCES") << EACCES << "The folder's permissions do not allow it.";
        QTest::newRow("EPERM") << EPERM << "The folder's permissions do not allow it.";
        QTest::newRow("EROFS") << EROFS << "The folder is on a read-only volume.";
        QTest::newRow("ENOSPC") << ENOSPC << "The disk is full.";
        QTest::newRow("EDQUOT") << EDQUOT << "The disk quota is used up.";
        QTest::newRow("ENOENT") << ENOENT << "A folder on its path is missing or not a folder.";
    }
    void startReasonsAreWorded()
    {
        QFETCH(int, cause);
        QFETCH(QString, text);
        QCOMPARE(JournalReasonText(cause), text);
    }

private:
    QByteArray m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestJournalFolder)
#include "tst_journalfolder.moc"
