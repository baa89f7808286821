// SPDX-License-Identifier: GPL-3.0-or-later
// The journal folder as the window meets it: another user's folder or
// journal, what sits where a journal should be, a Change that goes ahead
// without a journal (a full disk, a read-only volume), and a Change of
// another program in the middle of this window's walk.
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>

#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "journaltesting.h"
#include "otheruser.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
const struct timespec Former = TimeOf(time_t(988'711'200), 123'456'789);
const struct timespec Written = TimeOf(time_t(1'118'131'750)); // 2005-06-07 08:09:10 UTC

class JournalFixture : public WindowFixture {
public:
    JournalFixture()
    {
        for (const char* name : { "a.txt", "b.txt", "c.txt" }) {
            MakeFile(QString::fromLatin1(name), QDateTime::fromSecsSinceEpoch(0));
            QVERIFY(SetFileTime(Bytes(name), Former));
        }
    }
    QByteArray Base() const { return QFile::encodeName(StateFolder()).chopped(15); }
    QByteArray Bytes(const char* name) const
    {
        return QFile::encodeName(Path(QString::fromLatin1(name)));
    }
    struct timespec Exact(const char* name) const { return FileTimeOf(Bytes(name)); }

    // Changes the listed file `index` (every file for -1) to Written,
    // answering the question OK and then each further box as given.
    void Change(TMainWindow& window, int index, const QList<Answer>& answers = {})
    {
        window.FileListBox->SetAllSelected(false);
        if (index >= 0)
            window.FileListBox->SetSelected(index, true);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 9, 10));
        Enqueue(ClickButton(QStringLiteral("OK")));
        for (const Answer& answer : answers)
            Enqueue(answer);
        window.MnuFileChangeClick();
    }
    static bool UndoOffered(TMainWindow& window)
    {
        window.MnuFileClick();
        return window.MnuFileUndo->isEnabled();
    }
};

bool isRoot()
{
    return ::geteuid() == 0;
}
} // namespace

class TestJournalWindow : public QObject {
    Q_OBJECT

