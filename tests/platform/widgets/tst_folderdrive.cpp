// SPDX-License-Identifier: GPL-3.0-or-later
// The folder list and the drive box, linked to a file list and a label as the
// main window links them, over two fake volumes in a fresh folder.
#include <cerrno>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "fakesystemcalls.h"
#include "fixturefiles.h"
#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/core/pathshorten.h"
#include "platform/core/volumes.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/filepictures.h"

using namespace FixtureFiles;
using Names = QList<QByteArray>;

// Tests the folder list, file list, drive box and path label as one linked group, with the mount
// table, volume labels and system errors supplied by FakeSystemCalls. A choice in the drive box
// moves the folder list, which in turn has the file list read and then updates the label; browsing
// in the folder list moves the drive box back in step. The controls share the process's current
// folder and a remembered folder for each drive, so init resets both before it creates them.
// Errors from direct calls are caught in the tests, while those from simulated input arrive
// through the exception handler in m_errors.
class TestFolderDrive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void fillListsPathAndSubfolders();
    void picturesFromTheDesktopsTheme_data();
    void picturesFromTheDesktopsTheme();
    void folderChangeRunsItsStepsInOrder();
    void enterAndDoubleClickOpen();
    void failingFolderKeepsState_data();
    void failingFolderKeepsState();
    void labelShortenedInItsFont();
    void rowsFollowTheFont();

    void driveFillSelectsTheFolderDrive();
    void setDriveFromCode();
    void browsingOntoAnotherVolume();
    void unreachableDriveAndRecovery();
    void shownVolumeLeavesTheMountTable();
    void userChoosesDrive();
    void followsTheMountTable();
    void unreadableStartShowsThePath();

private:
    Names paths() const;
    // Gives -1 for a path that is not listed.
    int rowOf(const QByteArray& path) const;
    QString labelFor(const QByteArray& folder) const;

    std::unique_ptr<QTemporaryDir> m_temp;
    // Declared before the window, and so destroyed after it: the controls may make system calls as
    // long as they exist.
    std::unique_ptr<FakeSystemCalls> m_calls;
    std::unique_ptr<QWidget> m_window;
    // The four controls are children of m_window, which deletes them. The pointers dangle once
    // cleanup has reset the window, until the next init sets them again.
    TDirectoryListBox* m_dirList = nullptr;
    TFileListBox* m_fileList = nullptr;
    TDriveComboBox* m_drive = nullptr;
    QLabel* m_label = nullptr;
    // Messages of exceptions that reached the application's handler, in order of arrival.
    QStringList m_errors;
    QByteArray m_base;
    QByteArray m_vol1;
    QByteArray m_vol2;
    QByteArray m_start; // vol1/a, the folder the controls start in
    QByteArray m_startDirectory;
};

