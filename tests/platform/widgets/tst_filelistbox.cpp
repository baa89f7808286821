// SPDX-License-Identifier: GPL-3.0-or-later
// The file list: what a read lists and resets, when Change is raised, the
// wait cursor of a long read, and the state kept by a read that fails.
#include <cerrno>
#include <memory>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>

#include "fakesystemcalls.h"
#include "fixturefiles.h"
#include "platform/core/exceptions.h"
#include "platform/core/folderlisting.h"
#include "platform/widgets/filelistbox.h"

using namespace FixtureFiles;
using Names = QList<QByteArray>;

// Drives a real TFileListBox in a shown window over files in a temporary folder, by calls from
// code as well as by simulated clicks and keys. Qt Test runs init before a test and cleanup after
// it, so a test starts with a new list and a folder of five files. A read also moves the process's
// current folder, which makes that folder state shared between the list, the checks and the
// fixture. Long and failing reads go through a FakeSystemCalls object, which injects errors by
// folder or by number of entries and can run a hook while entries are read.
class TestFileListBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readListsAndResets();
    void maskReadsOnlyOnNewText();
    void userSelectionNotifiesWhenCurrentMoves();
    void readResetsTheNotifiedItem();
    void programSelectionIsSilent();
    void waitCursorFromThe101stName_data();
    void waitCursorFromThe101stName();
    void failingReadKeepsState_data();
    void failingReadKeepsState();
    void awkwardNamesStayAddressable();
    void rowsFollowTheFont_data();
    void rowsFollowTheFont();

private:
    QByteArray makeFolder(const QByteArray& name, const Names& files);
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    Names items() const;

    // Holds the fixture folder and deletes it when reset, so it must outlive the list that reads
    // from it.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<TFileListBox> m_list;
    QByteArray m_folder; // five files a to e
    // The process's current folder before the test, saved because a read by the list changes it.
    QByteArray m_startDirectory;
};

QByteArray TestFileListBox::makeFolder(const QByteArray& name, const Names& files)
{
    // Setup errors end the program here: QVERIFY expands to a plain return, which a function
    // returning a value cannot use.
    const QByteArray folder = QFile::encodeName(m_temp->path()) + '/' + name;
    if (!MakeFolder(folder) || !MakeFiles(folder, files))
        qFatal("cannot make the fixture folder");
    return folder;
}

