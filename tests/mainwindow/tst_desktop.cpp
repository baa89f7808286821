// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a desktop session meets it: real keys and clicks through the
// window system, focus moved by the window manager or compositor, frames and
// placement. What the offscreen platform cannot show (it has no frames and
// moves no focus) is tested here, on X11 and on Wayland; what only X11 has
// (clicks from outside, places and frames) skips on Wayland.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include "about/aboutbox.h"
#include "filetime/filetime.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filelistbox.h"
#include "desktopfixture.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
QDateTime local(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

void writeSettings(WindowFixture& fixture, const QString& position)
{
    QFile file(fixture.IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Position]\n" + position.toUtf8());
}

// Why the placement tests skip on Wayland.
constexpr char NoPlaces[] = "a client can neither learn nor set its place, nor see its frame";

QRect storedBounds(WindowFixture& fixture)
{
    QSettings ini(fixture.IniPath(), QSettings::IniFormat);
    return QRect(ini.value(QStringLiteral("Position/Left")).toInt(),
        ini.value(QStringLiteral("Position/Top")).toInt(),
        ini.value(QStringLiteral("Position/Width")).toInt(),
        ini.value(QStringLiteral("Position/Height")).toInt());
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QPoint rowCentre(TFileListBox* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}
} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { REQUIRE_DESKTOP(); }

    // What the user typed into a picker, still in it, is what the question
    // shows and what OK writes, whichever key starts the command.
    void typedPickerValue_data()
    {
        QTest::addColumn<bool>("datePicker");
        QTest::addColumn<QString>("keys");
        QTest::newRow("day, Enter") << true << "Return";
        QTest::newRow("day, Alt+C") << true << "alt+c";
        QTest::newRow("hour, Enter") << false << "Return";
        QTest::newRow("hour, Alt+C") << false << "alt+c";
    }
    void typedPickerValue()
    {
        QFETCH(bool, datePicker);
        QFETCH(QString, keys);
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 3, 10, 20, 30));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.GrpSetTo->SetItemIndex(smSpecified);
        TDateTimePicker* picker = datePicker ? window.DatePicker : window.TimePicker;
        picker->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(picker->hasFocus());
        picker->setSelectedSection(
            datePicker ? QDateTimeEdit::DaySection : QDateTimeEdit::HourSection);
        QVERIFY(Desktop::Type(QStringLiteral("17")));
        QVERIFY(picker->hasFocus());

        QString question;
        Enqueue([&question](QDialog& dialog) {
            question = ShownMessages().value(0);
            ClickButton(QStringLiteral("OK"))(dialog);
        });
        QVERIFY(Desktop::Key(keys));
        QTRY_VERIFY(!question.isEmpty());

        const QDateTime expected
            = datePicker ? local(2001, 5, 17, 10, 20, 30) : local(2001, 5, 3, 17, 20, 30);
        QVERIFY2(question.contains(DateToText(DateTimeFromParts(expected.date(), QTime())))
                && question.contains(
                    TimeToText(DateTimeFromParts(QDate(1899, 12, 30), expected.time()))),
            qPrintable(question));
        QTRY_COMPARE(ModificationTime(fixture.Path(QStringLiteral("a.txt"))), expected);
    }

    // After Change the disabled Change button leaves the focus with the
    // window: Enter, Space and "x" then close nothing.
    void keysAfterChange()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), local(2001, 5, 3, 10, 20, 30));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.GrpSetTo->SetItemIndex(smLowest);
        window.BtnChange->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.BtnChange->hasFocus());
        Enqueue(ClickButton(QStringLiteral("OK")));
        QVERIFY(Desktop::Key(QStringLiteral("Return")));
        QTRY_COMPARE(window.SetMode(), smNoChange);
        QVERIFY(!window.BtnChange->isEnabled());
        QVERIFY(!window.BtnClose->hasFocus());
        for (const QString& key :
            { QStringLiteral("Return"), QStringLiteral("space"), QStringLiteral("x") })
            QVERIFY(Desktop::Key(key));
        QTest::qWait(200);
        QVERIFY(window.isVisible());
        QCOMPARE(window.SetMode(), smNoChange);
        QCOMPARE(UnansweredCount(), 0);
    }

    // Enter with the focus on Exit presses Exit.
    void enterOnExit()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.GrpSetTo->SetItemIndex(smLowest);
        window.BtnClose->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.BtnClose->hasFocus());
        QVERIFY(Desktop::Key(QStringLiteral("Return")));
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(ShownMessages().isEmpty());
    }

    // A right click only opens the control's popup: the selection, the
    // current item and the focus stay, so a typed mask is not applied.
    void rightClickOpensPopupOnly()
    {
        REQUIRE_CLICKS();
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        TFileListBox* list = window.FileListBox;
        list->SetSelected(0, true);
        list->SetSelected(1, true);
        window.FileMask->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.FileMask->hasFocus());
        window.FileMask->setText(QStringLiteral("c*"));

        QSignalSpy opened(window.PopFiles, &QMenu::aboutToShow);
        QVERIFY(Desktop::Click(list->viewport(), rowCentre(list, 2), 3));
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(Desktop::Key(QStringLiteral("Escape")));
        QTRY_VERIFY(!window.PopFiles->isVisible());

        QCOMPARE(list->Count(), 3);
        QCOMPARE(list->SelCount(), 2);
        QVERIFY(list->Selected(0) && list->Selected(1) && !list->Selected(2));
        QCOMPARE(list->ItemIndex(), 0);
        QVERIFY(window.FileMask->hasFocus());

        // The other two popups: the mask field's own and the date picker's.
        QSignalSpy infoOpened(window.PopFileInfo, &QMenu::aboutToShow);
        QVERIFY(Desktop::Click(window.DirectoryListBox->viewport(), QPoint(20, 8), 3));
        QTRY_COMPARE(infoOpened.size(), 1);
        QVERIFY(Desktop::Key(QStringLiteral("Escape")));
        QTRY_VERIFY(!window.PopFileInfo->isVisible());
        QVERIFY(window.FileMask->hasFocus());
        QCOMPARE(list->Count(), 3);
    }

    // A click below the last file picks the last file, so that the
    // suggestion follows what Change would work on.
    void clickBelowLastFile()
    {
        REQUIRE_CLICKS();
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        TFileListBox* list = window.FileListBox;
        window.GrpSetTo->SetItemIndex(smLowest);
        list->SetSelected(0, true);
        list->SetSelected(1, true);
        const QRect last = list->visualRect(list->model()->index(2, 0));
        QVERIFY(last.bottom() + 20 < list->viewport()->height());
        QVERIFY(Desktop::Click(list->viewport(), QPoint(last.center().x(), last.bottom() + 15)));
        QTRY_COMPARE(list->ItemIndex(), 2);
        QCOMPARE(list->SelCount(), 1);
        QVERIFY(list->Selected(2));
        QCOMPARE(QDateTime(window.DatePicker->date(), window.TimePicker->time()),
            local(2003, 7, 4, 12, 0, 0));
    }

    // A File shortcut from the mask field runs the File menu's opening
    // handler first: opened in No Change the menu left Change disabled, and
    // Alt+C in Lowest must enable it again before it runs.
    void shortcutRunsFileMenuOpening()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        QSignalSpy opened(window.MnuFile, &QMenu::aboutToShow);
        QVERIFY(Desktop::Key(QStringLiteral("F10")));
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(!window.MnuFileChange->isEnabled());
        QVERIFY(Desktop::Key(QStringLiteral("Escape Escape")));
        QTRY_VERIFY(!window.MnuFile->isVisible());

        window.GrpSetTo->SetItemIndex(smLowest);
        window.FileMask->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.FileMask->hasFocus());
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QVERIFY(Desktop::Key(QStringLiteral("alt+c")));
        QTRY_COMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().first().startsWith(QStringLiteral("Confirm: Change date/time")));
    }

    // Ctrl+Z typed in the mask field undoes the typing there, with a change
    // to undo as without; in the file list it asks to undo the change.
    void ctrlZInTheMaskField()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        for (const bool undoable : { false, true }) {
            if (undoable) {
                window.GrpSetTo->SetItemIndex(smLowest);
                Enqueue(ClickButton(QStringLiteral("OK")));
                window.BtnChange->click();
            }
            QCOMPARE(window.MnuFileUndo->isEnabled(), undoable);
            QVERIFY(Desktop::ShowActive(window));
            Clear();
            window.FileMask->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(window.FileMask->hasFocus());
            window.FileMask->end(false);
            QVERIFY(Desktop::Type(QStringLiteral("x")));
            QTRY_COMPARE(window.FileMask->text(), QStringLiteral("*.*x"));
            QVERIFY(Desktop::Key(QStringLiteral("ctrl+z")));
            QTRY_COMPARE(window.FileMask->text(), QStringLiteral("*.*"));
            QTest::qWait(200);
            QVERIFY2(ShownMessages().isEmpty(), qPrintable(ShownMessages().join(u'|')));
        }

        window.FileListBox->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.FileListBox->hasFocus());
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QVERIFY(Desktop::Key(QStringLiteral("ctrl+z")));
        QTRY_COMPARE(ShownMessages().size(), 1);
        QVERIFY(
            ShownMessages().first().startsWith(QStringLiteral("Confirm: Undo the last change")));
    }

    // The desktop's keys as the X server delivers them: F5 is Refresh,
    // Shift+F10 and the Menu key open the focused control's popup once,
    // Ctrl+Q is Exit.
    void desktopKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("F5") << "F5";
        QTest::newRow("Shift+F10") << "shift+F10";
        QTest::newRow("Menu") << "Menu";
        QTest::newRow("Ctrl+Q") << "ctrl+q";
    }
    void desktopKeys()
    {
        QFETCH(QString, keys);
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.FileListBox->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.FileListBox->hasFocus());
        fixture.MakeFile(QStringLiteral("d.txt"), local(2004, 1, 1, 9, 0, 0));
        QSignalSpy opened(window.PopFiles, &QMenu::aboutToShow);
        QVERIFY(Desktop::Key(keys));
        if (keys == QLatin1String("F5")) {
            QTRY_COMPARE(window.FileListBox->Count(), 4);
        } else if (keys == QLatin1String("ctrl+q")) {
            QTRY_VERIFY(!window.isVisible());
            QVERIFY(QFile::exists(fixture.IniPath()));
        } else {
            QTRY_COMPARE(opened.size(), 1);
            QTest::qWait(200);
            QCOMPARE(opened.size(), 1);
            QVERIFY(Desktop::Key(QStringLiteral("Escape")));
            QTRY_VERIFY(!window.PopFiles->isVisible());
            QCOMPARE(window.FileListBox->Count(), 3);
        }
        QCOMPARE(UnansweredCount(), 0);
    }

    // The stored bounds are the outer bounds: applied as such, so that
    // closing and starting again keeps the place and size.
    void placementIsStable_data()
    {
        QTest::addColumn<QString>("position");
        QTest::newRow("placed") << "Left=100\nTop=120\nWidth=600\nHeight=420\n";
        QTest::newRow("other size") << "Left=200\nTop=60\nWidth=640\nHeight=480\n";
        QTest::newRow("at the origin") << "Left=0\nTop=0\nWidth=640\nHeight=480\n";
    }
    void placementIsStable()
    {
        REQUIRE_X11(NoPlaces);
        QFETCH(QString, position);
        WindowFixture fixture;
        writeSettings(fixture, position);
        const QStringList keys = position.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QRect stored(keys[0].mid(5).toInt(), keys[1].mid(4).toInt(), keys[2].mid(6).toInt(),
            keys[3].mid(7).toInt());
        for (int run = 0; run < 3; ++run) {
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            QTRY_COMPARE_WITH_TIMEOUT(Desktop::OuterBounds(window), stored, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(Desktop::Settled(window), 10000);
            QVERIFY(window.close());
            fixture.window.reset();
            QCOMPARE(storedBounds(fixture), stored);
        }
    }

    // A missing Left or Top keeps the window system's choice for that edge.
    void missingEdgeKeepsTheSystemsChoice()
    {
        REQUIRE_X11(NoPlaces);
        WindowFixture fixture;
        QPoint chosen;
        {
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            chosen = Desktop::OuterBounds(window).topLeft();
            fixture.window.reset();
        }
        writeSettings(fixture, QStringLiteral("Left=300\n"));
        {
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            QTRY_COMPARE_WITH_TIMEOUT(
                Desktop::OuterBounds(window).topLeft(), QPoint(300, chosen.y()), 10000);
            fixture.window.reset();
        }
        writeSettings(fixture, QStringLiteral("Top=200\n"));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        QTRY_COMPARE_WITH_TIMEOUT(
            Desktop::OuterBounds(window).topLeft(), QPoint(chosen.x(), 200), 10000);
    }

    // Closed maximised, the window comes back over the same area with its
    // frame on the screen; a title bar off every screen comes back onto it;
    // absurd sizes are held to the screen.
    void placementStaysOnTheScreen_data()
    {
        QTest::addColumn<QString>("position");
        QTest::newRow("title bar above the screen")
            << "Left=100\nTop=-2000\nWidth=600\nHeight=420\n";
        QTest::newRow("far right") << "Left=90000\nTop=100\nWidth=600\nHeight=420\n";
        QTest::newRow("absurd")
            << "Left=2147483647\nTop=2147483647\nWidth=2147483647\nHeight=2147483647\n";
        QTest::newRow("absurd negative")
            << "Left=-2147483647\nTop=-2147483647\nWidth=-2147483647\nHeight=-2147483647\n";
    }
    void placementStaysOnTheScreen()
    {
        REQUIRE_X11(NoPlaces);
        QFETCH(QString, position);
        WindowFixture fixture;
        writeSettings(fixture, position);
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        const QRect area = window.screen()->availableGeometry();
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(Desktop::OuterBounds(window)),
            qPrintable(rectText(Desktop::OuterBounds(window))), 10000);
        QVERIFY(window.width() >= TMainWindow::MinOuterWidth - 8);
    }

    // Closed maximised, the window comes back over the same area: it covers
    // the available area (a maximised frame may hide its border, so a pixel
    // either way counts as covering) with its title bar on the screen.
    void maximisedComesBackOverTheSameArea()
    {
        REQUIRE_X11(NoPlaces);
        WindowFixture fixture;
        QRect area;
        auto covers = [&area](const QRect& outer) {
            return outer.contains(area.adjusted(1, 1, -1, -1))
                && area.adjusted(-1, -1, 1, 1).contains(outer);
        };
        {
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            area = window.screen()->availableGeometry();
            window.showMaximized();
            QTRY_VERIFY(window.isMaximized());
            QTRY_VERIFY2_WITH_TIMEOUT(covers(Desktop::OuterBounds(window)),
                qPrintable(rectText(Desktop::OuterBounds(window))), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(Desktop::Settled(window), 10000);
            QVERIFY(window.close());
            fixture.window.reset();
        }
        QVERIFY2(covers(storedBounds(fixture)), qPrintable(rectText(storedBounds(fixture))));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        QTRY_VERIFY2_WITH_TIMEOUT(
            covers(Desktop::OuterBounds(window)) && area.contains(Desktop::OuterBounds(window)),
            qPrintable(rectText(Desktop::OuterBounds(window))), 10000);
    }

    // On a first run the window system places the window after the command
    // line's paths are opened: the box that names what was left out still
    // comes over the window.
    void leftOutBoxIsOverTheWindow()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("other")));
        fixture.MakeFile(QStringLiteral("other/x.txt"), local(2004, 1, 1, 9, 0, 0));
        QRect box;
        QRect frame;
        QString notOver;
        bool shown = false;
        Enqueue([&](QDialog& dialog) {
            // Wayland tells no positions: there the box must be the window's
            // transient child, floating over it with the focus.
            notOver = Desktop::NotOverWindow(dialog, *fixture.window);
            if (!Desktop::OnWayland()) {
                if (!QTest::qWaitFor([&] { return !Desktop::OuterBounds(dialog).isNull(); }, 10000))
                    qWarning("the box was never framed");
                box = Desktop::OuterBounds(dialog);
                frame = Desktop::OuterBounds(*fixture.window);
            }
            shown = true;
            ClickButton(QStringLiteral("OK"))(dialog);
        });
        TMainWindow& window = fixture.Open();
        window.OpenPaths({ QFile::encodeName(fixture.Path(QStringLiteral("a.txt"))),
            QFile::encodeName(fixture.Path(QStringLiteral("other/x.txt"))) });
        QTRY_VERIFY_WITH_TIMEOUT(shown, 15000);
        QVERIFY2(notOver.isEmpty(), qPrintable(notOver));
        if (!Desktop::OnWayland())
            QVERIFY2(frame.contains(box.center()),
                qPrintable(rectText(box) + QStringLiteral(" over ") + rectText(frame)));
        QCOMPARE(ShownMessages().size(), 1);
    }

    // The titles on screen are exactly the dialogs' own: the window manager
    // or compositor shows nothing appended to them.
    void dialogTitles()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        TAboutBox about(&window);
        window.SetAboutBox(&about);
        QStringList titles;
        auto takeTitle = [&titles](QDialog& dialog) {
            // Each dialog closes, whatever it shows, so that a fault fails
            // the comparison below rather than hanging the test.
            (void)QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }, 10000);
            (void)QTest::qWaitFor([] { return !Desktop::ActiveTitle().isEmpty(); }, 10000);
            titles.append(Desktop::ActiveTitle());
            dialog.close();
        };
        Enqueue(takeTitle);
        MessageDlg(QStringLiteral("Question?"), TMsgDlgType::Confirmation,
            { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel }, TMsgDlgBtn::OK, TMsgDlgBtn::Cancel,
            TMsgDlgBtn::Cancel);
        Enqueue(takeTitle);
        MessageDlg(QStringLiteral("Drive not ready"), TMsgDlgType::Error, { TMsgDlgBtn::OK },
            TMsgDlgBtn::OK, TMsgDlgBtn::OK, TMsgDlgBtn::OK);
        Enqueue(takeTitle);
        window.MnuHlpAboutClick();
        QCOMPARE(titles,
            (QStringList {
                QStringLiteral("Confirm"), QStringLiteral("Error"), QStringLiteral("About") }));
        QCOMPARE(window.windowHandle()->title(), QStringLiteral("Stampkin"));
    }

    // The arrow keys wrap around in the mode group.
    void modeGroupArrowsWrap()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.GrpSetTo->SetItemIndex(smHighest);
        window.GrpSetTo->Button(smHighest)->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.GrpSetTo->Button(smHighest)->hasFocus());
        QVERIFY(Desktop::Key(QStringLiteral("Down")));
        QTRY_COMPARE(window.SetMode(), smNow);
        QVERIFY(Desktop::Key(QStringLiteral("Down")));
        QTRY_COMPARE(window.SetMode(), smNoChange);
        QVERIFY(window.GrpSetTo->Button(smNoChange)->hasFocus());
        QVERIFY(Desktop::Key(QStringLiteral("Up")));
        QTRY_COMPARE(window.SetMode(), smNow);
        QVERIFY(window.GrpSetTo->Button(smNow)->hasFocus());
    }
};

STAMPKIN_DESKTOP_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