void TestFolderDrive::init()
{
    m_startDirectory = CurrentDirectory();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_base = QFile::encodeName(m_temp->path());
    m_vol1 = m_base + "/vol1";
    m_vol2 = m_base + "/vol2";
    m_start = m_vol1 + "/a";
    // Parents come before their children. The hidden folder must stay out of the folder list, and
    // the pair b and B2 shows how names of different case are sorted.
    for (const QByteArray& folder : { m_vol1, m_start, m_start + "/b", m_start + "/b/c",
             m_start + "/.hidden", m_start + "/B2", m_vol2, m_vol2 + "/x" })
        QVERIFY(MakeFolder(folder));
    QVERIFY(MakeFiles(m_start, { "file.txt", "other.c" }));
    QVERIFY(MakeFiles(m_start + "/b", { "in-b.txt" }));
    QVERIFY(MakeFiles(m_vol2, { "on-vol2.txt" }));

    m_calls = std::make_unique<FakeSystemCalls>();
    // The volumes are plain subfolders that only this table presents as mounts. Both lie below
    // "/", so finding a folder's drive means choosing the deepest mount point above it.
    m_calls->mountTable = FakeSystemCalls::MountLine("/", "ext4", "/dev/root")
        + FakeSystemCalls::MountLine(m_vol1, "vfat", "/dev/fakevol1")
        + FakeSystemCalls::MountLine(m_vol2, "ext4", "/dev/fakevol2");
    // Only the first volume has a label, so drive texts with and without one are both covered.
    m_calls->labels = { { "/dev/fakevol1", "My Stick" } };
    // The remembered folders are kept outside the controls and outlive a test. Without this,
    // SetDrive could return to a folder from an earlier one.
    for (const QByteArray& drive : { QByteArray("/"), m_vol1, m_vol2 })
        ForgetDriveFolder(drive);
    m_errors.clear();
    // The handler captures this fixture, so cleanup has to take it out again.
    SetExceptionHandler([this](const Exception& error) { m_errors.append(error.Message()); });

    // Created in the start folder, as the window is in the folder the program started in.
    ChangeDirectory(m_start);
    m_window = std::make_unique<QWidget>();
    m_dirList = new TDirectoryListBox(m_window.get());
    m_dirList->setGeometry(0, 0, 220, 300);
    m_fileList = new TFileListBox(m_window.get());
    m_fileList->setGeometry(230, 0, 170, 300);
    m_drive = new TDriveComboBox(m_window.get());
    m_drive->setGeometry(0, 310, 200, 22);
    m_label = new QLabel(m_window.get());
    // The label is as wide as the limit that labelFor shortens to.
    m_label->setGeometry(0, 340, DirLabelWidth, 16);
    // The links are made before the window is shown, and the label has its text from then on,
    // before any Fill.
    m_drive->SetDirList(m_dirList);
    m_dirList->SetFileList(m_fileList);
    m_dirList->SetDirLabel(m_label);
    m_window->resize(420, 360);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestFolderDrive::cleanup()
{
    // Taken down in order of dependence: the controls go while the handler and the fake calls are
    // still in place, and the process leaves the temporary folder before it is deleted.
    m_window.reset();
    SetExceptionHandler({});
    m_calls.reset();
    ChangeDirectory(m_startDirectory);
    m_temp.reset();
}

Names TestFolderDrive::paths() const
{
    Names result;
    for (int i = 0; i < m_dirList->Count(); ++i)
        result.append(m_dirList->ItemPath(i));
    return result;
}

int TestFolderDrive::rowOf(const QByteArray& path) const
{
    return int(paths().indexOf(path));
}

QString TestFolderDrive::labelFor(const QByteArray& folder) const
{
    // Measures with the font the label has at the time of the call, so a test that changes the
    // font must do so before asking for the expected text. As the shortening itself comes from
    // ShortenFolderPath, a comparison with this checks the folder, width and font used, not how
    // the text is cut.
    const QFontMetrics metrics = m_label->fontMetrics();
    return ShortenFolderPath(DisplayFileName(folder), DirLabelWidth,
        [&](const QString& text) { return metrics.horizontalAdvance(text); });
}

void TestFolderDrive::fillListsPathAndSubfolders()
{
    QSignalSpy changes(m_dirList, &TDirectoryListBox::Change);
    QCOMPARE(m_label->text(), labelFor(m_start));
    m_dirList->Fill();
    Names expected = { "/" };
    QByteArray path;
    // The path starts with a slash, so the first part of the split is empty and is skipped. For
    // /t/vol1/a the loop adds /t, /t/vol1 and /t/vol1/a after the root.
    for (const QByteArray& name : m_start.split('/')) {
        if (!name.isEmpty())
            expected.append(path += '/' + name);
    }
    // Direct subfolders follow the path, sorted without regard to case. The hidden one and the
    // deeper b/c are missing.
    expected += Names { m_start + "/b", m_start + "/B2" };
    QCOMPARE(paths(), expected);
    QCOMPARE(m_dirList->currentIndex().row(), rowOf(m_start));
    QCOMPARE(m_dirList->model()->index(rowOf(m_start + "/B2"), 0).data().toString(),
        QStringLiteral("B2"));
    // Fill only lists: it raises no Change and does not make the linked file list read.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_fileList->Count(), 0);
}

void TestFolderDrive::folderChangeRunsItsStepsInOrder()
{
    m_dirList->Fill();
    const QString before = m_label->text();
    const QByteArray target = m_start + "/b";
    QStringList steps;
    // The lambda records what the other controls show at the moment of the signal, which pins the
    // order: the folder list takes the new folder, the file list reads it, the label is set, and
    // Change of the folder list comes last. A handler of that last signal can therefore rely on
    // all of them.
    connect(m_fileList, &TFileListBox::Change, this, [&] {
        steps << QStringLiteral("file list read, label %1, folder list on target %2")
                     .arg(m_label->text() == before ? "old" : "new",
                         m_dirList->Directory() == target ? "yes" : "no");
    });
    connect(m_dirList, &TDirectoryListBox::Change, this, [&] {
        steps << QStringLiteral("folder list change, label %1")
                     .arg(m_label->text() == labelFor(target) ? "new" : "old");
    });
    m_dirList->SetDirectory(target);
    QCOMPARE(steps,
        (QStringList { "file list read, label old, folder list on target yes",
            "folder list change, label new" }));
    QCOMPARE(CurrentDirectory(), target);
    QCOMPARE(m_fileList->Directory(), target);
    QCOMPARE(m_fileList->Item(0), QByteArray("in-b.txt"));
    // The only subfolder of b comes after the rows of the path, so it is the last row.
    QCOMPARE(paths().last(), m_start + "/b/c");
}

void TestFolderDrive::enterAndDoubleClickOpen()
{
    m_dirList->Fill();
    QSignalSpy changes(m_dirList, &TDirectoryListBox::Change);
    m_dirList->setFocus();
    // Making a row current does not open it; the single Change counted below belongs to the Return
    // key.
    m_dirList->setCurrentIndex(m_dirList->model()->index(rowOf(m_start + "/B2"), 0));
    QTest::keyClick(m_dirList, Qt::Key_Return);
    QCOMPARE(m_dirList->Directory(), m_start + "/B2");
    QCOMPARE(changes.size(), 1);

    // The rectangle is taken after the first move, because opening B2 rebuilt the rows. The volume
    // is still listed there as a folder above B2.
    const QRect rect = m_dirList->visualRect(m_dirList->model()->index(rowOf(m_vol1), 0));
    QTest::mouseDClick(m_dirList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(m_dirList->Directory(), m_vol1);
    // A double click also delivers ordinary presses and releases, and the whole sequence must open
    // the folder once.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(m_fileList->Directory(), m_vol1);
    QVERIFY(m_errors.isEmpty());
}

void TestFolderDrive::failingFolderKeepsState_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QString>("message");

    QTest::newRow("folder gone") << QByteArray("chdir") << 0 << ENOENT << "File not found";
    QTest::newRow("subfolders unreadable")
        << QByteArray("opendir") << 0 << EACCES << "File access denied";
    // One reading serves both lists; it fails after the first entries.
    QTest::newRow("medium gone during the read")
        << QByteArray("readdir") << 1 << EIO << "I/O error 21";
}

void TestFolderDrive::failingFolderKeepsState()
{
    QFETCH(QByteArray, call);
    QFETCH(int, skip);
    QFETCH(int, systemError);
    QFETCH(QString, message);
    // Both lists are filled before the fault is set, so the fault hits the change of folder and
    // not the preparation.
    m_dirList->Fill();
    m_fileList->Fill();
    const QByteArray target = m_start + "/b";
    const Names pathsBefore = paths();
    const Names filesBefore = { "file.txt", "other.c" };
    const QString labelBefore = m_label->text();
    QSignalSpy dirChanges(m_dirList, &TDirectoryListBox::Change);
    QSignalSpy fileChanges(m_fileList, &TFileListBox::Change);

    // Read errors are set for the whole fake, the others for the target folder. The conditional
    // expression below yields one of the two maps itself and not a copy, so the entry lands in the
    // fake.
    if (call == "readdir") {
        m_calls->readDirFailAfter = skip;
        m_calls->readDirError = systemError;
    } else {
        (call == "chdir" ? m_calls->changeDirFailures : m_calls->openDirFailures)[target]
            = { systemError, skip };
    }
    m_dirList->setFocus();
    // The current row moves to the target before the key is pressed. It stays there when opening
    // fails, which is why the row check below expects the target and not the folder still shown.
    m_dirList->setCurrentIndex(m_dirList->model()->index(rowOf(target), 0));
    QTest::keyClick(m_dirList, Qt::Key_Enter);

    // The key press ends in one message at the handler; no exception comes out of keyClick.
    QCOMPARE(m_errors, QStringList { message });
    QCOMPARE(m_dirList->Directory(), m_start);
    QCOMPARE(paths(), pathsBefore);
    QCOMPARE(m_dirList->currentIndex().row(), rowOf(target));
    QCOMPARE(m_fileList->Directory(), m_start);
    // The file list must still give its old names, although the failed read served both lists and
    // may have delivered entries before it broke off.
    QCOMPARE((Names { m_fileList->Item(0), m_fileList->Item(1) }), filesBefore);
    QCOMPARE(m_label->text(), labelBefore);
    QCOMPARE(CurrentDirectory(), m_start);
    QCOMPARE(dirChanges.size(), 0);
    QCOMPARE(fileChanges.size(), 0);
}

void TestFolderDrive::labelShortenedInItsFont()
{
    // The checks use the metrics of whatever font the system supplies for this name, so they hold
    // where it is substituted.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    m_label->setFont(font);
    QByteArray deep = m_start;
    for (const char* name : { "first-folder-with-a-rather-long-name",
             "second-folder-with-a-rather-long-name", "third-folder-with-a-rather-long-name" }) {
        deep += '/';
        deep += name;
        QVERIFY(MakeFolder(deep));
    }
    m_dirList->SetDirectory(deep);
    const QString text = m_label->text();
    // Guards the test itself: if the full path fitted, there would be nothing to shorten.
    QVERIFY(m_label->fontMetrics().horizontalAdvance(DisplayFileName(deep)) > DirLabelWidth);
    QVERIFY2(text.startsWith(QStringLiteral("/.../")) || text.startsWith(QStringLiteral(".../")),
        qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("third-folder-with-a-rather-long-name")));
    QVERIFY(m_label->fontMetrics().horizontalAdvance(text) <= DirLabelWidth);
    QCOMPARE(text, labelFor(deep));

    // A new font alone leaves the text; the next change of folder measures in it.
    font.setPixelSize(5);
    m_label->setFont(font);
    QCOMPARE(m_label->text(), text);
    // The list resolves the two dots, so the expected label is built from Directory() and not from
    // the text passed in.
    m_dirList->SetDirectory(deep + "/..");
    QCOMPARE(m_label->text(), labelFor(m_dirList->Directory()));
    QVERIFY(m_label->text() != text);
}

