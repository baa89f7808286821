// SPDX-License-Identifier: GPL-3.0-or-later
// The window as laid out: places and sizes at the design size, the tab
// order, the menus, the key routing, the pane-width rule in the live window
// and the error display.
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QFontDialog>
#include <QMap>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionGroupBox>
#include <QTranslator>

#include "about/aboutbox.h"
#include "adjustdates/adjustdatesdialog.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/fontdialog.h"
#include "fakesystemcalls.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

// Drives a live main window through its controls, menus and keys, and checks what the user would
// see. A WindowFixture supplies the folder, the settings path and, in nearly all tests, the opened
// window. Commands that show a modal box block until it is answered, so a test first queues its
// answers with Enqueue, then runs the command, then reads ShownMessages; Clear lets the next step
// count its boxes from zero. Slots ending in _data fill the rows for the slot of the same name,
// which Qt Test runs once per row with a new fixture. Menu tests share one table of items and
// effects.
class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // Searches the whole tree below the window by object name and gives null for a name no control
    // has. geometryAtDesignSize tests for that; the F5 and Shift+F10 tests set the focus on the
    // result at once, so their rows must name existing controls.
    static QWidget* child(TMainWindow& window, const QString& name)
    {
        return window.findChild<QWidget*>(name);
    }

    // Every menu and popup item, and what its handler does.
    static QList<QPair<const char*, const char*>> menuItemEffects()
    {
        // The first string is the action's object name, looked up with findChild; the second is a
        // key of the effects map in menuItemsRunTheirHandlers. A menu item and its popup twin
        // share one effect because they stand for the same command. A new item needs a row here,
        // or everyMenuItemIsInTheTable fails, and a new effect needs an entry in that map as well.
        return {
            { "MnuFileSelectAll", "select all" },
            { "MnuFileDeselectAll", "deselect all" },
            { "MnuFileRefresh", "refresh" },
            { "MnuFileChange", "change" },
            { "MnuFileUndo", "undo" },
            { "MnuFileAdjustDates", "adjust dates" },
            { "MnuFileExit", "exit" },
            { "PopFilesSelectAll", "select all" },
            { "PopFilesDeselectAll", "deselect all" },
            { "PopFilesRefresh", "refresh" },
            { "PopFilesChange", "change" },
            { "PopFilesUndo", "undo" },
            { "PopFilesAdjustDates", "adjust dates" },
            { "PopFilesFont", "file info font" },
            { "MnuOptCalendar", "calendar" },
            { "MnuOptFontFileInfo", "file info font" },
            { "MnuOptFontDateTime", "date/time font" },
            { "MnuHlpAbout", "about" },
            { "PopFileInfoFont", "file info font" },
            { "PopDateCalendar", "calendar" },
            { "PopDateFont", "date/time font" },
        };
    }