void TestFileListBox::click(int row, Qt::KeyboardModifiers modifiers)
{
    // The click goes to the viewport because visualRect is in viewport coordinates. The row has to
    // be in view, or its centre lies outside the widget.
    const QRect rect = m_list->visualRect(m_list->model()->index(row, 0));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

Names TestFileListBox::items() const
{
    Names names;
    for (int i = 0; i < m_list->Count(); ++i)
        names.append(m_list->Item(i));
    return names;
}

void TestFileListBox::init()
{
    // Must come before anything that makes the list read, since the first SetDirectory moves the
    // process into the temporary folder.
    m_startDirectory = CurrentDirectory();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    // Made out of order and in mixed case, so that the listing a, B, C, d, e shows a sort that
    // ignores case; by byte value B and C would come first.
    m_folder = makeFolder("files", { "d.txt", "B.txt", "a.txt", "e.c", "C.c" });
    m_list = std::make_unique<TFileListBox>();
    m_list->resize(200, 300);
    m_list->show();
    // Clicks and visualRect depend on a laid-out window, so the test waits until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

void TestFileListBox::cleanup()
{
    // The list goes first, then the process leaves the temporary folder, and then the folder is
    // deleted. Deleting it earlier would leave the process in a folder that no longer exists, and
    // the next init could not read a valid start folder.
    m_list.reset();
    ChangeDirectory(m_startDirectory);
    m_temp.reset();
}

void TestFileListBox::readListsAndResets()
{
    QSignalSpy changes(m_list.get(), &TFileListBox::Change);
    QCOMPARE(m_list->Mask(), QStringLiteral("*.*"));
    m_list->SetDirectory(m_folder);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(items(), (Names { "a.txt", "B.txt", "C.c", "d.txt", "e.c" }));
    QCOMPARE(m_list->Directory(), m_folder);
    QCOMPARE(CurrentDirectory(), m_folder);
    // After a read the first item is current but not selected, so an index of 0 goes with a
    // selection count of 0.
    QCOMPARE(m_list->ItemIndex(), 0);
    QCOMPARE(m_list->SelCount(), 0);

    // Leaves two selected rows and a current row of 3 for Update to clear. The click raises the
    // second Change, SetSelected raises none and Update raises the third.
    click(3);
    m_list->SetSelected(1, true);
    QCOMPARE(m_list->SelCount(), 2);
    m_list->Update();
    QCOMPARE(changes.size(), 3);
    QCOMPARE(m_list->SelCount(), 0);
    QCOMPARE(m_list->ItemIndex(), 0);

    // An empty folder still counts as a read and raises the fourth Change, but with no item to
    // make current the index is -1.
    m_list->SetDirectory(makeFolder("empty", {}));
    QCOMPARE(changes.size(), 4);
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(m_list->ItemIndex(), -1);
}

void TestFileListBox::maskReadsOnlyOnNewText()
{
    m_list->SetDirectory(m_folder);
    QSignalSpy changes(m_list.get(), &TFileListBox::Change);
    // A file the list has not read yet: a count still at 5 after the next call shows that no read
    // took place, where a read would give 6.
    QVERIFY(MakeFile(m_folder + "/f.txt"));

    m_list->SetMask(QStringLiteral("*.*"));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_list->Count(), 5);

    // Exact comparison: another letter case is another text.
    m_list->SetMask(QStringLiteral("*.TXT"));
    QCOMPARE(changes.size(), 1);
    // The upper-case mask finds lower-case names, so matching ignores case even though the
    // comparison of old and new mask text does not.
    QCOMPARE(items(), (Names { "a.txt", "B.txt", "d.txt", "f.txt" }));
    m_list->SetMask(QStringLiteral("*.TXT"));
    QCOMPARE(changes.size(), 1);

    QVERIFY(MakeFile(m_folder + "/g.txt"));
    m_list->Update();
    QCOMPARE(changes.size(), 2);
    // Five rows again, but other ones: a, B, d, f and g with the ending .txt. Update read with the
    // mask in force, so C.c and e.c stay out.
    QCOMPARE(m_list->Count(), 5);
    QCOMPARE(m_list->Mask(), QStringLiteral("*.TXT"));
}

void TestFileListBox::userSelectionNotifiesWhenCurrentMoves()
{
    m_list->SetDirectory(m_folder);
    QSignalSpy changes(m_list.get(), &TFileListBox::Change);
    int seen = 0;
    // Each handler sees the selection as the event left it.
    connect(m_list.get(), &TFileListBox::Change, this, [&] { seen = m_list->SelCount(); });

    // Change follows the current item and not the selection. The current row goes 0 to 2 here,
    // stays at 2 for the next two clicks, then moves to 4, 1 and 2, which gives four signals.
    click(2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_list->ItemIndex(), 2);
    QCOMPARE(seen, 1);

    click(2);
    QCOMPARE(changes.size(), 1);

    // Takes row 2 out of the selection but leaves it current, so the selection changes without a
    // signal.
    click(2, Qt::ControlModifier);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_list->SelCount(), 0);
    QCOMPARE(m_list->ItemIndex(), 2);

    click(4, Qt::ControlModifier);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(m_list->SelCount(), 1);

    // The range runs from the last clicked row, 4, up to row 1, which selects four rows and leaves
    // row 0 out. The handler must already count 4, so the selection is complete before Change is
    // raised.
    click(1, Qt::ShiftModifier);
    QCOMPARE(changes.size(), 3);
    QCOMPARE(m_list->SelCount(), 4);
    QCOMPARE(seen, 4);
    QVERIFY(!m_list->Selected(0));

    QTest::keyClick(m_list.get(), Qt::Key_Down);
    QCOMPARE(changes.size(), 4);
    QCOMPARE(m_list->ItemIndex(), 2);

    // Selects all five rows without moving the current one, so the signal count stays at 4.
    QTest::keyClick(m_list.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_list->SelCount(), 5);
    QCOMPARE(changes.size(), 4);
}