void TestFolderDrive::rowsFollowTheFont()
{
    m_dirList->Fill();
    QFont font = m_dirList->font();
    // One list takes both sizes in turn, so the second pass also shows that rows already laid out
    // grow. Row 1 exists because the start folder lies below the root.
    for (const int pixelSize : { 8, 30 }) {
        font.setPixelSize(pixelSize);
        m_dirList->setFont(font);
        QTRY_COMPARE(m_dirList->visualRect(m_dirList->model()->index(1, 0)).height(),
            std::max(16, QFontMetrics(font).height()));
    }
}

void TestFolderDrive::driveFillSelectsTheFolderDrive()
{
    QSignalSpy changes(m_drive, &TDriveComboBox::Change);
    m_dirList->Fill();
    m_drive->Fill();
    // The first Fill goes from no drive to the drive of the current folder, which counts as one
    // Change.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_drive->Drive(), m_vol1);
    QCOMPARE(m_drive->Drives(), (Names { "/", m_vol1, m_vol2 }));
    // The start folder lies under both "/" and vol1; the deeper mount wins, which is entry 1.
    QCOMPARE(m_drive->currentIndex(), 1);
    // The label is shown in capitals, in brackets after the path. The unlabelled volume shows its
    // path alone.
    QCOMPARE(m_drive->currentText(), DisplayFileName(m_vol1) + QStringLiteral("  [MY STICK]"));
    QCOMPARE(m_drive->itemText(2), DisplayFileName(m_vol2));
    for (int i = 0; i < m_drive->count(); ++i)
        QVERIFY(!m_drive->itemIcon(i).isNull());
    QCOMPARE(TDriveComboBox::DriveOf(m_start + "/b"), m_vol1);
}

