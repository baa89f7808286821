// SPDX-License-Identifier: GPL-3.0-or-later
// Undo Last Change through the window: the journal a Change leaves, the
// items' enabling (also in a new window), the question, the exact former
// times put back (nanoseconds read with stat), what is left alone, and the
// failures answered OK or Abort.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "filetime/change.h"
#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "journaltesting.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
struct timespec exactTime(time_t seconds, long nanoseconds = 0)
{
    struct timespec time = {};
    time.tv_sec = seconds;
    time.tv_nsec = nanoseconds;
    return time;
}

// Former times with nanoseconds, which only an exact undo gets back.
const struct timespec FormerA = exactTime(988'711'200, 123'456'789);
const struct timespec FormerB = exactTime(920'372'400, 1);
const struct timespec FormerC = exactTime(1'057'320'000, 999'999'999);

class UndoFixture : public WindowFixture {
public:
    UndoFixture()
    {
        for (const char* name : { "a.txt", "b.txt", "c.txt" })
            MakeFile(QString::fromLatin1(name), QDateTime::fromSecsSinceEpoch(0));
        SetExact("a.txt", FormerA);
        SetExact("b.txt", FormerB);
        SetExact("c.txt", FormerC);
    }
    QByteArray Bytes(const char* name) const
    {
        return QFile::encodeName(Path(QString::fromLatin1(name)));
    }
    void SetExact(const char* name, const struct timespec& time)
    {
        QVERIFY(SetFileTime(Bytes(name), time));
    }
    struct timespec Exact(const char* name) const { return FileTimeOf(Bytes(name)); }
    QByteArray Journal() const { return QFile::encodeName(StateFolder()); }
    // Holds the file locked, as another program would, until Unlock: the
    // checked open then fails, and the file's status stays as it was (a
    // chmod would change its change time, and Undo would leave it alone).
    void Lock(const char* name)
    {
        const int fd = ::open(Bytes(name).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        locks[QByteArray(name)] = fd;
    }
    void Unlock(const char* name) { ::close(locks.take(QByteArray(name))); }
    ~UndoFixture()
    {
        for (const int fd : std::as_const(locks))
            ::close(fd);
    }
    QHash<QByteArray, int> locks;

    // Change every listed file to 2005-06-07 08:09:10 (UTC), answering the
    // question OK and then each error box as given.
    void ChangeAll(TMainWindow& window, const QList<Answer>& errorAnswers = {})
    {
        window.FileListBox->SetAllSelected(false);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 9, 10));
        Enqueue(ClickButton(QStringLiteral("OK")));
        for (const Answer& answer : errorAnswers)
            Enqueue(answer);
        window.MnuFileChangeClick();
    }
    // Whether the File menu, as it opens, offers Undo.
    static bool UndoOffered(TMainWindow& window)
    {
        window.MnuFileClick();
        window.PopFilesPopup();
        const bool menu = window.MnuFileUndo->isEnabled();
        if (window.PopFilesUndo->isEnabled() != menu)
            qWarning("the popup item differs from the menu item");
        return menu && window.PopFilesUndo->isEnabled();
    }
};

const struct timespec Written = exactTime(1'118'131'750); // 2005-06-07 08:09:10 UTC
} // namespace

class TestUndoCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clear(); }

    void undoPutsBackExactTimes()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(!UndoFixture::UndoOffered(window));
        fixture.ChangeAll(window);
        for (const char* name : { "a.txt", "b.txt", "c.txt" })
            QCOMPARE(fixture.Exact(name), Written);
        QVERIFY(JournalExists(fixture.Journal()));
        QVERIFY(UndoFixture::UndoOffered(window));

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages().size(), 1);
        const QString question = ShownMessages().at(0);
        QVERIFY2(
            question.startsWith(QStringLiteral("Confirm: Undo the last change for 3 files of\r")
                + fixture.Folder() + QStringLiteral("\rmade at ")),
            qPrintable(question));
        QVERIFY2(
            question.endsWith(QStringLiteral(" (to: ") + DateToText(At(2005, 6, 7))
                + QLatin1Char(' ') + TimeToText(At(2005, 6, 7, 8, 9, 10)) + QStringLiteral(")?")),
            qPrintable(question));
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QCOMPARE(fixture.Exact("b.txt"), FormerB);
        QCOMPARE(fixture.Exact("c.txt"), FormerC);
        QVERIFY(!JournalExists(fixture.Journal()));
        QVERIFY(!UndoFixture::UndoOffered(window));
    }

    // Only the third of three selected: the journal names that file alone,
    // marks it by its own entry, and Undo puts back exactly it.
    void undoOfAFileFurtherDownTheList()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.SetExact("a.txt", Written);
        window.FileListBox->SetAllSelected(false);
        window.FileListBox->SetSelected(2, true);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 9, 10));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        QCOMPARE(fixture.Exact("c.txt"), Written);
        QCOMPARE(fixture.Exact("b.txt"), FormerB);
        const TJournalLoad load = LoadJournal(fixture.Journal());
        QVERIFY(load.ok());
        QCOMPARE(load.journal.entries.size(), 1);
        QCOMPARE(load.journal.NameOf(0), QByteArray("c.txt"));
        QCOMPARE(load.journal.entries[0].state, TJournalState::Done);

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QVERIFY(ShownMessages().at(0).startsWith(
            QStringLiteral("Confirm: Undo the last change for 1 file of\r")));
        QCOMPARE(fixture.Exact("c.txt"), FormerC);
        QCOMPARE(fixture.Exact("a.txt"), Written); // never part of the Change
        QCOMPARE(fixture.Exact("b.txt"), FormerB);
    }

    // Every file already back: nothing is asked, and the words say so.
    void nothingLeftToUndoIsSaid()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        fixture.SetExact("a.txt", FormerA);
        fixture.SetExact("b.txt", FormerB);
        fixture.SetExact("c.txt", exactTime(1'200'000'000));
        Clear();
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Information: Nothing of the last change is left to undo."
                                         "\rLeft alone, as it is no longer what the change wrote:"
                                         "\rfile c.txt: The file's time was changed since.") });
        QCOMPARE(fixture.Exact("c.txt"), exactTime(1'200'000'000));
        QVERIFY(!UndoFixture::UndoOffered(window));
    }

    // The left-alone box names at most twenty files, then how many more.
    void leftAloneReportStopsAtItsLines()
    {
        UndoFixture fixture;
        for (int i = 0; i < 22; ++i)
            fixture.MakeFile(QStringLiteral("m%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                QDateTime::fromSecsSinceEpoch(0));
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        for (int i = 0; i < 22; ++i) {
            const QByteArray name = "m" + QByteArray::number(i).rightJustified(2, '0') + ".txt";
            fixture.SetExact(name.constData(), exactTime(1'200'000'000));
        }
        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages().size(), 2);
        const QStringList lines = ShownMessages().at(1).split(QLatin1Char('\r'));
        QCOMPARE(lines.size(), 1 + 20 + 1);
        QCOMPARE(lines.last(), QStringLiteral("and 2 more"));
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
    }

    // A journal that cannot be read now may be read later (here another
    // program holds it, as an Undo there does): its reason is said and it
    // stays, and once free it is undone as usual.
    void unreadableJournalIsKept()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        const QStringList journals
            = QDir(fixture.StateFolder()).entryList({ QStringLiteral("last-change-*.journal") });
        QCOMPARE(journals.size(), 1);
        const QString last = fixture.StateFolder() + QLatin1Char('/') + journals.at(0);
        const int holder = ::open(QFile::encodeName(last).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        Clear();
        window.MnuFileUndoClick();
        ::close(holder);
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Error: The record of the last change cannot be read.\r")
                + JournalReasonText(EWOULDBLOCK) });
        QVERIFY(QFileInfo(last).isFile());
        QCOMPARE(fixture.Exact("a.txt"), Written);

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QVERIFY(!UndoFixture::UndoOffered(window));
    }

    void cancelledUndoKeepsEverything()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        window.MnuFileUndoClick();
        QCOMPARE(fixture.Exact("b.txt"), Written);
        QVERIFY(UndoFixture::UndoOffered(window));
    }

    // The journal is a file: a new window (a restart) offers and runs Undo.
    void undoAfterRestart()
    {
        UndoFixture fixture;
        fixture.ChangeAll(fixture.Open());
        fixture.window.reset();
        TMainWindow& window = fixture.Open();
        QVERIFY(window.MnuFileUndo->isEnabled());
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QCOMPARE(fixture.Exact("c.txt"), FormerC);
    }

    // Ctrl+Z in the file list opens the popup's Undo; disabled, it does nothing.
    void ctrlZRunsUndo()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        window.FileListBox->setFocus();
        QTest::keyClick(window.FileListBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ShownMessages().isEmpty());
        fixture.ChangeAll(window);
        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.FileListBox->setFocus();
        QTest::keyClick(window.FileListBox, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().at(0).startsWith(QStringLiteral("Confirm: Undo the last change")));
        QCOMPARE(fixture.Exact("b.txt"), FormerB);
    }

    // In a text field Ctrl+Z undoes the typing, as in every desktop program,
    // whether or not there is a change to undo; the window's Undo keeps the
    // key everywhere else.
    void ctrlZInATextFieldIsTheFields()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        for (const bool undoable : { false, true }) {
            if (undoable)
                fixture.ChangeAll(window);
            Clear();
            QCOMPARE(window.MnuFileUndo->isEnabled(), undoable);
            // The question took the activation with it.
            QApplication::setActiveWindow(&window);
            window.FileMask->setFocus();
            QCOMPARE(QApplication::focusWidget(), window.FileMask);
            QTest::keyClicks(window.FileMask, QStringLiteral("x"));
            QCOMPARE(window.FileMask->text(), QStringLiteral("*.*x"));
            QTest::keyClick(window.FileMask, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(window.FileMask->text(), QStringLiteral("*.*"));

            window.GrpSetTo->SetItemIndex(smSpecified);
            window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 9, 10));
            window.TimePicker->setFocus();
            window.TimePicker->setSelectedSection(QDateTimeEdit::HourSection);
            const QString before = window.TimePicker->text();
            QTest::keyClicks(window.TimePicker, QStringLiteral("1"));
            QVERIFY(window.TimePicker->text() != before);
            QTest::keyClick(window.TimePicker, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(window.TimePicker->text(), before);
            QVERIFY2(ShownMessages().isEmpty(), qPrintable(ShownMessages().join(u'|')));
            QCOMPARE(fixture.Exact("b.txt"), undoable ? Written : FormerB);
        }
    }

    // A file changed since or replaced is left alone and reported; the rest
    // goes back and the journal is done with.
    void filesChangedSinceAreLeftAlone()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        const struct timespec later = exactTime(1'200'000'000, 5);
        fixture.SetExact("b.txt", later);
        // Made before the old one goes, so that it cannot reuse its inode.
        fixture.MakeFile(QStringLiteral("c.new"), QDateTime::fromSecsSinceEpoch(0));
        fixture.SetExact("c.new", Written);
        QCOMPARE(
            ::rename(fixture.Bytes("c.new").constData(), fixture.Bytes("c.txt").constData()), 0);

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages().size(), 2);
        QVERIFY(ShownMessages().at(0).startsWith(
            QStringLiteral("Confirm: Undo the last change for 1 file of\r")));
        QCOMPARE(ShownMessages().at(1),
            QStringLiteral("Information: Left alone, as it is no longer what the change wrote:"
                           "\rfile b.txt: The file's time was changed since."
                           "\rfile c.txt: The file was replaced by another one."));
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QCOMPARE(fixture.Exact("b.txt"), later);
        QCOMPARE(fixture.Exact("c.txt"), Written);
        QVERIFY(!JournalExists(fixture.Journal()));
    }

    void failureAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("thirdBack");
        QTest::newRow("OK goes on") << "OK" << true;
        QTest::newRow("Abort stops") << "&Abort" << false;
    }
    // A file that cannot be written now is reported with its reason; the
    // journal stays, and a later Undo puts back what is left.
    void failureAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, thirdBack);
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        fixture.Lock("b.txt");

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        Enqueue(ClickButton(answer));
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages().size(), 2);
        QCOMPARE(ShownMessages().at(1),
            QStringLiteral("Error: Unable to put back date/time for\rfile b.txt\r"
                           "The file is locked by another program."));
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QCOMPARE(fixture.Exact("b.txt"), Written);
        QCOMPARE(fixture.Exact("c.txt"), thirdBack ? FormerC : Written);
        QVERIFY(UndoFixture::UndoOffered(window));

        fixture.Unlock("b.txt");
        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QVERIFY(ShownMessages().at(0).startsWith(
            QString::fromLatin1(thirdBack ? "Confirm: Undo the last change for 1 file of"
                                          : "Confirm: Undo the last change for 2 files of")));
        QCOMPARE(fixture.Exact("b.txt"), FormerB);
        QCOMPARE(fixture.Exact("c.txt"), FormerC);
        QVERIFY(!UndoFixture::UndoOffered(window));
    }

    // One level: a new Change replaces the journal, but one that changed
    // no file (cancelled, every file failed) leaves it alone.
    void onlyAChangeThatChangedReplacesTheJournal()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);

        window.GrpSetTo->SetItemIndex(smSpecified);
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        window.MnuFileChangeClick();
        for (const char* name : { "a.txt", "b.txt", "c.txt" })
            fixture.Lock(name);
        fixture.ChangeAll(window,
            { ClickButton(QStringLiteral("OK")), ClickButton(QStringLiteral("OK")),
                ClickButton(QStringLiteral("OK")) });
        QCOMPARE(ShownMessages().size(), 6); // two Changes' questions, a question, three errors
        QVERIFY(ShownMessages().at(5).startsWith(QStringLiteral("Error: ")));
        for (const char* name : { "a.txt", "b.txt", "c.txt" })
            fixture.Unlock(name);

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QCOMPARE(fixture.Exact("c.txt"), FormerC);

        // A second Change after that one replaces it: Undo goes back to
        // the former times of this Change, not to those of the first.
        fixture.ChangeAll(window);
        fixture.SetExact("a.txt", FormerA);
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2010, 1, 2));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(fixture.Exact("a.txt"), FormerA);
        QCOMPARE(fixture.Exact("b.txt"), Written);
    }

    // A journal that cannot be written is said before any file is touched,
    // and the user chooses whether to change without it.
    void journalThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel touches nothing") << "Cancel";
        QTest::newRow("OK changes without undo") << "OK";
    }
    void journalThatCannotBeWritten()
    {
        QFETCH(QString, answer);
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        // The state folder's place is taken by a file.
        QDir().mkpath(QFileInfo(fixture.StateFolder()).path());
        QFile blocker(fixture.StateFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        fixture.ChangeAll(window, { ClickButton(answer) });
        QCOMPARE(ShownMessages().size(), 2);
        QCOMPARE(ShownMessages().at(1),
            QStringLiteral("Confirm: This change could not be undone: its record cannot be kept "
                           "in\r")
                + fixture.StateFolder()
                + QStringLiteral("\rA folder on its path is missing or not a folder.\rUndo Last "
                                 "Change will not be available for it.\rChange anyway?"));
        QCOMPARE(fixture.Exact("b.txt"), answer == "OK" ? Written : FormerB);
        QVERIFY(!UndoFixture::UndoOffered(window));
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
    }

    // A journal that does not decode is never undone: said once, removed.
    void brokenJournalIsRemoved()
    {
        UndoFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        const QStringList journals
            = QDir(fixture.StateFolder()).entryList({ QStringLiteral("last-change-*.journal") });
        QCOMPARE(journals.size(), 1);
        QFile journal(fixture.StateFolder() + QLatin1Char('/') + journals.at(0));
        QVERIFY(journal.open(QIODevice::ReadWrite));
        QVERIFY(journal.seek(20));
        QVERIFY(journal.write("\xff\xff\xff\xff", 4) == 4);
        journal.close();
        Clear();
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral(
                "Error: The record of the last change cannot be read.\rIt is removed.") });
        QCOMPARE(fixture.Exact("a.txt"), Written);
        QVERIFY(!UndoFixture::UndoOffered(window));
    }
};

QTEST_MAIN(TestUndoCommand)
#include "tst_undocommand.moc"