private Q_SLOTS:
    // Places are relative to each control's parent, as geometry() reports them, and they have to
    // add up. Across the left panel: 220 for GrpDir, 3 for the splitter and 170 for GrpFile make
    // 393, the width of PnlLeft. Down a group: the list starts at 18 and is 219 high, so the panel
    // below starts at 237; its 50 pixels end at 287, 2 short of the group's 289. Changing one row
    // usually means changing its neighbours.
    void geometryAtDesignSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("PnlRight") << "PnlRight" << QRect(395, 2, 115, 309);
        QTest::newRow("LblDate") << "LblDate" << QRect(6, 1, 102, 16);
        QTest::newRow("LblTime") << "LblTime" << QRect(6, 48, 102, 16);
        QTest::newRow("GrpSetTo") << "GrpSetTo" << QRect(6, 100, 102, 127);
        QTest::newRow("BtnChange") << "BtnChange" << QRect(6, 236, 102, 30);
        QTest::newRow("BtnClose") << "BtnClose" << QRect(6, 275, 102, 30);
        QTest::newRow("PnlLeft") << "PnlLeft" << QRect(2, 2, 393, 309);
        QTest::newRow("PnlBottom") << "PnlBottom" << QRect(0, 289, 393, 20);
        QTest::newRow("DirLabel") << "DirLabel" << QRect(8, 2, 425, 16);
        QTest::newRow("GrpDir") << "GrpDir" << QRect(0, 0, 220, 289);
        QTest::newRow("DirectoryListBox") << "DirectoryListBox" << QRect(2, 18, 216, 219);
        QTest::newRow("PnlDrive") << "PnlDrive" << QRect(2, 237, 216, 50);
        QTest::newRow("LblDrive") << "LblDrive" << QRect(8, 1, 200, 16);
        QTest::newRow("Splitter") << "Splitter" << QRect(220, 0, 3, 289);
        QTest::newRow("GrpFile") << "GrpFile" << QRect(223, 0, 170, 289);
        QTest::newRow("FileListBox") << "FileListBox" << QRect(2, 18, 166, 219);
        QTest::newRow("PnlMask") << "PnlMask" << QRect(2, 237, 166, 50);
        QTest::newRow("LblMask") << "LblMask" << QRect(8, 1, 150, 16);
    }
    void geometryAtDesignSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        // The design height is one pixel below the minimum the window keeps
        // for the user's sizing; the layout is measured at the design size.
        window.setMinimumSize(0, 0);
        // The menu bar takes its height out of the window, so it is added here to leave the panel
        // the full design height. The minimum has to be lifted before this call, since resize()
        // never goes below it.
        window.resize(TMainWindow::DesignClientWidth,
            TMainWindow::DesignClientHeight + window.menuBar()->height());
        QWidget* control = child(window, name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
    }

    // The window as it opens, with its own minimum still in force. In the table above the right
    // panel ends at 395 + 115 = 510 and the panels at 2 + 309 = 311, which with 2 pixels of border
    // gives 512 x 313; the minimum adds the one pixel that makes 314.
    void clientAreaAtDesignSize()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.centralWidget(), window.Panel);
        QCOMPARE(window.Panel->size(), QSize(512, 314));
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // the menu bar: the panel must start there, with neither a gap nor an overlap.
        QCOMPARE(window.Panel->geometry().top(), window.menuBar()->geometry().bottom() + 1);
    }

    // Edits and pickers take their height from their font: one line of text
    // plus the borders.
    void editHeightsFollowTheFont()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        const int before = window.FileMask->height();
        QCOMPARE(window.FileMask->width(), 150);
        QVERIFY(before >= window.FileMask->fontMetrics().height());
        // Sets the height in the font the dialog holds and applies it directly, without opening
        // the dialog. The 26 must then turn up as the pixel size of the file list and the folder
        // label, while the mask field grows in height only.
        window.FontDlgFileInfo->Font().height = 26;
        window.ApplyFileInfoFont();
        QVERIFY(window.FileMask->height() > before);
        QCOMPARE(window.FileMask->width(), 150);
        QCOMPARE(window.DatePicker->width(), 102);
        // Controls outside the five keep the design font.
        QCOMPARE(window.LblMask->font().pixelSize(), 13);
        QCOMPARE(window.FileListBox->font().pixelSize(), 26);
        QCOMPARE(window.DirLabel->font().pixelSize(), 26);
    }

    void firstFillComesBeforeTheWindowIsMade()
    {
        // A first read long enough for the wait cursor: the cursor is set,
        // on no window yet, and the window system learns of the window once
        // the controls are filled.
        WindowFixture fixture;
        // 20 files over the limit, so that the read counts as a long one. With fewer the wait
        // cursor need not appear and the count of reads with a cursor could stay at zero.
        for (int i = 0; i < QuickReadLimit + 20; ++i)
            fixture.MakeFile(
                QStringLiteral("f%1.txt").arg(i), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        // The window is built here and not by the fixture's Open, because the hook on the
        // directory reads has to be in place between construction and show(). Making the fixture's
        // folder the current one is what leads the window to these files.
        QDir::setCurrent(fixture.Folder());
        TMainWindow window;
        FakeSystemCalls calls;
        int readsWithCursor = 0;
        int readsWithWindow = 0;
        // Called on each directory read, in the middle of the window's own code, so it only counts
        // and leaves the checks until after show(). windowHandle() stays null until the native
        // window has been created, which makes it the sign of whether the window system knows the
        // window yet.
        calls.onReadDir = [&] {
            readsWithCursor += QGuiApplication::overrideCursor() ? 1 : 0;
            readsWithWindow += window.windowHandle() ? 1 : 0;
        };
        window.show();
        // This also proves that the hook ran at all. Without it the zero in the next check would
        // hold just as well if no read had been seen.
        QVERIFY(readsWithCursor > 0);
        QCOMPARE(readsWithWindow, 0);
        QVERIFY(window.windowHandle());
        QCOMPARE(window.FileListBox->Count(), QuickReadLimit + 20);
        // An override cursor stays until it is restored, so one left behind here would show over
        // the whole application.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void captionsAndMenus()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.windowTitle(), QStringLiteral("Stampkin"));
        // The application's icon, not one of the window's own as well (X11
        // would be sent both).
        QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        // With this attribute unset the window has no icon of its own and windowIcon() falls back
        // to the application's, which is why the two cache keys above agree.
        QVERIFY(!window.testAttribute(Qt::WA_SetWindowIcon));
        QCOMPARE(window.windowIcon().availableSizes().size(), 5);
        QCOMPARE(window.GrpSetTo->title(), QStringLiteral("&Set  Date/Time"));
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QCOMPARE(window.FileMask->text(), QStringLiteral("*.*"));
        // The part after the tab is the key shown at the right of the menu item. It belongs to the
        // action's text, so the whole string is compared; the popups repeat the key but mostly
        // carry no & letter.
        const QList<QPair<QAction*, QString>> items = {
            { window.MnuFileSelectAll, "&Select All\tCtrl+A" },
            { window.MnuFileDeselectAll, "&Deselect All\tCtrl+D" },
            { window.MnuFileRefresh, "&Refresh File Info\tCtrl+R" },
            { window.MnuFileChange, "&Change Date/Time\tAlt+C" },
            { window.MnuFileUndo, "&Undo Last Change\tCtrl+Z" },
            { window.MnuFileAdjustDates, "&Adjust Dates...\tCtrl+J" },
            { window.MnuFileExit, "E&xit\tAlt+X" },
            { window.MnuOptCalendar, "Drop Down &Calendar" },
            { window.MnuOptFontFileInfo, "&File Info..." },
            { window.MnuOptFontDateTime, "&Date/Time..." },
            { window.MnuHlpAbout, "&About...\tF1" },
            { window.PopFilesSelectAll, "Select All\tCtrl+A" },
            { window.PopFilesChange, "Change Date/Time\tAlt+C" },
            { window.PopFilesUndo, "Undo Last Change\tCtrl+Z" },
            { window.PopFilesAdjustDates, "Adjust Dates...\tCtrl+J" },
            { window.PopFilesFont, "&Font..." },
            { window.PopFileInfoFont, "&Font..." },
            { window.PopDateCalendar, "&Drop Down Calendar" },
            { window.PopDateFont, "&Font..." },
        };
        for (const auto& [item, caption] : items)
            QCOMPARE(item->text(), caption);
        QStringList titles;
        for (QAction* menu : window.menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList { "&File", "&Options", "&Help" }));
        // actions() counts separators too: 9 is the seven commands the effects table has for this
        // menu plus two further entries. The same sum holds for PopFiles below.
        QCOMPARE(window.MnuFile->actions().size(), 9);
        QCOMPARE(window.PopFiles->actions().size(), 9);
        // Undo comes right after Change in both.
        QCOMPARE(window.MnuFile->actions().indexOf(window.MnuFileUndo),
            window.MnuFile->actions().indexOf(window.MnuFileChange) + 1);
        QCOMPARE(window.PopFiles->actions().indexOf(window.PopFilesUndo),
            window.PopFiles->actions().indexOf(window.PopFilesChange) + 1);
    }

    // Every item of the menus and popups runs its own handler, after its
    // menu's opening step (as when the user opens the menu and picks it).
    // What each handler does shows apart from the others: the two font
    // dialogs differ in their effects, the questions in their words.
    void menuItemsRunTheirHandlers_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("effect");
        for (const auto& [item, effect] : menuItemEffects())
            QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(effect);
    }
    void menuItemsRunTheirHandlers()
    {
        QFETCH(QString, item);
        QFETCH(QString, effect);
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        // The window is handed this box so that the About handler opens this very object, and the
        // answer below can recognise it by its address. It is a local declared after the fixture,
        // so it goes before the window that is its parent.
        TAboutBox about(&window);
        window.SetAboutBox(&about);
        // In the No Change mode the Change items are disabled and the check for an enabled action
        // further down would fail. UpdateControls brings the controls into line with the mode
        // chosen here.
        window.GrpSetTo->SetItemIndex(smNow);
        window.UpdateControls();
        // Starts from a full selection. A new list has nothing selected, so a count of zero
        // afterwards would otherwise say nothing about the handler.
        if (effect == QLatin1String("deselect all"))
            window.MnuFileSelectAllClick();
        // Undo is offered only when there is a journal, so a real Change is run and confirmed
        // first. Its question is cleared away afterwards, because the check below wants exactly
        // one message, the one Undo shows.
        if (effect == QLatin1String("undo")) {
            Enqueue(ClickButton(QStringLiteral("OK")));
            window.MnuFileChangeClick();
            QCOMPARE(ShownMessages().size(), 1);
            Clear();
            SetCloseUnanswered(true);
        }
        // The fourth file appears after the window has read the folder, so the list still holds
        // three until the Refresh handler reads it again.
        if (effect == QLatin1String("refresh"))
            fixture.MakeFile(QStringLiteral("d.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        // The handler toggles an option that is not tied to this window, so its effect is measured
        // against the value found here and not against a fixed one.
        const bool calendarBefore = DropDownCalendar();
        // What the dialog was, taken while it is open.
        bool dialogShown = false;
        bool fontDialog = false;
        bool aboutShown = false;
        bool fontEffects = false;
        bool adjustShown = false;
        // One answer serves all rows. It notes what kind of dialog came up while the object still
        // exists, then rejects it, so a Change or an Undo is asked about but not carried out. Rows
        // whose handler opens no dialog leave the answer in the queue; the Clear at the end of the
        // test removes it.
        Enqueue([&](QDialog& dialog) {
            dialogShown = true;
            adjustShown = qobject_cast<TAdjustDatesDialog*>(&dialog) != nullptr;
            fontDialog = qobject_cast<QFontDialog*>(&dialog) != nullptr;
            aboutShown = &dialog == &about;
            // The file-info font's dialog offers underline and strike-out.
            for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
                fontEffects = fontEffects || box->isVisibleTo(&dialog);
            dialog.reject();
        });

        QAction* action = window.findChild<QAction*>(item);
        QVERIFY(action);
        // The menus an action belongs to are found through its associated objects. Exactly one is
        // expected: an action shared by two menus would leave open whose opening step has to run
        // before it.
        const QList<QObject*> menus = action->associatedObjects();
        QCOMPARE(menus.size(), 1);
        auto* menu = qobject_cast<QMenu*>(menus.first());
        QVERIFY(menu);
        // Runs the menu's opening step without putting a popup on the screen. It has to come
        // before the check for an enabled action, since that step decides whether Change and Undo
        // can be picked.
        Q_EMIT menu->aboutToShow();
        QVERIFY(action->isEnabled());
        action->trigger();

        const QStringList messages = ShownMessages();
        // True only when a single box was shown and it begins with these words. Change and Undo
        // both ask through a message box, so the wording is what tells them apart.
        const auto asked = [&](const char* start) {
            return messages.size() == 1 && messages.first().startsWith(QLatin1String(start));
        };
        // All effects are worked out after the one trigger, whatever the row. The loop below can
        // therefore also notice an item wired to a second handler or to the wrong one, not just
        // one that does nothing.
        const QMap<QString, bool> effects = {
            { "select all", window.FileListBox->SelCount() == 3 },
            { "deselect all", window.FileListBox->SelCount() == 0 },
            { "refresh", window.FileListBox->Count() == 4 },
            { "change", asked("Confirm: Change") },
            { "undo", asked("Confirm: Undo") },
            { "exit", !window.isVisible() },
            { "calendar", DropDownCalendar() != calendarBefore },
            { "file info font", fontDialog && fontEffects },
            { "date/time font", fontDialog && !fontEffects },
            { "about", aboutShown },
            { "adjust dates", adjustShown },
        };
        QVERIFY(effects.contains(effect));
        for (auto it = effects.begin(); it != effects.end(); ++it) {
            // A handler that runs shows its own effect and no other's.
            const bool expected = it.key() == effect;
            if (it.key() == QLatin1String("deselect all") || it.key() == QLatin1String("refresh"))
                continue; // the untouched list has no selection, and reads as it was
            QVERIFY2(it.value() == expected, qPrintable(it.key()));
        }
        // The two effects the loop passes over are checked here, in their own rows only. There the
        // setup above has made the result differ from the starting state: three files selected
        // beforehand, or a fourth file added.
        if (effect == QLatin1String("deselect all") || effect == QLatin1String("refresh"))
            QVERIFY(effects[effect]);
        if (!dialogShown)
            Clear();
    }

    // Adjust Dates from the names: OK writes the plan through the journal,
    // the file left alone is named in one box, and Undo puts every file
    // back exactly.
    void adjustDatesWritesThePlanAndUndoes()
    {
        WindowFixture fixture;
        const QDateTime before(QDate(2001, 5, 1), QTime(10, 0));
        fixture.MakeFile(QStringLiteral("IMG_20190712_153000.jpg"), before);
        fixture.MakeFile(QStringLiteral("IMG-20190713-WA0001.jpg"), before);
        fixture.MakeFile(QStringLiteral("notes.txt"), before);
        TMainWindow& window = fixture.Open();
        // Makes a new QFileInfo for each question. A QFileInfo keeps what it has read, so one kept
        // from before the change could go on reporting the old time.
        const auto timeOf = [&](const char* name) {
            return QFileInfo(fixture.Path(QString::fromLatin1(name))).lastModified();
        };

        // These settings live as long as the process and not as long as a dialog, so they are put
        // back to their defaults here; otherwise this test would begin with whatever an earlier
        // one had left in them.
        TAdjustDatesDialog::SessionSettings() = TAdjustSettings {};
        bool filled = false;
        Enqueue([&](QDialog& dialog) {
            auto* adjust = qobject_cast<TAdjustDatesDialog*>(&dialog);
            QVERIFY(adjust);
            adjust->SourceName->setChecked(true);
            QPushButton* ok = adjust->Buttons->button(QDialogButtonBox::Ok);
            // The dialog is not ready the moment it opens, so this keeps running events until the
            // list is filled and OK can be pressed. A check that fails in here leaves only this
            // function, not the test; that is why the flag is set after it and tested once the
            // command has returned.
            QTRY_VERIFY(adjust->Filled() && ok->isEnabled());
            filled = true;
            ok->click();
        });
        // The box naming the file left alone.
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileAdjustDatesClick();
        QVERIFY(filled);
        const QStringList messages = ShownMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("notes.txt"))
                && messages.first().contains(QStringLiteral("no date in the name")),
            qPrintable(messages.first()));
        // The first name gives both parts: 20190712 and 153000 become 2019-07-12 15:30:00. The
        // second has a date but no time of day, and the file is set to noon of that day.
        QCOMPARE(timeOf("IMG_20190712_153000.jpg"), QDateTime(QDate(2019, 7, 12), QTime(15, 30)));
        QCOMPARE(timeOf("IMG-20190713-WA0001.jpg"), QDateTime(QDate(2019, 7, 13), QTime(12, 0)));
        QCOMPARE(timeOf("notes.txt"), before);
        Clear();

        Enqueue(ClickButton(QStringLiteral("OK")));
        window.MnuFileUndoClick();
        // notes.txt is in the loop as well: Undo must not touch the file that the plan had left
        // alone.
        for (const char* name :
            { "IMG_20190712_153000.jpg", "IMG-20190713-WA0001.jpg", "notes.txt" })
            QCOMPARE(timeOf(name), before);
        Clear();
    }

    // Adjust Dates keeps its settings for the run only: the settings file
    // the window writes at its close is the one it wrote without them.
    void adjustDatesLeavesTheSettingsFile()
    {
        WindowFixture fixture;
        fixture.MakeFile(
            QStringLiteral("IMG_20190712_153000.jpg"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        // Closing is what makes the window write its settings, so the file is read only after
        // that. A file that cannot be opened gives an empty array, and two of those would compare
        // equal; the check that the first result is not empty rules that out.
        const auto closedSettings = [&fixture] {
            fixture.window->close();
            QFile file(fixture.IniPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        fixture.Open();
        const QByteArray without = closedSettings();
        QVERIFY(!without.isEmpty());

        TAdjustDatesDialog::SessionSettings() = TAdjustSettings {};
        TMainWindow& window = fixture.Open();
        Enqueue([&](QDialog& dialog) {
            auto* adjust = qobject_cast<TAdjustDatesDialog*>(&dialog);
            QVERIFY(adjust);
            adjust->SourceTwin->setChecked(true);
            adjust->TwinFolderEdit->setText(QStringLiteral("/twin-folder"));
            // Chosen last, so the plan comes from the names and the twin folder typed before is
            // merely a value to remember. The pattern below fits the one file: YYYYMMDD takes
            // 20190712, hhmmss takes 153000 and the star takes the rest.
            adjust->SourceName->setChecked(true);
            adjust->PatternEdit->setText(QStringLiteral("IMG_YYYYMMDD_hhmmss*"));
            adjust->AddedEdit->Minutes->setValue(7);
            QPushButton* ok = adjust->Buttons->button(QDialogButtonBox::Ok);
            QTRY_VERIFY(adjust->Filled() && ok->isEnabled());
            ok->click();
        });
        window.MnuFileAdjustDatesClick();
        QCOMPARE(Pending(), 0);
        // Shows that OK did store a setting that differs from the default. Without this the
        // comparison of the two settings files could be between two runs with nothing to save.
        QCOMPARE(TAdjustDatesDialog::SessionSettings().twinFolder, QByteArray("/twin-folder"));
        QCOMPARE(closedSettings(), without);
        Clear();
    }

    // The table above has a row for every item the menus and popups hold.
    void everyMenuItemIsInTheTable()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QStringList items;
        for (QMenu* menu : { window.MnuFile, window.MnuOptions, window.MnuOptFont, window.MnuHelp,
                 window.PopFiles, window.PopFileInfo, window.PopDate }) {
            for (QAction* action : menu->actions()) {
                // Separators and entries that only open a submenu have no handler of their own, so
                // they have no row in the table. The submenu's items are reached because
                // MnuOptFont is in the list of menus itself.
                if (!action->isSeparator() && !action->menu())
                    items << action->objectName();
            }
        }
        QStringList rows;
        for (const auto& [item, effect] : menuItemEffects())
            rows << QString::fromLatin1(item);
        // The table is not kept in menu order, so both lists are sorted before they are compared.
        // Repeats survive the sorting, so a row entered twice fails just like a missing one.
        items.sort();
        rows.sort();
        QCOMPARE(items, rows);
    }

    // Each menu's opening step sets what the menu shows from the state of
    // the moment: the calendar check marks, whether Change and Undo can run.
    void menuOpeningSteps()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        SetDropDownCalendar(true);
        // Both marks are switched off, then only one menu's opening step runs. The option is on,
        // so that menu's mark must come on while the other stays off: each menu brings its own
        // mark up to date and not its twin's.
        for (QAction* mark : { window.MnuOptCalendar, window.PopDateCalendar }) {
            window.MnuOptCalendar->setChecked(false);
            window.PopDateCalendar->setChecked(false);
            Q_EMIT qobject_cast<QMenu*>(mark->associatedObjects().first())->aboutToShow();
            QVERIFY(mark->isChecked());
            QVERIFY(
                !(mark == window.MnuOptCalendar ? window.PopDateCalendar : window.MnuOptCalendar)
                     ->isChecked());
        }
        // No Change: the Change items go off; no journal: the Undo items too.
        window.GrpSetTo->SetItemIndex(smNoChange);
        window.UpdateControls();
        QVERIFY(!window.BtnChange->isEnabled());
        // All four items are switched on first, so an item found off was switched off by the
        // opening step that ran. Change is set only in the menu being opened, while Undo is set in
        // both menus by either step.
        for (QMenu* menu : { window.MnuFile, window.PopFiles }) {
            for (QAction* action : { window.MnuFileChange, window.PopFilesChange,
                     window.MnuFileUndo, window.PopFilesUndo })
                action->setEnabled(true);
            Q_EMIT menu->aboutToShow();
            QAction* change = menu == window.MnuFile ? window.MnuFileChange : window.PopFilesChange;
            QAction* otherChange
                = menu == window.MnuFile ? window.PopFilesChange : window.MnuFileChange;
            QVERIFY(!change->isEnabled());
            QVERIFY(otherChange->isEnabled());
            QVERIFY(!window.MnuFileUndo->isEnabled() && !window.PopFilesUndo->isEnabled());
        }
    }

    // A right click on the date picker opens its popup with the check mark
    // of the calendar option as it is now, whichever way it was set.
    void datePopupShowsTheCalendarOption()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.UpdateControls();
        QVERIFY(window.DatePicker->isEnabled());
        // Three values so that the option is seen going both ways, whatever it was at the start.
        // The handler toggles, so it is called only when the option does not already have the
        // value wanted.
        for (const bool dropDown : { true, false, true }) {
            if (DropDownCalendar() != dropDown)
                window.MnuOptCalendarClick();
            // Right clicks are taken where the window system delivers them.
            QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
                window.DatePicker->mapTo(&window, QPoint(5, 5)));
            // The popup comes up through event handling and may not be there when the click
            // returns, hence the wait. It is hidden at the end of each round, so that the next one
            // has to open it again and set the mark anew.
            QTRY_VERIFY(window.PopDate->isVisible());
            QCOMPARE(window.PopDateCalendar->isChecked(), dropDown);
            window.PopDate->hide();
        }
    }

    void tabOrder()
    {
        WindowFixture fixture;
        // Tab passes over disabled controls. A file in the list and the Specified mode are what
        // enable Change and both pickers, so that every stop can be visited.
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smSpecified);
        QVERIFY(window.BtnChange->isEnabled());
        window.activateWindow();
        window.DatePicker->setFocus();
        QStringList visited;
        // Nine controls and one step more: the tenth stop must be the date picker again, which
        // shows that the order closes into a ring.
        for (int i = 0; i < 10; ++i) {
            QWidget* focus = QApplication::focusWidget();
            // The focus can sit on an inner widget that has no name of its own, so the nearest
            // named ancestor stands for it. The mode group is reported as one stop in this way.
            while (focus && focus->objectName().isEmpty())
                focus = focus->parentWidget();
            visited << (focus ? focus->objectName() : QStringLiteral("(none)"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited,
            (QStringList { "DatePicker", "TimePicker", "GrpSetTo", "BtnChange", "BtnClose",
                "DirectoryListBox", "DriveComboBox", "FileListBox", "FileMask", "DatePicker" }));
    }

    void disabledPickersAreSkipped()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        window.FileMask->setFocus();
        // A newly opened window is in the No Change mode with both pickers disabled. The mask
        // field is the last stop before them in the order above, so this Tab has to step over the
        // two.
        QTest::keyClick(window.FileMask, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != window.DatePicker && focus != window.TimePicker);
    }

    void acceleratorsMoveTheFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("target");
        QTest::newRow("Alt+P folder list") << int(Qt::Key_P) << "DirectoryListBox";
        QTest::newRow("Alt+V drive box") << int(Qt::Key_V) << "DriveComboBox";
        QTest::newRow("Alt+F file list") << int(Qt::Key_F) << "FileListBox";
        QTest::newRow("Alt+M mask") << int(Qt::Key_M) << "FileMask";
        QTest::newRow("Alt+S mode group") << int(Qt::Key_S) << "GrpSetTo";
    }
    void acceleratorsMoveTheFocus()
    {
        QFETCH(int, key);
        QFETCH(QString, target);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        // No row has the Exit button as its target, so the focus must really move for a row to
        // pass.
        window.BtnClose->setFocus();
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        QWidget* focus = QApplication::focusWidget();
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), target);
        // Alt+F goes to the Files group, not to the File menu.
        QVERIFY(!window.menuBar()->activeAction());
    }

    // On a button the letters work without Alt; disabled pickers take no
    // accelerator.
    void acceleratorsOnButtonsAndDisabledPickers()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        window.BtnClose->setFocus();
        QTest::keyClick(window.BtnClose, Qt::Key_M);
        QCOMPARE(QApplication::focusWidget(), window.FileMask);
        // From a text field the letter needs Alt, since a plain one is typed. The new window is in
        // the No Change mode, so the date picker this key would go to is disabled and the focus
        // stays put.
        QTest::keyClick(window.FileMask, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), window.FileMask);
    }

    // The menu texts and the letters follow the captions as shown, so that
    // a translated caption moves its key.
    void translatedCaptionsMoveTheKeys()
    {
        // Translates a single caption and returns a null string for the rest, which makes Qt use
        // the source text. isEmpty() is overridden because the base class, with no file loaded,
        // would answer true, and installTranslator() then reports failure.
        class Translator : public QTranslator {
        public:
            QString translate(
                const char* context, const char* source, const char*, int) const override
            {
                if (qstrcmp(context, "TMainWindow") == 0 && qstrcmp(source, "E&xit") == 0)
                    return QStringLiteral("&Beenden");
                return {};
            }
            bool isEmpty() const override { return false; }
        } translator;
        QCoreApplication::installTranslator(&translator);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        // The translator is needed only while the window builds its captions. Texts already set
        // stay as they are once it is gone, as the next check shows; the later captions are given
        // directly as text.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(window.MnuFileExit->text(), QStringLiteral("&Beenden\tAlt+X"));
        QCOMPARE(window.MnuFileChange->text(), QStringLiteral("&Change Date/Time\tAlt+C"));

        window.activateWindow();
        window.LblMask->setText(QStringLiteral("Dateim&aske"));
        window.BtnClose->setFocus();
        // The label no longer marks M, so that key must leave the focus where it is, and A must do
        // what M did. The letter is thus looked up in the caption at the moment of the key press,
        // not remembered from the window's creation.
        QTest::keyClick(window.BtnClose, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), window.BtnClose);
        QTest::keyClick(window.BtnClose, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), window.FileMask);

        // A button's letter reaches the item with the button's handler.
        window.BtnClose->setText(QStringLiteral("&Beenden"));
        window.BtnClose->setFocus();
        // X was the letter of the old caption and must have lost its effect; only then does B, the
        // new one, close the window. The other order could not be checked, as the window would
        // already be gone.
        QTest::keyClick(window.BtnClose, Qt::Key_X);
        QVERIFY(window.isVisible());
        QTest::keyClick(window.BtnClose, Qt::Key_B);
        QVERIFY(!window.isVisible());
    }

    void shortcutsReachTheirHandlers()
    {
        WindowFixture fixture;
        for (const char* name : { "a.txt", "b.txt", "c.txt" })
            fixture.MakeFile(QLatin1String(name), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        // Ctrl+A in the mask field selects every file and moves to the list.
        window.FileMask->setFocus();
        // A line edit would take this key for itself and select its own text. The window has to
        // see it first for the files to be selected.
        QTest::keyClick(window.FileMask, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window.FileListBox->SelCount(), 3);
        QCOMPARE(QApplication::focusWidget(), window.FileListBox);
        QTest::keyClick(window.FileListBox, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(window.FileListBox->SelCount(), 0);
        // Alt+C in No Change: the item is disabled, takes the key, does nothing.
        QTest::keyClick(window.FileListBox, Qt::Key_C, Qt::AltModifier);
        QVERIFY(ShownMessages().isEmpty());
        QVERIFY(!window.PopFilesChange->isEnabled());
        // With another mode the same key starts the Change command.
        window.GrpSetTo->SetItemIndex(smNow);
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        // Ctrl+D above left nothing selected, so the question speaks of all files. It is answered
        // with Cancel, so their dates stay as they are.
        QTest::keyClick(window.FileMask, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().first().startsWith(
            QStringLiteral("Confirm: Change date/time for all files")));
        // F1 shows the about box.
        TAboutBox about(&window);
        window.SetAboutBox(&about);
        bool aboutShown = false;
        Enqueue([&](QDialog& dialog) {
            aboutShown = &dialog == &about;
            dialog.accept();
        });
        QTest::keyClick(window.FileListBox, Qt::Key_F1);
        QVERIFY(aboutShown);
        // Ctrl+R reads the folder again; Alt+X asks the window to close.
        fixture.MakeFile(QStringLiteral("d.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        QTest::keyClick(window.FileMask, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(window.FileListBox->Count(), 4);
        QTest::keyClick(window.FileMask, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!window.isVisible());
        // Closing by the key goes through the normal close, which writes the settings; the file's
        // existence is the evidence.
        QVERIFY(QFile::exists(fixture.IniPath()));
    }

    // Ctrl+Q is Exit, with the question a failed save asks before closing.
    void ctrlQExitsAsExitDoes()
    {
        WindowFixture fixture;
        // Creates a folder at the very path of the settings file. Opening it for writing then
        // fails whoever runs the test, while taking away permissions would not stop root.
        QVERIFY(QDir().mkpath(fixture.IniPath()));
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        window.FileMask->setFocus();
        const QString refused = QStringLiteral("Error: Unable to write to ") + fixture.IniPath();
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QTest::keyClick(window.FileMask, Qt::Key_Q, Qt::ControlModifier);
        // Cancel keeps the window open, and the second attempt answers OK, which closes it without
        // saving. The messages are not cleared in between, so the later list holds the same
        // refusal twice.
        QCOMPARE(ShownMessages(), QStringList { refused });
        QVERIFY(window.isVisible());
        Enqueue(ClickButton(QStringLiteral("OK")));
        QTest::keyClick(window.FileMask, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(ShownMessages(), (QStringList { refused, refused }));
        QVERIFY(!window.isVisible());
    }

    // F5 reads the folder again as Ctrl+R does: through the file list's
    // popup when the focus is there, else the File menu; a disabled item
    // still takes the key and does nothing.
    void f5RefreshesAsCtrlRDoes_data()
    {
        // The count tells whether the folder was read again: 2 when the file added later has
        // turned up, 1 when the key did nothing. The rows with a disabled item come in pairs:
        // switching off the item on the key's path stops the refresh, and switching off the other
        // one does not.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<int>("count");
        QTest::newRow("file list") << "FileListBox"
                                   << "" << 2;
        QTest::newRow("file list, popup item disabled") << "FileListBox"
                                                        << "PopFilesRefresh" << 1;
        QTest::newRow("file list, menu item disabled") << "FileListBox"
                                                       << "MnuFileRefresh" << 2;
        QTest::newRow("mask, menu item disabled") << "FileMask"
                                                  << "MnuFileRefresh" << 1;
        QTest::newRow("mask, popup item disabled") << "FileMask"
                                                   << "PopFilesRefresh" << 2;
        QTest::newRow("Exit button") << "BtnClose"
                                     << "" << 2;
    }
    void f5RefreshesAsCtrlRDoes()
    {
        QFETCH(QString, focus);
        QFETCH(QString, disabled);
        QFETCH(int, count);
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        QWidget* control = child(window, focus);
        control->setFocus();
        QCOMPARE(QApplication::focusWidget(), control);
        if (!disabled.isEmpty())
            window.findChild<QAction*>(disabled)->setEnabled(false);
        // Made after the window has read the folder, so the list shows one file until something
        // refreshes it.
        fixture.MakeFile(QStringLiteral("b.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        QTest::keyClick(control, Qt::Key_F5);
        QCOMPARE(window.FileListBox->Count(), count);
        QVERIFY(window.isVisible());
    }

    // Shift+F10 opens the focused control's popup, as the Menu key does, and
    // none where the control has none.
    void shiftF10OpensThePopup_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("menuKey");
        for (const bool menuKey : { false, true }) {
            const char* key = menuKey ? "Menu" : "Shift+F10";
            QTest::addRow("%s, file list", key) << "FileListBox"
                                                << "PopFiles" << menuKey;
            QTest::addRow("%s, folder list", key) << "DirectoryListBox"
                                                  << "PopFileInfo" << menuKey;
            QTest::addRow("%s, mask", key) << "FileMask"
                                           << "PopFileInfo" << menuKey;
            QTest::addRow("%s, Exit button", key) << "BtnClose"
                                                  << "" << menuKey;
        }
    }
    void shiftF10OpensThePopup()
    {
        QFETCH(QString, focus);
        QFETCH(QString, popup);
        QFETCH(bool, menuKey);
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        QWidget* control = child(window, focus);
        control->setFocus();
        // The spies are connected before the key is sent and count openings rather than look for a
        // visible popup. The date popup's count must stay zero in all rows, as none of them puts
        // the focus on a picker.
        QSignalSpy files(window.PopFiles, &QMenu::aboutToShow);
        QSignalSpy info(window.PopFileInfo, &QMenu::aboutToShow);
        QSignalSpy date(window.PopDate, &QMenu::aboutToShow);
        if (menuKey)
            QTest::keyClick(control, Qt::Key_Menu);
        else
            QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(files.size(), popup == QLatin1String("PopFiles") ? 1 : 0);
        QCOMPARE(info.size(), popup == QLatin1String("PopFileInfo") ? 1 : 0);
        QCOMPARE(date.size(), 0);
        // Not the menu bar, as F10 alone would.
        QVERIFY(!window.menuBar()->activeAction());
        // An open popup takes the mouse and the keyboard for itself, so it is closed before the
        // window goes away. In rows where none opened the cast gives null and nothing happens.
        if (QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            shown->close();
    }

    void enterPressesChangeOnlyWhenEnabled()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        QDir(fixture.Folder()).mkdir(QStringLiteral("sub"));
        TMainWindow& window = fixture.Open();
        window.activateWindow();
        // Disabled: Enter reaches the folder list, which opens "sub".
        window.DirectoryListBox->setFocus();
        // The folder list shows the path down to the current folder and then its subfolders. With
        // a single subfolder, the last row is "sub".
        const int subRow = window.DirectoryListBox->model()->rowCount() - 1;
        window.DirectoryListBox->setCurrentIndex(
            window.DirectoryListBox->model()->index(subRow, 0));
        QTest::keyClick(window.DirectoryListBox, Qt::Key_Return);
        QVERIFY2(window.DirectoryListBox->Directory().endsWith("/sub"),
            window.DirectoryListBox->Directory().constData());
        QVERIFY(ShownMessages().isEmpty());
        // Enabled: Enter runs the Change command instead.
        window.DirectoryListBox->SetDirectory(QFile::encodeName(fixture.Folder()));
        window.GrpSetTo->SetItemIndex(smLowest);
        QVERIFY(window.BtnChange->isEnabled());
        window.DirectoryListBox->setFocus();
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QTest::keyClick(window.DirectoryListBox, Qt::Key_Return);
        QCOMPARE(ShownMessages().size(), 1);
        // The row for "sub" no longer opens and the folder stays the same, so the key went to the
        // command alone and did not reach the list as well.
        QCOMPARE(window.DirectoryListBox->Directory(), QFile::encodeName(fixture.Folder()));
        // With Shift held Enter is not the default button's.
        window.GrpSetTo->SetItemIndex(smLowest);
        QTest::keyClick(window.FileMask, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(ShownMessages().size(), 1);
    }

    // The date picker starts on the clock's day, with its own time of day;
    // typing a year can never take it past 2099-12-31 or before 1980.
    void datePickerDays()
    {
        WindowFixture fixture;
        // With the clock fixed, the day the picker starts on is known. The clock's time is
        // 07:08:09, so the 18:50:29 expected below cannot have come from it.
        SetClock([] { return At(2031, 5, 6, 7, 8, 9); });
        {
            // Before the first show puts a suggestion there.
            const TMainWindow unshown;
            QCOMPARE(DateOf(unshown.DatePicker->DateTime()), QDate(2031, 5, 6));
            QCOMPARE(TimeOf(unshown.DatePicker->DateTime()), QTime(18, 50, 29));
        }
        TMainWindow& window = fixture.Open();

        window.GrpSetTo->SetItemIndex(smSpecified);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const struct {
            TDateTime start;
            const char* typed;
            QDate reached;
        } rows[] = {
            { At(2099, 12, 31), "2100", QDate(2099, 12, 31) },
            { At(1980, 1, 1), "1979", QDate(1980, 1, 1) },
            { At(2098, 12, 31), "2099", QDate(2099, 12, 31) },
        };
        for (const auto& row : rows) {
            window.DatePicker->SetDateTime(row.start);
            window.DatePicker->setFocus();
            // With the year section selected the digits replace only the year; day and month stay
            // those of the starting date.
            window.DatePicker->setSelectedSection(QDateTimeEdit::YearSection);
            QTest::keyClicks(window.DatePicker, QString::fromLatin1(row.typed));
            QCOMPARE(DateOf(window.DatePicker->DateTime()), row.reached);
        }
        QVERIFY(ShownMessages().isEmpty());
    }

    void paneWidthRuleAfterFirstShow()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(window.FormShown);
        // Setting the width takes 100 as given. The lower limit of 220 is applied when the window
        // is next resized, and a single pixel is enough for that.
        window.SetDirWidth(100);
        QCOMPARE(window.GrpDir->width(), 100);
        window.resize(window.width() + 1, window.height());
        QCOMPARE(window.GrpDir->width(), 220);
        // A wide pane narrows with the window so the file side stays 170 ...
        window.resize(900, window.height());
        // The design has 512 - 393 = 119 pixels outside PnlLeft. At 900 that leaves 781, so a pane
        // of 600 fits with 181 to spare. At 700 only 581 remain and the pane has to shrink to 411.
        // The 170 is measured from the pane's right edge, so the 3 pixels of the splitter are part
        // of it.
        window.SetDirWidth(600);
        window.resize(700, window.height());
        QCOMPARE(window.PnlLeft->width() - window.GrpDir->width(), 170);
        // ... and does not widen again.
        const int narrowed = window.GrpDir->width();
        window.resize(900, window.height());
        QCOMPARE(window.GrpDir->width(), narrowed);
    }

    void splitterDrag()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QSignalSpy moved(window.Splitter, &TSplitter::Moved);
        // One whole drag by dx pixels, optionally given up with Escape before the button is
        // released. It expects to start from a width of 220, so the one drag that really changes
        // the width has to come last.
        auto drag = [&](int dx, bool cancel) {
            QTest::mousePress(window.Splitter, Qt::LeftButton, {}, QPoint(1, 10));
            // Built by hand so that it carries the held left button: a move has no button of its
            // own, only the state of those that are down, and that is what marks it as a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(1 + dx, 10),
                window.Splitter->mapToGlobal(QPointF(1 + dx, 10)), Qt::NoButton, Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(window.Splitter, &move);
            // Nothing moves until the button is released.
            QCOMPARE(window.GrpDir->width(), 220);
            if (cancel)
                QTest::keyClick(window.Splitter, Qt::Key_Escape);
            QTest::mouseRelease(window.Splitter, Qt::LeftButton, {}, QPoint(1 + dx, 10));
        };
        // Far to the left the pane stops at its minimum of 220, which it already has. Far to the
        // right it stops where 170 pixels are left beside it, so at the opening size 393 - 170 =
        // 223.
        drag(-500, false);
        QCOMPARE(window.GrpDir->width(), 220);
        drag(50, true);
        QCOMPARE(window.GrpDir->width(), 220);
        drag(500, false);
        QCOMPARE(window.PnlLeft->width() - window.GrpDir->width(), 170);
        // The signal comes once for each release: also for the drag that was cancelled and for the
        // one that ended at the old width. A listener must not take it to mean that the width has
        // changed.
        QCOMPARE(moved.count(), 3);
    }

    void minimumSize()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        // Asks for far less than the minimum and checks what the window settles for. The height is
        // read from the central widget because the menu bar needs its own share on top of the
        // design height.
        window.resize(100, 100);
        QVERIFY(window.width() >= TMainWindow::MinOuterWidth - 8);
        QVERIFY(window.centralWidget()->height() >= TMainWindow::DesignClientHeight);
    }

    void errorsReachTheHandler()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        const QByteArray drive = window.DriveComboBox->Drive();
        QSignalSpy driveChanges(window.DriveComboBox, &TDriveComboBox::Change);
        // Three ways an error reaches the display. A text without a full stop gets one. Code 21 is
        // shown in words of its own in place of the exception's text. The third has nearly the
        // same text but is a plain Exception, so it is shown as it stands, with no second full
        // stop: the type and the code decide, not the wording.
        RunGuarded([] { throw EInOutError(3, QStringLiteral("Invalid filename")); });
        RunGuarded([] { throw EInOutError(21, QStringLiteral("I/O error 21")); });
        RunGuarded([] { throw Exception(QStringLiteral("I/O error 21.")); });
        QCOMPARE(ShownMessages(),
            (QStringList { "Stampkin: Invalid filename.", "Error: Drive not ready",
                "Stampkin: I/O error 21." }));
        // The drive shown is already the folder's: nothing changes.
        QCOMPARE(window.DriveComboBox->Drive(), drive);
        // The drive could be set to the same value again without the check above noticing. The
        // signal count shows that no change was announced either.
        QCOMPARE(driveChanges.count(), 0);
    }

    // The look of the right column: both bitmap buttons' pictures 8 pixels
    // from the left edge and 4 left of the caption, so that they line up;
    // Change drawn as the default button; the first mode item clear of the
    // group's frame and caption.
    void rightColumnLook()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        for (TBitBtn* button : { window.BtnChange, window.BtnClose }) {
            QCOMPARE(button->PictureRect().left(), 8);
            // QRect::right() is the last column inside the rectangle, so one more is the first
            // column past the picture, and 4 more is the gap. For a picture 16 wide at 8 that is
            // 23 + 1 + 4 = 28.
            QCOMPARE(button->CaptionRect().left(), button->PictureRect().right() + 1 + 4);
        }
        QVERIFY(window.BtnChange->isDefault());
        // The style needs the caption and the parts that are drawn to work out how much room they
        // take; without them the contents rectangle would begin too high, and the comparison with
        // the first button would prove little.
        QStyleOptionGroupBox option;
        option.initFrom(window.GrpSetTo);
        option.text = window.GrpSetTo->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect inside = window.GrpSetTo->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, window.GrpSetTo);
        QVERIFY2(window.GrpSetTo->Button(0)->geometry().top() > inside.top(),
            qPrintable(QString::number(inside.top())));
        QVERIFY(window.GrpSetTo->Button(4)->geometry().bottom() < inside.bottom());
    }
};

// Supplies main() with a QApplication and runs the private slots of the class. The .moc include
// has to follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