void TestFolderDrive::setDriveFromCode()
{
    m_dirList->Fill();
    m_drive->Fill();
    QSignalSpy driveChanges(m_drive, &TDriveComboBox::Change);
    QSignalSpy dirChanges(m_dirList, &TDirectoryListBox::Change);

    // Choosing the drive already shown does nothing, so neither control raises Change.
    m_drive->SetDrive(m_vol1);
    QCOMPARE(driveChanges.size(), 0);
    QCOMPARE(dirChanges.size(), 0);

    m_drive->SetDrive(m_vol2);
    // Nothing is remembered for this volume yet, so the folder list goes to its top folder.
    QCOMPARE(m_dirList->Directory(), m_vol2);
    QCOMPARE(m_fileList->Item(0), QByteArray("on-vol2.txt"));
    QCOMPARE(dirChanges.size(), 1);
    QCOMPARE(driveChanges.size(), 1);

    // Moves below the top of the second volume, so that the return to it can be told from a first
    // visit. Each of the two volumes then comes back in the folder it was left in: a on the first,
    // x on the second.
    m_dirList->SetDirectory(m_vol2 + "/x");
    m_drive->SetDrive(m_vol1);
    QCOMPARE(m_dirList->Directory(), m_start);
    m_drive->SetDrive(m_vol2);
    QCOMPARE(m_dirList->Directory(), m_vol2 + "/x");
    // One Change for each switch, to vol2, vol1 and vol2. Moving to x stayed on the same volume
    // and added none.
    QCOMPARE(driveChanges.size(), 3);
    QCOMPARE(m_drive->Drive(), m_vol2);
    QVERIFY(m_errors.isEmpty());
}