    bool m_privateMounts = false;

private Q_SLOTS:
    void initTestCase()
    {
        // Mounts made here are this process's own and go with it.
        m_privateMounts = isRoot() && ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    void init() { Clear(); }

    // A journal forged (its checksum recomputed) to put a root-only file
    // back to 1999, in another user's folder or as another user's file.
    void forgedJournalIsRefused_data()
    {
        QTest::addColumn<bool>("folderOfOther");
        QTest::newRow("another user's folder") << true;
        QTest::newRow("another user's journal") << false;
    }
    void forgedJournalIsRefused()
    {
        QFETCH(bool, folderOfOther);
        if (!isRoot())
            QSKIP("giving files to another user needs root");
        JournalFixture fixture;
        const QByteArray secretFolder = fixture.Base() + "/secret";
        QCOMPARE(::mkdir(secretFolder.constData(), 0700), 0);
        const QByteArray secret = secretFolder + "/shadow";
        QVERIFY(MakeFileWithTime(secret, Written));
        QCOMPARE(::chmod(secret.constData(), 0600), 0);
        TJournal forged;
        forged.folder = secretFolder;
        forged.changeTime = Written;
        forged.Append(EntryFor(secretFolder, "shadow", Written), "shadow");
        forged.entries[0].formerTime = TimeOf(time_t(915'148'800)); // 1999-01-01
        forged.entries[0].state = TJournalState::Done;

        const QByteArray stateHome = fixture.Base() + "/other";
        const QByteArray folder = stateHome + "/stampkin";
        QCOMPARE(::mkdir(stateHome.constData(), 0755), 0);
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray journal = folder + "/last-change-00000000000000000001.journal";
        QFile file(QFile::decodeName(journal));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(EncodeJournal(forged)) > 0);
        file.close();
        QCOMPARE(::chmod(journal.constData(), 0600), 0);
        QCOMPARE(::chown(journal.constData(), OtherUid, OtherGid), 0);
        QCOMPARE(::chown(stateHome.constData(), OtherUid, OtherGid), 0);
        if (folderOfOther)
            QCOMPARE(::chown(folder.constData(), OtherUid, OtherGid), 0);
        qputenv("XDG_STATE_HOME", stateHome);

        TMainWindow& window = fixture.Open();
        const QString reason = JournalReasonText(causeJournalNotOwn);
        if (folderOfOther) {
            // Nothing there is used: Undo is disabled and says why.
            QVERIFY(!JournalFixture::UndoOffered(window));
            QVERIFY2(window.MnuFileUndo->toolTip().contains(reason),
                qPrintable(window.MnuFileUndo->toolTip()));
            QVERIFY(window.PopFilesUndo->statusTip().contains(reason));
            // Its handler, run all the same, refuses with that reason.
            Enqueue(ClickButton(QStringLiteral("OK")));
            window.MnuFileUndoClick();
            QCOMPARE(ShownMessages().size(), 1);
            QVERIFY2(ShownMessages().at(0).contains(reason), qPrintable(ShownMessages().at(0)));
            QVERIFY(QFile::exists(QFile::decodeName(journal)));
        } else {
            // A journal in the user's own folder that is not the user's:
            // said once, and set aside.
            QVERIFY(JournalFixture::UndoOffered(window));
            Enqueue(ClickButton(QStringLiteral("OK")));
            window.MnuFileUndoClick();
            QCOMPARE(ShownMessages().size(), 1);
            QVERIFY2(ShownMessages().at(0).contains(reason), qPrintable(ShownMessages().at(0)));
            QVERIFY(QFile::exists(QFile::decodeName(journal + ".refused")));
            QVERIFY(!JournalFixture::UndoOffered(window));
        }
        QCOMPARE(FileTimeOf(secret), Written);
    }

    // A FIFO, a link or a folder where a journal should be neither stops the
    // window from opening nor stays offered.
    void whatSitsWhereAJournalShouldBe()
    {
        JournalFixture fixture;
        const QByteArray folder = QFile::encodeName(fixture.StateFolder());
        QVERIFY(QDir().mkpath(fixture.StateFolder()));
        QCOMPARE(::mkfifo((folder + "/next-change.journal").constData(), 0600), 0);
        QCOMPARE(
            ::mkfifo((folder + "/next-change-00000000000000000001.journal").constData(), 0600), 0);
        QCOMPARE(
            ::mkfifo((folder + "/last-change-00000000000000000002.journal").constData(), 0600), 0);
        QCOMPARE(::symlink("/etc/passwd",
                     (folder + "/last-change-00000000000000000003.journal").constData()),
            0);
        TMainWindow& window = fixture.Open();
        for (int refused = 0; refused < 2; ++refused) {
            QVERIFY(JournalFixture::UndoOffered(window));
            Clear();
            window.MnuFileUndoClick();
            QCOMPARE(ShownMessages().size(), 1);
            QVERIFY2(ShownMessages().at(0).contains(JournalReasonText(causeNotRegularFile)),
                qPrintable(ShownMessages().at(0)));
        }
        QVERIFY(!JournalFixture::UndoOffered(window));
        // And a Change journals as usual beside them.
        Clear();
        fixture.Change(window, -1);
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(JournalFixture::UndoOffered(window));
    }