void TestFileListBox::readResetsTheNotifiedItem()
{
    m_list->SetDirectory(m_folder);
    QSignalSpy changes(m_list.get(), &TFileListBox::Change);
    // The click on row 2 is signal one and the read is signal two. If the list kept row 2 as the
    // last notified item across the read, the second click on it would pass for a repeat and raise
    // nothing.
    click(2);
    m_list->Update();
    QCOMPARE(changes.size(), 2);
    // The read made the first item current; back to the third is a move.
    click(2);
    QCOMPARE(changes.size(), 3);
}

void TestFileListBox::programSelectionIsSilent()
{
    m_list->SetDirectory(m_folder);
    QSignalSpy changes(m_list.get(), &TFileListBox::Change);

    m_list->SetSelected(1, true);
    m_list->SetSelected(3, true);
    QCOMPARE(m_list->SelCount(), 2);
    QVERIFY(m_list->Selected(1));
    QVERIFY(!m_list->Selected(2));
    m_list->SetSelected(1, false);
    QCOMPARE(m_list->SelCount(), 1);

    m_list->SetAllSelected(true);
    QCOMPARE(m_list->SelCount(), 5);
    // QItemSelection is a list of ranges, so a size of 1 means that the five rows were selected as
    // one range and not row by row.
    QCOMPARE(m_list->selectionModel()->selection().size(), 1);
    m_list->SetAllSelected(false);
    QCOMPARE(m_list->SelCount(), 0);

    QCOMPARE(m_list->ItemIndex(), 0);
    QCOMPARE(changes.size(), 0);
    // The current item is still the one of the last Change.
    click(0);
    QCOMPARE(changes.size(), 0);
}

void TestFileListBox::waitCursorFromThe101stName_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<bool>("shown");

    // The rows sit on both sides of the threshold. The failing one breaks off after 150 entries,
    // which is past the 101st name, so the cursor is up when the error is raised.
    QTest::newRow("100 names") << 100 << -1 << false;
    QTest::newRow("101 names") << 101 << -1 << true;
    QTest::newRow("failing long read") << 300 << 150 << true;
}

void TestFileListBox::waitCursorFromThe101stName()
{
    QFETCH(int, files);
    QFETCH(int, failAfter);
    QFETCH(bool, shown);
    Names names;
    for (int i = 0; i < files; ++i)
        names.append("f" + QByteArray::number(i));
    const QByteArray folder = makeFolder("many", names);

    FakeSystemCalls calls;
    calls.readDirFailAfter = failAfter;
    calls.readDirError = EIO;
    int readsWithCursor = 0;
    // Samples the cursor during the read, as it must be gone again by the time SetDirectory
    // returns. overrideCursor gives null while none is set.
    calls.onReadDir = [&] { readsWithCursor += QGuiApplication::overrideCursor() ? 1 : 0; };
    try {
        m_list->SetDirectory(folder);
        // Reached only when nothing was thrown, so it fails a row that expected an error and did
        // not get one.
        QCOMPARE(failAfter, -1);
    } catch (const EInOutError& error) {
        QCOMPARE(error.Message(), QStringLiteral("I/O error 21"));
    }
    QCOMPARE(readsWithCursor > 0, shown);
    // For 101 files the limit is 101 + 2 - 101 = 2 reads with the cursor. A cursor set at the
    // start of the read would be seen about a hundred times.
    if (shown && failAfter < 0)
        QVERIFY(readsWithCursor <= files + 2 - 101); // not before the 101st name
    // Holds for the failing row too: a cursor left behind by an exception would stay over the
    // whole application.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestFileListBox::failingReadKeepsState_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QString>("message");

    // The rows fail at different depths: on entering the folder, on opening it, and after the
    // first entry has been read.
    QTest::newRow("other folder unreadable")
        << QByteArray("folder") << QByteArray("opendir") << EACCES << "File access denied";
    QTest::newRow("other folder gone")
        << QByteArray("folder") << QByteArray("chdir") << ENOENT << "File not found";
    QTest::newRow("new mask, medium gone")
        << QByteArray("mask") << QByteArray("readdir") << EIO << "I/O error 21";
    QTest::newRow("refresh, folder gone")
        << QByteArray("refresh") << QByteArray("chdir") << ENOENT << "File not found";
}