void TestFolderDrive::browsingOntoAnotherVolume()
{
    m_dirList->Fill();
    m_drive->Fill();
    QSignalSpy driveChanges(m_drive, &TDriveComboBox::Change);
    // Browsing onto the other volume: the box follows without a Change of its own.
    m_dirList->SetDirectory(m_vol2 + "/x");
    QCOMPARE(m_drive->Drive(), m_vol2);
    QCOMPARE(m_drive->currentIndex(), 2);
    QCOMPARE(driveChanges.size(), 0);
    m_drive->SetDrive(m_vol1);
    // The folder on the first volume was remembered although it was left by browsing and not
    // through the drive box.
    QCOMPARE(m_dirList->Directory(), m_start);
    // With the remembered folder gone, the next switch must fall back on the top of the volume
    // instead of failing. The folder is empty, so rmdir can remove it.
    QCOMPARE(::rmdir((m_vol2 + "/x").constData()), 0);
    m_drive->SetDrive(m_vol2);
    QCOMPARE(m_dirList->Directory(), m_vol2);
}

void TestFolderDrive::unreachableDriveAndRecovery()
{
    m_dirList->Fill();
    m_fileList->Fill();
    m_drive->Fill();
    const QString label = m_label->text();
    QSignalSpy driveChanges(m_drive, &TDriveComboBox::Change);
    QSignalSpy dirChanges(m_dirList, &TDirectoryListBox::Change);
    // The fault is on the volume's top folder. No other folder of it has been shown, so there is
    // no second place to try.
    m_calls->changeDirFailures[m_vol2] = { EIO };
    try {
        m_drive->SetDrive(m_vol2);
        QFAIL("entered a volume that is not ready");
    } catch (const EInOutError& error) {
        QCOMPARE(error.Message(), QStringLiteral("I/O error 21"));
    }
    // The drive box already shows the new drive; the rest stays.
    QCOMPARE(m_drive->Drive(), m_vol2);
    QCOMPARE(m_drive->currentIndex(), 2);
    QCOMPARE(m_dirList->Directory(), m_start);
    QCOMPARE(m_fileList->Directory(), m_start);
    QCOMPARE(m_label->text(), label);
    // Change is raised only after the folder list has followed, so a failed switch raises none.
    QCOMPARE(driveChanges.size(), 0);

    // The application's recovery: back to the drive of the folder still shown.
    m_drive->SetDrive(TDriveComboBox::DriveOf(m_dirList->Directory()));
    // The box was on vol2, so this is a real switch and raises the one Change. The folder list
    // never left its folder and has nothing to do, which keeps its own count at 0.
    QCOMPARE(m_drive->Drive(), m_vol1);
    QCOMPARE(m_drive->currentIndex(), 1);
    QCOMPARE(driveChanges.size(), 1);
    QCOMPARE(dirChanges.size(), 0);
    QCOMPARE(m_dirList->Directory(), m_start);
}