    // A Change that goes ahead without a journal removes the one before
    // first: Undo then takes back neither. The question names the reason.
    void changeWithoutJournal_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full" << JournalReasonText(ENOSPC);
        QTest::newRow("read-only volume") << "read-only" << JournalReasonText(EROFS);
    }
    void changeWithoutJournal()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (!m_privateMounts)
            QSKIP("mounting a small tmpfs needs root and a mount namespace of its own");
        JournalFixture fixture;
        const QByteArray stateHome = fixture.Base() + "/state";
        QCOMPARE(::mkdir(stateHome.constData(), 0700), 0);
        QCOMPARE(::mount("tmpfs", stateHome.constData(), "tmpfs", 0, "size=64k,mode=0700"), 0);
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount { stateHome };

        TMainWindow& window = fixture.Open();
        fixture.Change(window, 0); // a.txt, journaled
        QCOMPARE(fixture.Exact("a.txt"), Written);
        QVERIFY(JournalFixture::UndoOffered(window));

        if (fault == u"full") {
            QFile fill(QFile::decodeName(stateHome + "/fill"));
            QVERIFY(fill.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (fill.write(block) == block.size() && fill.flush()) { }
            fill.close();
        } else {
            QCOMPARE(
                ::mount(nullptr, stateHome.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                0);
        }
        Clear();
        fixture.Change(window, 1, { ClickButton(QStringLiteral("OK")) }); // b.txt
        QCOMPARE(ShownMessages().size(), 2);
        const QString question = ShownMessages().at(1);
        QVERIFY2(question.contains(reason), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("Undo Last Change will not be available")),
            qPrintable(question));
        QCOMPARE(fixture.Exact("b.txt"), Written);

        // Undo never puts a.txt back now: its journal is gone, or (on a
        // read-only volume, where nothing can go) Undo cannot record.
        if (JournalFixture::UndoOffered(window)) {
            QCOMPARE(fault, QStringLiteral("read-only"));
            Clear();
            SetCloseUnanswered(true);
            Enqueue(ClickButton(QStringLiteral("OK")));
            window.MnuFileUndoClick();
        }
        QCOMPARE(fixture.Exact("a.txt"), Written);
        QCOMPARE(fixture.Exact("b.txt"), Written);
    }

    // While this window's walk waits on a failed file's box, another
    // program runs a whole Change. This walk keeps its journal to the end,
    // and Undo then takes back this window's Change.
    void anotherProgramChangesDuringTheWalk()
    {
        JournalFixture fixture;
        // a.txt is locked by another program, so the walk's first file fails.
        const int holder = ::open(fixture.Bytes("a.txt").constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        const QByteArray otherFile = fixture.Base() + "/other.txt";
        QVERIFY(MakeFileWithTime(otherFile, Former));
        const QByteArray journalFolder = JournalFolder();
        bool otherRan = false;
        const Answer otherProgram = [&](QDialog& box) {
            const pid_t child = ::fork();
            if (child == 0) {
                TJournal journal;
                journal.folder = fixture.Base();
                journal.Append(EntryFor(fixture.Base(), "other.txt", Written), "other.txt");
                TJournalWriter writer;
                const bool ok = writer.Begin(journalFolder, journal) == 0
                    && writer.SetState(0, TJournalState::Started) == 0
                    && SetFileTime(otherFile, Written)
                    && writer.SetState(0, TJournalState::Done) == 0 && writer.Finish() == 0;
                ::_exit(ok ? 0 : 1);
            }
            int status = -1;
            otherRan = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
                && WEXITSTATUS(status) == 0;
            ClickButton(QStringLiteral("OK"))(box);
        };
        TMainWindow& window = fixture.Open();
        fixture.Change(window, -1, { otherProgram });
        ::close(holder);
        QVERIFY(otherRan);
        QCOMPARE(ShownMessages().size(), 2);
        QCOMPARE(fixture.Exact("c.txt"), Written);

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QVERIFY2(ShownMessages().value(0).startsWith(
                     QStringLiteral("Confirm: Undo the last change for 2 files of\r")
                     + fixture.Folder()),
            qPrintable(ShownMessages().value(0)));
        QCOMPARE(fixture.Exact("b.txt"), Former);
        QCOMPARE(fixture.Exact("c.txt"), Former);
        QCOMPARE(FileTimeOf(otherFile), Written);
    }
};

QTEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"
