// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog of the window as a desktop shows it, on X11 and on Wayland:
// opened by real keys where the user opens it so, over the window (its
// transient child, kept above it by the window system) with the focus, and
// answered by real keys.
#include <sys/stat.h>

#include <QApplication>
#include <QFontDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include "about/aboutbox.h"
#include "filetime/filetime.h"
#include "mainwindow/walkprogress.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/fontdialog.h"
#include "desktopfixture.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// What a dialog answered with real keys showed: why it was not over the
// window (empty when it was), and its details.
struct Answered {
    QString fault;
    QString details;
    bool shown = false;
};

// Checks that the dialog is over the window, then answers it with real
// keys. A dialog that is not, or that the keys do not close, is closed, so
// that the test fails rather than hangs.
Answer overWindowThenKeys(const QWidget& window, const QString& keys, Answered& answered)
{
    return [&window, keys, &answered](QDialog& dialog) {
        answered.shown = true;
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            answered.details = Details(*box);
        answered.fault = Desktop::NotOverWindow(dialog, window);
        if (answered.fault.isEmpty() && !Desktop::Key(keys))
            answered.fault = QStringLiteral("the keys could not be sent");
        if (answered.fault.isEmpty()
            && !QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 10000))
            answered.fault = QStringLiteral("the keys did not answer it");
        if (dialog.isVisible())
            dialog.close();
    };
}

// The progress dialog, while a walk shows it.
QProgressDialog* progressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The write of the first file asks the window's thread (the walk writes on
// a thread of its own) to find the progress dialog over the window and to
// press Escape in it; the window does so as it shows the second file, before
// that file is written, and the key stops the walk there.
struct ProgressWatch {
    const QWidget* window = nullptr;
    int writes = 0;
    QString fault = QStringLiteral("never shown");
};
ProgressWatch progressWatch;

int escapeInProgress(int fd, const struct timespec times[2])
{
    if (progressWatch.writes++ == 0) {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QProgressDialog* dialog = progressDialog();
                // Placed by the window manager since it was shown.
                QTest::qWait(200);
                progressWatch.fault = !dialog
                    ? QStringLiteral("not shown")
                    : Desktop::NotOverWindow(*dialog, *progressWatch.window);
                if (progressWatch.fault.isEmpty() && !Desktop::Key(QStringLiteral("Escape")))
                    progressWatch.fault = QStringLiteral("the key could not be sent");
            },
            Qt::QueuedConnection);
    }
    return ::futimens(fd, times);
}
} // namespace

class TestDesktopDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { REQUIRE_DESKTOP(); }

    // The question before a Change, with its details: Enter is OK, Escape
    // is Cancel.
    void confirmWithDetails_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Enter") << "Return" << true;
        QTest::newRow("Escape") << "Escape" << false;
    }
    void confirmWithDetails()
    {
        QFETCH(QString, answer);
        QFETCH(bool, changed);
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 3, 10));
        fixture.MakeFile(QStringLiteral("b.txt"), local(2001, 5, 4, 10));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 0, 0));
        Answered answered;
        Enqueue(overWindowThenKeys(window, answer, answered));
        QVERIFY(Desktop::Key(QStringLiteral("alt+c")));
        QTRY_VERIFY(answered.shown);
        QTRY_COMPARE(Pending(), 0);
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        QVERIFY2(answered.details.contains(QStringLiteral("a.txt"))
                && answered.details.contains(QStringLiteral("b.txt")),
            qPrintable(answered.details));
        QTRY_COMPARE(
            ModificationTime(fixture.Path(QStringLiteral("a.txt"))) == local(2005, 6, 7, 8),
            changed);
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("b.txt"))) == local(2005, 6, 7, 8),
            changed);
        QCOMPARE(UnansweredCount(), 0);
    }

    // An error box and the program's default error display.
    void errors_data()
    {
        QTest::addColumn<bool>("defaultDisplay");
        QTest::addColumn<QString>("answer");
        QTest::newRow("error box, Enter") << false << "Return";
        QTest::newRow("error box, Escape") << false << "Escape";
        QTest::newRow("default error display, Enter") << true << "Return";
    }
    void errors()
    {
        QFETCH(bool, defaultDisplay);
        QFETCH(QString, answer);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        Answered answered;
        Enqueue(overWindowThenKeys(window, answer, answered));
        if (defaultDisplay)
            window.ApplicationException(Exception(QStringLiteral("The disk is on fire")));
        else
            MessageDlg(QStringLiteral("Drive not ready"), TMsgDlgType::Error, { TMsgDlgBtn::OK },
                TMsgDlgBtn::OK, TMsgDlgBtn::OK, TMsgDlgBtn::OK);
        QVERIFY(answered.shown);
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        QVERIFY(window.isVisible());
    }

    // The progress of a long Change: Escape in it stops the walk before the
    // file it shows.
    void progress()
    {
        WindowFixture fixture;
        for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
            fixture.MakeFile(QString::fromLatin1(name), local(2001, 5, 1, 10));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        progressWatch = ProgressWatch { &window };
        FileTimeTestHooks::SetTimesFunctionForTest(escapeInProgress);
        TWalkProgress::ShowAfter = std::chrono::milliseconds(0);
        TWalkProgress::RefreshInterval = std::chrono::milliseconds(0);
        struct Restore {
            ~Restore()
            {
                FileTimeTestHooks::ResetTimesFunction();
                TWalkProgress::ShowAfter = std::chrono::milliseconds(500);
                TWalkProgress::RefreshInterval = std::chrono::milliseconds(50);
            }
        } restore;

        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 0, 0));
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileChangeClick();
        QVERIFY2(progressWatch.fault.isEmpty(), qPrintable(progressWatch.fault));
        QList<bool> changed;
        for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
            changed.append(
                ModificationTime(fixture.Path(QString::fromLatin1(name))) == local(2005, 6, 7, 8));
        QCOMPARE(changed, (QList<bool> { true, false, false, false }));
        QVERIFY(!progressDialog());
    }

    // F1 opens the about box; Enter closes it (Escape is not bound).
    void aboutBox()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        TAboutBox about(&window);
        window.SetAboutBox(&about);
        QVERIFY(Desktop::ShowActive(window));
        Answered answered;
        Enqueue(overWindowThenKeys(window, QStringLiteral("Return"), answered));
        QVERIFY(Desktop::Key(QStringLiteral("F1")));
        QTRY_VERIFY(answered.shown);
        QTRY_COMPARE(Pending(), 0);
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        QTRY_VERIFY(!about.isVisible());
        QCOMPARE(UnansweredCount(), 0);
    }

    // The two font dialogs, from the Options menu by its keys: Escape leaves
    // the font as it was, Enter takes the choice.
    void fontDialogs_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("fileInfo");
        QTest::newRow("file info") << "alt+o f f" << true;
        QTest::newRow("date/time") << "alt+o f d" << false;
    }
    void fontDialogs()
    {
        QFETCH(QString, keys);
        QFETCH(bool, fileInfo);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        TFontDialog* fontDialog = fileInfo ? window.FontDlgFileInfo : window.FontDlgDateTime;
        const TFontSpec before = fontDialog->Font();

        // Another face, so that taking the choice changes the font.
        const QString chosenFace = QStringLiteral("DejaVu Serif");
        QVERIFY(before.name != chosenFace);
        auto chooseFace = [&chosenFace](QDialog& dialog) {
            auto* font = qobject_cast<QFontDialog*>(&dialog);
            if (font)
                font->setCurrentFont(QFont(chosenFace, 14));
            return font != nullptr;
        };
        Answered answered;
        bool isFontDialog = false;
        Enqueue([&](QDialog& dialog) {
            isFontDialog = chooseFace(dialog);
            overWindowThenKeys(window, QStringLiteral("Escape"), answered)(dialog);
        });
        QVERIFY(Desktop::Key(keys));
        QTRY_VERIFY(answered.shown);
        QTRY_COMPARE(Pending(), 0);
        QVERIFY(isFontDialog);
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        QCOMPARE(fontDialog->Font(), before);

        answered = Answered {};
        Enqueue([&](QDialog& dialog) {
            chooseFace(dialog);
            overWindowThenKeys(window, QStringLiteral("Return"), answered)(dialog);
        });
        QVERIFY(Desktop::Key(keys));
        QTRY_VERIFY(answered.shown);
        QTRY_COMPARE(Pending(), 0);
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        QTRY_COMPARE(fontDialog->Font().name, chosenFace);
        QCOMPARE(UnansweredCount(), 0);
    }

    // The close question: a settings file that cannot be written asks
    // whether to close all the same; Escape keeps the window open, Enter
    // closes it.
    void closeQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << "Return" << true;
        QTest::newRow("Escape") << "Escape" << false;
    }
    void closeQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        WindowFixture fixture;
        // A folder where the file should be: no file can be written there.
        QVERIFY(QDir().mkpath(fixture.IniPath()));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        Answered answered;
        Enqueue(overWindowThenKeys(window, answer, answered));
        QVERIFY(Desktop::Key(QStringLiteral("alt+x")));
        QTRY_VERIFY(answered.shown);
        QTRY_COMPARE(Pending(), 0);
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        QVERIFY2(ShownMessages().value(0).startsWith(QStringLiteral("Error: Unable to write to")),
            qPrintable(ShownMessages().value(0)));
        QTRY_COMPARE(window.isVisible(), !closes);
        QTest::qWait(200);
        QCOMPARE(window.isVisible(), !closes);
    }
};

STAMPKIN_DESKTOP_TEST_MAIN(TestDesktopDialogs)
#include "tst_desktopdialogs.moc"