// A volume unmounted while it is shown stays in the box as the current
// entry: the folder list may still be on it. Once the box has moved away,
// the next reading of the table drops it.
void TestFolderDrive::shownVolumeLeavesTheMountTable()
{
    m_dirList->Fill();
    m_drive->Fill();
    // Kept for the comparison below: this text is the path followed by the label in brackets.
    const QString shown = m_drive->currentText();
    m_calls->mountTable = FakeSystemCalls::MountLine("/", "ext4", "/dev/root")
        + FakeSystemCalls::MountLine(m_vol2, "ext4", "/dev/fakevol2");
    // Called through QComboBox, where showPopup is public. The function is virtual, so an override
    // in the drive box still runs.
    static_cast<QComboBox*>(m_drive)->showPopup(); // reads the table again
    m_drive->hidePopup();
    QCOMPARE(m_drive->Drives(), (Names { "/", m_vol1, m_vol2 }));
    QCOMPARE(m_drive->Drive(), m_vol1);
    QCOMPARE(m_drive->currentIndex(), 1);
    // With no mount entry there is no device to look a label up for, so the text shrinks to the
    // path, which is how the older text begins. The entry keeps its place between the other two.
    QCOMPARE(m_drive->currentText(), DisplayFileName(m_vol1));
    QVERIFY(shown.startsWith(m_drive->currentText()));

    m_drive->SetDrive(m_vol2);
    static_cast<QComboBox*>(m_drive)->showPopup(); // reads the table again
    m_drive->hidePopup();
    QCOMPARE(m_drive->Drives(), (Names { "/", m_vol2 }));
    // With vol1 dropped, the second volume moves up from entry 2 to entry 1 and must stay the
    // current one.
    QCOMPARE(m_drive->currentIndex(), 1);
    QVERIFY(m_errors.isEmpty());
}

