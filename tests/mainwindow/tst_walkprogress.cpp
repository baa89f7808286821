// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a long Change or Undo through the window: unseen for a
// short walk, then files done of all and the current name, the event loop
// turning between files, and Cancel stopping the walk as Abort does.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "mainwindow/walkprogress.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// What the walk looked like at each write, seen from inside the write.
struct Seen {
    int writes = 0;
    int cancelAt = -1; // the write during which the user cancels
    QStringList labels; // the dialog's text, empty while it is not shown
    bool eventLoopTurned = false;
    int widest = 0; // the dialog's widest frame
};
Seen seen;

QProgressDialog* progressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

int watchingSetTimes(int fd, const struct timespec times[2])
{
    QProgressDialog* dialog = progressDialog();
    seen.labels.append(dialog ? dialog->labelText() : QString());
    if (dialog)
        seen.widest = qMax(seen.widest, dialog->frameGeometry().width());
    if (seen.writes++ == seen.cancelAt && dialog)
        dialog->findChild<QPushButton*>()->click();
    return ::futimens(fd, times);
}

class ProgressFixture : public WindowFixture {
public:
    ProgressFixture()
    {
        for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
            MakeFile(QString::fromLatin1(name), local(2001, 5, 1, 10));
        seen = Seen {};
        FileTimeTestHooks::SetTimesFunctionForTest(watchingSetTimes);
    }
    ~ProgressFixture()
    {
        FileTimeTestHooks::ResetTimesFunction();
        TWalkProgress::ShowAfter = std::chrono::milliseconds(500);
        TWalkProgress::RefreshInterval = std::chrono::milliseconds(50);
    }
    // Every walk is a long one: shown and refreshed at every file.
    static void ShowAtOnce()
    {
        TWalkProgress::ShowAfter = std::chrono::milliseconds(0);
        TWalkProgress::RefreshInterval = std::chrono::milliseconds(0);
    }
    void ChangeAll(TMainWindow& window)
    {
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 0, 0));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
    }
    QList<bool> Changed()
    {
        QList<bool> changed;
        for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
            changed.append(
                ModificationTime(Path(QString::fromLatin1(name))) == local(2005, 6, 7, 8));
        return changed;
    }
};
} // namespace

class TestWalkProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortWalkShowsNothing()
    {
        ProgressFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        QCOMPARE(seen.labels, QStringList(4, QString()));
        QCOMPARE(fixture.Changed(), QList<bool>(4, true));
    }

    void longWalkShowsFilesDoneAndName()
    {
        ProgressFixture fixture;
        TMainWindow& window = fixture.Open();
        ProgressFixture::ShowAtOnce();
        QTimer::singleShot(0, &window, [] { seen.eventLoopTurned = true; });
        fixture.ChangeAll(window);
        QCOMPARE(seen.labels,
            (QStringList { "0 of 4 files\na.txt", "1 of 4 files\nb.txt", "2 of 4 files\nc.txt",
                "3 of 4 files\nd.txt" }));
        QVERIFY(seen.eventLoopTurned);
        QCOMPARE(fixture.Changed(), QList<bool>(4, true));
        QVERIFY(!progressDialog());
        QCOMPARE(ShownMessages().size(), 1); // the question only
    }

    // Cancel stops before the next file, as Abort does: no box, the files
    // done keep their time and are undoable, the mode goes back.
    void cancelStopsTheChange()
    {
        ProgressFixture fixture;
        TMainWindow& window = fixture.Open();
        ProgressFixture::ShowAtOnce();
        seen.cancelAt = 1;
        fixture.ChangeAll(window);
        QCOMPARE(fixture.Changed(), (QList<bool> { true, true, false, false }));
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QVERIFY(!progressDialog());

        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QVERIFY(ShownMessages().at(0).startsWith(
            QStringLiteral("Confirm: Undo the last change for 2 files of")));
        QCOMPARE(fixture.Changed(), QList<bool>(4, false));
    }

    // The journal's look at every file and its writing show under lines of
    // their own; Cancel in either changes no file and keeps the previous
    // Change's journal, with nothing of the cancelled one left beside it.
    void cancelledPreparationChangesNothing_data()
    {
        QTest::addColumn<QString>("shownFirst");
        QTest::newRow("look") << QStringLiteral(
            "Recording the change for Undo\n0 of 4 files\na.txt");
        QTest::newRow("journal written")
            << QStringLiteral("Saving the record for Undo\n0 of 4 files\n");
    }
    void cancelledPreparationChangesNothing()
    {
        QFETCH(QString, shownFirst);
        const QString line = shownFirst.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
        ProgressFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window); // the previous Change, to 2005-06-07 08:00
        const QDir state(fixture.StateFolder());
        const QStringList journals = state.entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(journals.size(), 1);
        ProgressFixture::ShowAtOnce();
        QStringList shown;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            QProgressDialog* dialog = progressDialog();
            if (!dialog || !dialog->labelText().startsWith(line))
                return;
            shown.append(dialog->labelText());
            dialog->findChild<QPushButton*>()->click();
        });
        watcher.start();
        seen = Seen {};
        Clear();
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2006, 1, 2));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        watcher.stop();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(), shownFirst);
        QCOMPARE(seen.writes, 0);
        QCOMPARE(fixture.Changed(), QList<bool>(4, true)); // still the previous Change's time
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(state.entryList(QDir::Files | QDir::Hidden), journals);
        const TJournalLoad load = LoadJournal(QFile::encodeName(fixture.StateFolder()));
        QVERIFY(load.ok());
        QCOMPARE(load.journal.entries.size(), 4);
        QCOMPARE(load.journal.entries[0].state, TJournalState::Done);
    }

    // Undo's reading of its journal and its look at every file before its
    // question show too, and a Cancel in either asks nothing, touches
    // nothing and leaves the journal to a later Undo.
    void cancelledUndoPreparationTouchesNothing_data()
    {
        QTest::addColumn<QString>("shownFirst");
        QTest::newRow("journal read")
            << QStringLiteral("Reading the record of the last change\n0 of 4 files\n");
        QTest::newRow("look") << QStringLiteral(
            "Looking at the files of the last change\n0 of 4 files\na.txt");
    }
    void cancelledUndoPreparationTouchesNothing()
    {
        QFETCH(QString, shownFirst);
        const QString line = shownFirst.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
        ProgressFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        ProgressFixture::ShowAtOnce();
        QStringList shown;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            QProgressDialog* dialog = progressDialog();
            if (dialog && dialog->labelText().startsWith(line)) {
                shown.append(dialog->labelText());
                dialog->findChild<QPushButton*>()->click();
            }
        });
        watcher.start();
        Clear();
        window.MnuFileUndoClick();
        watcher.stop();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(), shownFirst);
        QVERIFY(ShownMessages().isEmpty());
        QCOMPARE(fixture.Changed(), QList<bool>(4, true));
        window.MnuFileClick();
        QVERIFY(window.MnuFileUndo->isEnabled());
        const TJournalLoad load = LoadJournal(QFile::encodeName(fixture.StateFolder()));
        QVERIFY(load.ok());
        QCOMPARE(load.journal.entries.size(), 4);
        QCOMPARE(load.journal.entries[3].state, TJournalState::Done);
    }

    // A name too long for the screen is shortened in its middle: the dialog
    // and its Cancel stay on the screen.
    void longNameFitsTheScreen()
    {
        ProgressFixture fixture;
        const QString name = QString(240, QLatin1Char('n')) + QStringLiteral("-the-end.txt");
        QCOMPARE(name.size(), 252);
        fixture.MakeFile(name, local(2001, 5, 1, 10));
        TMainWindow& window = fixture.Open();
        ProgressFixture::ShowAtOnce();
        fixture.ChangeAll(window);
        QCOMPARE(seen.labels.size(), 5);
        const QString shown = seen.labels.last().section(QLatin1Char('\n'), 1);
        QVERIFY2(shown.size() < name.size() && shown.endsWith(QStringLiteral("-the-end.txt"))
                && shown.contains(QChar(0x2026)),
            qPrintable(shown));
        QVERIFY2(seen.widest <= window.screen()->availableGeometry().width(),
            qPrintable(QString::number(seen.widest)));
    }

    // A short walk stays short while its failure boxes wait for the user: no
    // progress behind a box, nor popping up between two.
    void boxTimeIsNoWalkTime()
    {
        ProgressFixture fixture;
        for (const char* name : { "b.txt", "c.txt" })
            QCOMPARE(::chmod(QFile::encodeName(fixture.Path(QString::fromLatin1(name))).constData(),
                         0444),
                0);
        TMainWindow& window = fixture.Open();
        QList<bool> progressBehindBox;
        const auto slowOk = [&progressBehindBox](QDialog& box) {
            QTest::qWait(400);
            progressBehindBox.append(progressDialog() != nullptr);
            ClickButton(QStringLiteral("OK"))(box);
        };
        window.GrpSetTo->SetItemIndex(smSpecified);
        Enqueue(ClickButton(QStringLiteral("OK")));
        Enqueue(slowOk);
        Enqueue(slowOk);
        window.MnuFileChangeClick();
        QCOMPARE(ShownMessages().size(), 3);
        QCOMPARE(progressBehindBox, (QList<bool> { false, false }));
        QCOMPARE(seen.labels, QStringList(2, QString()));
    }

    // A cancelled Undo keeps what it did not reach undoable, without a box.
    void cancelStopsTheUndo()
    {
        ProgressFixture fixture;
        TMainWindow& window = fixture.Open();
        fixture.ChangeAll(window);
        ProgressFixture::ShowAtOnce();
        seen = Seen {};
        seen.cancelAt = 0;
        Clear();
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(seen.labels.first(), QStringLiteral("0 of 4 files\na.txt"));
        QCOMPARE(fixture.Changed(), (QList<bool> { false, true, true, true }));
        window.MnuFileClick();
        QVERIFY(window.MnuFileUndo->isEnabled());
    }
};

QTEST_MAIN(TestWalkProgress)
#include "tst_walkprogress.moc"