void TestFileListBox::failingReadKeepsState()
{
    QFETCH(QByteArray, operation);
    QFETCH(QByteArray, call);
    QFETCH(int, systemError);
    QFETCH(QString, message);
    const QByteArray other = makeFolder("other", { "x.txt" });
    m_list->SetDirectory(m_folder);
    // Puts the list in a state that no read produces, with row 3 current and rows 1 and 3
    // selected, so that a reset shows. The spy is created afterwards and does not count this
    // click.
    click(3);
    m_list->SetSelected(1, true);
    const Names before = items();
    QSignalSpy changes(m_list.get(), &TFileListBox::Change);

    FakeSystemCalls calls;
    // Errors are keyed by folder. A new mask or a refresh reads the shown folder again, so there
    // the error belongs to m_folder.
    const QByteArray failing = operation == "folder" ? other : m_folder;
    if (call == "chdir")
        calls.changeDirFailures[failing] = { systemError };
    else if (call == "opendir")
        calls.openDirFailures[failing] = { systemError };
    // A value of -1 turns the injected read error off, and 1 lets one entry through first.
    calls.readDirFailAfter = call == "readdir" ? 1 : -1;
    calls.readDirError = systemError;
    try {
        if (operation == "folder")
            m_list->SetDirectory(other);
        else if (operation == "mask")
            m_list->SetMask(QStringLiteral("*.c"));
        else
            m_list->Update();
        // QFAIL returns from the test, so the checks below run only after an error was caught.
        QFAIL("no error raised");
    } catch (const EInOutError& error) {
        QCOMPARE(error.Message(), message);
    }
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_list->Directory(), m_folder);
    // A new mask is taken even when the folder cannot be read with it.
    QCOMPARE(m_list->Mask(), operation == "mask" ? QStringLiteral("*.c") : QStringLiteral("*.*"));
    QCOMPARE(items(), before);
    QCOMPARE(m_list->ItemIndex(), 3);
    QCOMPARE(m_list->SelCount(), 2);
    // A read that fails after entering the other folder must bring the process back, or Directory
    // and the current folder would disagree.
    QCOMPARE(CurrentDirectory(), m_folder);
}

void TestFileListBox::awkwardNamesStayAddressable()
{
    // One of these names holds the byte E9 alone, which is not valid UTF-8, and one holds a line
    // break. Item has to give back the exact bytes, while ItemText may differ from them for
    // display.
    const Names names
        = { " blank", "-dash", "caf\xE9.txt", "new\nline", "semi;colon", "star*", "what?" };
    m_list->SetDirectory(makeFolder("awkward", names));
    QCOMPARE(m_list->Count(), names.size());
    for (int i = 0; i < m_list->Count(); ++i) {
        QVERIFY(names.contains(m_list->Item(i)));
        QVERIFY(!m_list->ItemText(i).contains(QLatin1Char('\n')));
        // A bare name resolves relative to the list's folder, opened again.
        const TOpenFolder folder(m_list->Directory(), m_list->FolderIdentity());
        struct stat info { };
        QCOMPARE(::fstatat(folder.Descriptor(), m_list->Item(i).constData(), &info, 0), 0);
    }
    const int latin1 = int(items().indexOf("caf\xE9.txt"));
    // The undecodable byte is shown as the four characters \xE9, and the model's display text must
    // agree with ItemText.
    QCOMPARE(m_list->ItemText(latin1), QStringLiteral("caf\\xE9.txt"));
    QCOMPARE(m_list->model()->index(latin1, 0).data().toString(), QStringLiteral("caf\\xE9.txt"));
}

void TestFileListBox::rowsFollowTheFont_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("small font") << 8;
    QTest::newRow("large font") << 30;
}

void TestFileListBox::rowsFollowTheFont()
{
    QFETCH(int, pixelSize);
    m_list->SetDirectory(m_folder);
    QFont font = m_list->font();
    font.setPixelSize(pixelSize);
    m_list->setFont(font);
    // The view may lay its rows out later from the event loop, so the height is polled. A font 10
    // pixels high gives rows of 16, one 35 pixels high gives rows of 35.
    QTRY_COMPARE(m_list->visualRect(m_list->model()->index(1, 0)).height(),
        std::max(16, QFontMetrics(font).height()));
}

QTEST_MAIN(TestFileListBox)
#include "tst_filelistbox.moc"