void TestFolderDrive::userChoosesDrive()
{
    m_dirList->Fill();
    m_drive->Fill();
    QSignalSpy driveChanges(m_drive, &TDriveComboBox::Change);
    m_drive->setFocus();
    // The box starts on entry 1 of 0 to 2, so one step down reaches the second volume. Moving by
    // key acts at once, without the popup.
    QTest::keyClick(m_drive, Qt::Key_Down);
    QCOMPARE(m_drive->Drive(), m_vol2);
    QCOMPARE(m_dirList->Directory(), m_vol2);
    QCOMPARE(driveChanges.size(), 1);

    // Neither the folder last shown nor the volume itself can be entered.
    m_calls->changeDirFailures[m_start] = { ENOENT };
    m_calls->changeDirFailures[m_vol1] = { ENOMEDIUM };
    QTest::keyClick(m_drive, Qt::Key_Up);
    // Two attempts fail but one message arrives, and it is the volume's: ENOENT on the remembered
    // folder would read "File not found".
    QCOMPARE(m_errors, QStringList { QStringLiteral("I/O error 21") });
    // As with a failed switch from code, the box stays on the chosen drive while the folder list
    // keeps its old folder.
    QCOMPARE(m_drive->Drive(), m_vol1);
    QCOMPARE(m_dirList->Directory(), m_vol2);
    QCOMPARE(driveChanges.size(), 1);
}

QTEST_MAIN(TestFolderDrive)
// The desktop's icon theme gives the pictures where it has them; "hicolor",
// which Qt falls back on when the desktop names no theme, is never searched,
// even where it holds such a picture, and the drawn ones are shown.
void TestFolderDrive::picturesFromTheDesktopsTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("fromTheme");
    // Both rows put the same red pictures on disk, so the theme's name alone decides whether they
    // are used.
    QTest::newRow("a desktop's theme") << "Desk" << true;
    QTest::newRow("no theme named") << "hicolor" << false;
}

void TestFolderDrive::picturesFromTheDesktopsTheme()
{
    QFETCH(QString, theme);
    QFETCH(bool, fromTheme);
    QTemporaryDir icons;
    QVERIFY(icons.isValid());
    const QByteArray root = QFile::encodeName(icons.path()) + '/' + QFile::encodeName(theme);
    QVERIFY(MakeFolder(root));
    QVERIFY(MakeFolder(root + "/16x16"));
    QFile index(QFile::decodeName(root + "/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The least an icon theme needs: Qt searches the directories listed here, and the section
    // gives the size of the pictures in one.
    index.write("[Icon Theme]\nName=" + QFile::encodeName(theme)
        + "\nDirectories=16x16\n\n[16x16]\nSize=16\n");
    // Writes are buffered, so the file has to be closed before Qt reads it.
    index.close();
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    for (const char* name : { "folder", "folder-open", "text-x-generic", "drive-harddisk" })
        QVERIFY(square.save(QString::fromLatin1("%1/16x16/%2.png")
                                .arg(QFile::decodeName(root), QLatin1String(name))));

    // Qt looks a theme's picture up when it is first drawn: the theme stays
    // set until the pictures are looked at.
    struct ThemeScope {
        // Both settings are saved when the object is created, which must therefore happen before
        // the new theme is set. The destructor also runs when a failed check returns early, and it
        // runs before the icon folder declared above is deleted.
        QStringList searchPaths = QIcon::themeSearchPaths();
        QString name = QIcon::themeName();
        ~ThemeScope()
        {
            QIcon::setThemeName(name);
            QIcon::setThemeSearchPaths(searchPaths);
        }
    } restore;
    QIcon::setThemeSearchPaths({ icons.path() });
    QIcon::setThemeName(theme);
    const QList<QIcon> pictures { FolderPicture(false), FolderPicture(true), FilePicture(),
        DrivePicture(TVolumeKind::Fixed) };
    for (const QIcon& picture : pictures) {
        QVERIFY(!picture.isNull());
        // QIcon::name is filled for an icon taken from a theme and empty for one that was drawn.
        QCOMPARE(!picture.name().isEmpty(), fromTheme);
        // The theme's red square, or a drawn picture with no red in it.
        const QImage shown = picture.pixmap(16, 16).toImage();
        // The centre pixel tells the two apart, since the square is red all over.
        QCOMPARE(shown.pixelColor(8, 8) == QColor(Qt::red), fromTheme);
    }
}

#include "tst_folderdrive.moc"

// Real mounts in a private mount namespace: the box follows them as they
// happen, and a folder opened on a volume mounted since shows under it.
void TestFolderDrive::followsTheMountTable()
{
    // Needs root, so it is skipped elsewhere. The private, recursive remount keeps the mounts made
    // here from spreading to the system's other namespaces. The process stays in its own namespace
    // for the tests that follow.
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("needs root and a private mount namespace to mount a tmpfs");
    // With an empty fake table the real mounts show through, as the checks below require. The
    // labels are cleared because they belong to the fake devices.
    m_calls->mountTable = QByteArray();
    m_calls->labels.clear();
    const QByteArray stick = m_base + "/stick";
    const QByteArray card = m_base + "/card";
    QVERIFY(MakeFolder(stick));
    QVERIFY(MakeFolder(card));
    m_dirList->Fill();
    m_drive->Fill();
    // So far stick is an ordinary folder and must not be taken for a drive.
    QVERIFY(!m_drive->Drives().contains(stick));

    QCOMPARE(::mount("stick", stick.constData(), "tmpfs", 0, "size=1m"), 0);
    // QTRY runs the event loop while it waits, which gives the watch on the mount table its turn.
    QTRY_VERIFY(m_drive->Drives().contains(stick));
    // The entries of the box and the list behind Drives() must stay in step, because an index into
    // one is used for the other.
    QCOMPARE(m_drive->count(), int(m_drive->Drives().size()));

    // Opened before the watch has had its turn.
    QCOMPARE(::mount("card", card.constData(), "tmpfs", 0, "size=1m"), 0);
    QVERIFY(MakeFolder(card + "/photos"));
    m_dirList->SetDirectory(card + "/photos");
    QCOMPARE(m_drive->Drive(), card);
    QVERIFY(m_drive->Drives().contains(card)); // listed at once, shown as the current one
    QCOMPARE(m_drive->count(), int(m_drive->Drives().size()));
    QCOMPARE(m_drive->currentIndex(), int(m_drive->Drives().indexOf(card)));

    // Leaves the card first: a plain unmount fails with EBUSY while the process's current folder
    // is on the volume. The box also keeps a volume that is gone as long as it is the current one.
    m_dirList->SetDirectory(m_start);
    QCOMPARE(::umount2(stick.constData(), 0), 0);
    QCOMPARE(::umount2(card.constData(), 0), 0);
    QTRY_VERIFY(!m_drive->Drives().contains(stick) && !m_drive->Drives().contains(card));
    QVERIFY(m_errors.isEmpty());
}

// A folder that can be entered but not read still shows its way up, so
// that the user is never stuck in it.
void TestFolderDrive::unreadableStartShowsThePath()
{
    m_calls->openDirFailures[m_start] = { EACCES };
    // The error still reaches the caller, but the rows of the path are in place by then, as the
    // checks below show. The subfolders b and B2 are missing, since the folder could not be read.
    QVERIFY_THROWS_EXCEPTION(EInOutError, m_dirList->Fill());
    Names expected = { "/" };
    QByteArray path;
    for (const QByteArray& name : m_start.split('/')) {
        if (!name.isEmpty())
            expected.append(path += '/' + name);
    }
    QCOMPARE(paths(), expected);
    QCOMPARE(m_dirList->currentIndex().row(), rowOf(m_start));
    // Up one folder works from there.
    m_dirList->SetDirectory(m_dirList->ItemPath(rowOf(m_vol1)));
    QCOMPARE(m_dirList->Directory(), m_vol1);
}
