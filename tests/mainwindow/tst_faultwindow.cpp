// SPDX-License-Identifier: GPL-3.0-or-later
// Faults and bad input through the real window over real files: entries that
// are not files, files that go away or are barred between the listing and
// Change, a folder that fails while it is shown, names that are bytes rather
// than text, and a settings file that cannot be written. Each test checks the
// message shown and that nothing else changed.
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include "faultfixture.h"
#include "fakesystemcalls.h"
#include "platform/core/folderlisting.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"

using namespace ModalTestHooks;

namespace {
// The text is the start of the question only; the new date follows "to: ", so callers compare with
// startsWith. The line break in a message is a carriage return.
QString confirmAll()
{
    return QStringLiteral("Confirm: Change date/time for all files\rto: ");
}

// shownName is the name as the window displays it, not its bytes: a file named with the bytes FF
// FE is passed here as \xFF\xFE.txt.
QString unableToChange(const QString& shownName)
{
    return QStringLiteral("Error: Unable to change date/time for\rfile ") + shownName;
}

// The user's configuration folder for the length of one case.
class ConfigHome {
public:
    // The old value is taken in the initializer list, before the body overwrites the variable; the
    // destructor then puts it back. The object has to outlive every step of the case that looks up
    // the settings path.
    explicit ConfigHome(const QString& folder)
        : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", m_saved); }
    // A copy would restore the variable when it died, while the original still counts on its own
    // value.
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    QByteArray m_saved;
};

// A descriptor the test holds for the length of one case.
class HeldDescriptor {
public:
    // Closing is what ends the obstacle: it gives up the lock or takes away the FIFO's reader. The
    // object must therefore be declared outside the switch that fills it, so that it lasts through
    // the Change.
    ~HeldDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Below zero means that nothing is held, and the destructor closes nothing.
    int fd = -1;
};

// What happens to b.txt between the listing and the Change. ReadOnly and Locked leave the same
// file under its name; the others take it away, and some put another kind of entry in its place.
enum class Replacement {
    Deleted,
    Renamed,
    ReadOnly,
    Locked,
    Fifo,
    FifoWithReader,
    Socket,
    Device,
    Folder
};
// Removed is done to the real folder on the disk. The other three are errors that FakeSystemCalls
// returns for a folder that is in fact intact.
enum class FolderFault { Removed, ChangeDirFails, OpenDirFails, ReadDirFails };
// Each value bars the save without relying on folder permissions. Only ReadOnlyFile leaves
// settings that can still be read.
enum class SettingsBlock { ReadOnlyFile, FolderIsAFile, FifoInItsPlace, FolderInItsPlace };
} // namespace

// QFETCH and addColumn carry the enumerations as QVariant values, which needs them declared as
// metatypes. The macro specializes a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Replacement)
Q_DECLARE_METATYPE(FolderFault)
Q_DECLARE_METATYPE(SettingsBlock)

class TestFaultWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- entries that are not files ----

    void specialEntriesAreNotListed_data()
    {
        QTest::addColumn<bool>("typesByStat");
        QTest::newRow("kinds from the folder") << false;
        QTest::newRow("kinds by stat") << true;
    }
    void specialEntriesAreNotListed()
    {
        QFETCH(bool, typesByStat);
        FaultFixture fixture;
        fixture.Make("a.txt", LocalAt(2001, 5, 1, 10), "alpha");
        // The special entries also end in .txt, so their names give no reason to leave them out;
        // only their kind does.
        QVERIFY(FixtureFiles::MakeFifo(fixture.Bytes("fifo.txt")));
        QVERIFY(FixtureFiles::MakeSocket(fixture.Bytes("socket.txt")));
        // Creating a device node needs a privilege a container may withhold.
        const bool device
            = ::mknod(fixture.Bytes("device.txt").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        // A refused mknod does not skip the test. The remaining entries are still checked, and
        // device.txt is left out of the loop that sets times.
        if (!device)
            qInfo("no character device: mknod refused (%s)", std::strerror(errno));
        // A link counts as what it leads to: the one to the FIFO and the one to a missing name
        // stay out of the list, while link.txt leads to a regular file and is listed.
        QVERIFY(FixtureFiles::MakeLink("fifo.txt", fixture.Bytes("fifo-link.txt")));
        QVERIFY(FixtureFiles::MakeLink("missing.txt", fixture.Bytes("dangling.txt")));
        QVERIFY(FixtureFiles::MakeLink("a.txt", fixture.Bytes("link.txt")));
        QVERIFY(FixtureFiles::MakeFolder(fixture.Bytes("folder.txt")));
        // A known old time on the entries makes an unwanted write visible, because the picture
        // taken later would no longer match. device.txt is passed over where it could not be made.
        for (const QByteArray name : { "fifo.txt", "socket.txt", "device.txt", "fifo-link.txt",
                 "dangling.txt", "link.txt", "folder.txt" }) {
            if (name != "device.txt" || device)
                QVERIFY(SetTimes(fixture.Bytes(name), LocalAt(1998, 1, 1)));
        }

        // The fake calls are set up before the window opens, since opening it already reads the
        // folder.
        FakeSystemCalls calls;
        calls.hideEntryTypes = typesByStat;
        TMainWindow& window = fixture.Open();
        QCOMPARE(
            FaultFixture::Items(*window.FileListBox), (QList<QByteArray> { "a.txt", "link.txt" }));

        // Reading the dates touches only what is listed.
        const QStringList before = fixture.Picture();
        // Both choices make the window read the dates of its files. The picture is taken before
        // them, so a change caused by mere reading would show as well as one caused by the Change.
        window.GrpSetTo->SetItemIndex(smLowest);
        window.GrpSetTo->SetItemIndex(smHighest);
        fixture.ChangeTo(window);
        // The confirmation is the only message. Had the walk tried one of the special entries and
        // failed, an error box would have made it two.
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().first().startsWith(confirmAll()));
        // The link's target changes, as itself and through the link; the link
        // itself and every entry that is not a file keep their times.
        QCOMPARE(
            fixture.Picture(), fixture.PictureWithChanged(before, { "a.txt" }, ChangeTarget()));
        fixture.VerifyContents();
    }

    // ---- a listed file gone or barred before Change ----

    void fileBarredBeforeChange_data()
    {
        QTest::addColumn<Replacement>("replacement");
        QTest::newRow("deleted") << Replacement::Deleted;
        QTest::newRow("renamed") << Replacement::Renamed;
        QTest::newRow("made read-only") << Replacement::ReadOnly;
        QTest::newRow("locked by another opener") << Replacement::Locked;
        QTest::newRow("replaced by a FIFO") << Replacement::Fifo;
        QTest::newRow("replaced by a FIFO with a reader") << Replacement::FifoWithReader;
        QTest::newRow("replaced by a socket") << Replacement::Socket;
        QTest::newRow("replaced by a device") << Replacement::Device;
        QTest::newRow("replaced by a folder") << Replacement::Folder;
    }
    void fileBarredBeforeChange()
    {
        QFETCH(Replacement, replacement);
        FaultFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QCOMPARE(FaultFixture::Items(*window.FileListBox),
            (QList<QByteArray> { "a.txt", "b.txt", "c.txt" }));

        const QByteArray b = fixture.Bytes("b.txt");
        HeldDescriptor held;
        // The fixture is told to forget the file first, or VerifyContents would still look for its
        // content. The result lets the callers write replaceB() && Make..., so that the new entry
        // is made only once the name is free.
        auto replaceB = [&] {
            fixture.Forget("b.txt");
            return ::unlink(b.constData()) == 0;
        };
        switch (replacement) {
        case Replacement::Deleted:
            QVERIFY(replaceB());
            break;
        case Replacement::Renamed:
            // The content moves with the name, so the fixture now expects "bravo" under b2.txt.
            // The new name was never listed, and the Change must leave it alone.
            QCOMPARE(::rename(b.constData(), fixture.Bytes("b2.txt").constData()), 0);
            fixture.Forget("b.txt");
            fixture.Expect("b2.txt", "bravo");
            break;
        case Replacement::ReadOnly:
            // Only the mode changes; the name, content and modification time stay as they were.
            QCOMPARE(::chmod(b.constData(), 0444), 0);
            break;
        case Replacement::Locked:
            // Another open file description: a lock the program's own open must respect.
            held.fd = ::open(b.constData(), O_RDONLY | O_NOATIME | O_CLOEXEC);
            // Reading access is enough here, because flock takes an exclusive lock on a descriptor
            // opened either way.
            QVERIFY(held.fd >= 0);
            // A flock lock belongs to the open file description, so it conflicts with a second
            // open even within this one process. LOCK_NB makes the call fail at once rather than
            // wait if the lock cannot be had.
            QCOMPARE(::flock(held.fd, LOCK_EX | LOCK_NB), 0);
            break;
        case Replacement::Fifo:
            // Nobody reads this FIFO, so a non-blocking open for writing fails by itself with
            // ENXIO. The next case removes that help.
            QVERIFY(replaceB() && FixtureFiles::MakeFifo(b));
            break;
        case Replacement::FifoWithReader:
            // With a reader, a non-blocking open for writing succeeds.
            QVERIFY(replaceB() && FixtureFiles::MakeFifo(b));
            // Without O_NONBLOCK this open would wait for a writer and the test would hang. Now
            // that a reader exists, a successful open no longer tells a FIFO from a file, and the
            // program has to notice the kind of entry.
            held.fd = ::open(b.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(held.fd >= 0);
            break;
        case Replacement::Socket:
            QVERIFY(replaceB() && FixtureFiles::MakeSocket(b));
            break;
        case Replacement::Device:
            QVERIFY(replaceB());
            if (::mknod(b.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("mknod of a character device is refused here");
            break;
        case Replacement::Folder:
            QVERIFY(replaceB() && FixtureFiles::MakeFolder(b));
            break;
        }
        // After a deletion or a renaming nothing is left at the path, so access fails and no time
        // is set. A read-only or locked b.txt is still the original and keeps its own time. Only a
        // new entry gets the old date, which would reveal a write to it.
        if (::access(b.constData(), F_OK) == 0 && replacement != Replacement::ReadOnly
            && replacement != Replacement::Locked)
            QVERIFY(SetTimes(b, LocalAt(1998, 1, 1)));

        // Taken after the replacement, so that the comparison below covers what the Change did and
        // not what the test did.
        const QStringList before = fixture.Picture();
        // ChangeTo deals with the confirmation itself; the answer passed here is for the error box
        // about b.txt that follows it.
        fixture.ChangeTo(window, { ClickButton(QStringLiteral("OK")) });
        QCOMPARE(ShownMessages().size(), 2);
        QVERIFY(ShownMessages().at(0).startsWith(confirmAll()));
        QCOMPARE(ShownMessages().at(1), unableToChange(QStringLiteral("b.txt")));
        // c.txt comes after b.txt in the list, so its new time shows that the walk goes on past a
        // file it could not change.
        QCOMPARE(fixture.Picture(),
            fixture.PictureWithChanged(before, { "a.txt", "c.txt" }, ChangeTarget()));
        fixture.VerifyContents();
        // A Change with a failure in it ends like a complete one: the choice is back at no change
        // and no wait cursor is left.
        QCOMPARE(window.GrpSetTo->ItemIndex(), int(smNoChange));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // ---- the listed folder fails while it is shown ----

    void folderFailsWhileShown_data()
    {
        QTest::addColumn<FolderFault>("fault");
        // The errno value that the fake call returns. It is 0 for the removed folder, where the
        // system supplies the error itself.
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("newMask");
        QTest::addColumn<QString>("message");
        const QString notFound = QStringLiteral("Stampkin: File not found.");
        const QString denied = QStringLiteral("Stampkin: File access denied.");
        QTest::newRow("removed, Refresh") << FolderFault::Removed << 0 << false << notFound;
        QTest::newRow("removed, new mask") << FolderFault::Removed << 0 << true << notFound;
        QTest::newRow("unreadable, Refresh")
            << FolderFault::OpenDirFails << EACCES << false << denied;
        QTest::newRow("unreadable, new mask")
            << FolderFault::OpenDirFails << EACCES << true << denied;
        QTest::newRow("not enterable, Refresh")
            << FolderFault::ChangeDirFails << EPERM << false << denied;
        QTest::newRow("no longer a folder, new mask")
            << FolderFault::ChangeDirFails << ENOTDIR << true
            << QStringLiteral("Stampkin: Invalid filename.");
        QTest::newRow("too many open files, Refresh")
            << FolderFault::OpenDirFails << EMFILE << false
            << QStringLiteral("Stampkin: Too many open files.");
        // An error the program has no words for is shown by its number, which the row builds from
        // EBUSY rather than writing it out.
        QTest::newRow("errno without a text, Refresh")
            << FolderFault::OpenDirFails << EBUSY << false
            << QStringLiteral("Stampkin: I/O error %1.").arg(EBUSY);
        // A failure in the middle of reading is reported as an error of the window's own, not as
        // one of the "Stampkin:" texts used when the folder cannot be entered or opened.
        QTest::newRow("read fails half-way, new mask")
            << FolderFault::ReadDirFails << EIO << true << QStringLiteral("Error: Drive not ready");
    }
    void folderFailsWhileShown()
    {
        QFETCH(FolderFault, fault);
        QFETCH(int, error);
        QFETCH(bool, newMask);
        QFETCH(QString, message);
        FaultFixture fixture;
        fixture.MakeThree();
        // A fourth file with another ending: a list refilled with the mask *.log would hold one
        // name instead of four, so a list that was wrongly refilled cannot pass for the old one.
        fixture.Make("d.log", LocalAt(2004, 1, 1), "delta");
        {
            // This is the only file expected in the parent folder at the end. Its name fits both
            // *.* and *.log, so the same check holds for both ways of reading again. The block
            // closes the file before the window opens.
            QFile parentFile(QFile::decodeName(fixture.ParentBytes() + "/parent.log"));
            QVERIFY(parentFile.open(QIODevice::WriteOnly));
        }
        FakeSystemCalls calls;
        TMainWindow& window = fixture.Open();
        const QByteArray folder = window.FileListBox->Directory();
        QCOMPARE(folder, fixture.FolderBytes());
        const QList<QByteArray> names = FaultFixture::Items(*window.FileListBox);
        QCOMPARE(names.size(), 4);
        // One selected row, so that the later checks can tell an untouched list from one emptied
        // and filled again with the same names.
        window.FileListBox->SetSelected(2, true);
        const QString label = window.DirLabel->text();
        const QByteArray drive = window.DriveComboBox->Drive();
        const QStringList files = fixture.Picture();

        switch (fault) {
        case FolderFault::Removed:
            // rmdir takes only an empty folder, so the files go first. The four listed names are
            // all there is in it.
            for (const QByteArray& name : names)
                QCOMPARE(::unlink(fixture.Bytes(name).constData()), 0);
            QCOMPARE(::rmdir(folder.constData()), 0);
            break;
        case FolderFault::ChangeDirFails:
            // The failure is tied to this one path. The parent folder can still be entered, which
            // the end of the test depends on.
            calls.changeDirFailures[folder] = { error };
            break;
        case FolderFault::OpenDirFails:
            calls.openDirFailures[folder] = { error };
            break;
        case FolderFault::ReadDirFails:
            // One entry is read before the error comes, so a partial result exists at that moment.
            // It must not replace the complete list.
            calls.readDirFailAfter = 1;
            calls.readDirError = error;
            break;
        }

        // Two ways to make the window read its folder again: Enter in the mask field, or the
        // Refresh command.
        if (newMask) {
            window.activateWindow();
            window.FileMask->setFocus();
            window.FileMask->setText(QStringLiteral("*.log"));
            QTest::keyClick(window.FileMask, Qt::Key_Return);
        } else {
            window.MnuFileRefresh->trigger();
        }
        // Unlike the other failures this one is not tied to a path, so it would also hit the
        // parent folder when that is opened below.
        calls.readDirFailAfter = -1;
        QCOMPARE(ShownMessages(), QStringList { message });
        // From here on the window must look as it did before the failure: the names, the
        // selection, the folder, the label and the drive.
        QCOMPARE(FaultFixture::Items(*window.FileListBox), names);
        QCOMPARE(window.FileListBox->SelCount(), 1);
        QVERIFY(window.FileListBox->Selected(2));
        QCOMPARE(window.FileListBox->Directory(), folder);
        QCOMPARE(window.DirectoryListBox->Directory(), folder);
        QCOMPARE(window.DirLabel->text(), label);
        QCOMPARE(window.DriveComboBox->Drive(), drive);
        // The new mask is kept although the reading failed. The list then shows the four names
        // found with *.* under the mask *.log.
        if (newMask) {
            QCOMPARE(window.FileListBox->Mask(), QStringLiteral("*.log"));
        } else {
            QCOMPARE(window.FileListBox->Mask(), QStringLiteral("*.*"));
        }

        // The window goes on: Enter on the parent folder's entry opens it.
        int parentRow = -1;
        // The row is found by its path and not by its text or position, so the test does not
        // depend on how the folder list displays or indents its rows.
        for (int row = 0; row < window.DirectoryListBox->Count(); ++row) {
            if (window.DirectoryListBox->ItemPath(row) == fixture.ParentBytes())
                parentRow = row;
        }
        QVERIFY(parentRow >= 0);
        window.DirectoryListBox->setFocus();
        window.DirectoryListBox->setCurrentIndex(
            window.DirectoryListBox->model()->index(parentRow, 0));
        QTest::keyClick(window.DirectoryListBox, Qt::Key_Return);
        // Still the one message from the failure: opening the parent folder added none.
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(window.DirectoryListBox->Directory(), fixture.ParentBytes());
        QCOMPARE(window.FileListBox->Directory(), fixture.ParentBytes());
        QCOMPARE(FaultFixture::Items(*window.FileListBox), QList<QByteArray> { "parent.log" });
        // The shown folder is not held as the process's directory.
        QCOMPARE(QFile::encodeName(QDir::currentPath()), QByteArray("/"));
        QCOMPARE(CurrentDirectory(), fixture.ParentBytes());
        // A removed folder has no files left to compare.
        if (fault != FolderFault::Removed) {
            QCOMPARE(fixture.Picture(), files);
            fixture.VerifyContents();
        }
    }

    // ---- names are bytes ----

    void namesAreBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        // The name as the list and the messages show it. Bytes that are not UTF-8 and line breaks
        // are escaped, so FF FE becomes \xFF\xFE and a line feed becomes \n; the other names
        // appear unchanged.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe.txt") << "\\xFF\\xFE.txt" << false;
        QTest::newRow("newline") << QByteArray("new\nline.txt") << "new\\nline.txt" << false;
        QTest::newRow("carriage return") << QByteArray("cr\rname.txt") << "cr\\rname.txt" << false;
        // This name and the next two contain characters that have a meaning in a mask. In a file
        // name they must stand for themselves.
        QTest::newRow("star") << QByteArray("st*r.txt") << "st*r.txt" << false;
        QTest::newRow("question mark") << QByteArray("wh?t.txt") << "wh?t.txt" << false;
        QTest::newRow("semicolon") << QByteArray("semi;colon.txt") << "semi;colon.txt" << false;
        QTest::newRow("leading dash") << QByteArray("-rf.txt") << "-rf.txt" << false;
        QTest::newRow("outer blanks") << QByteArray(" pad .txt") << " pad .txt" << false;
        // The read-only rows repeat the names whose shown form differs from their bytes, because
        // the error message has to use the shown form.
        QTest::newRow("invalid UTF-8, read-only")
            << QByteArray("\xff\xfe.txt") << "\\xFF\\xFE.txt" << true;
        QTest::newRow("newline, read-only")
            << QByteArray("new\nline.txt") << "new\\nline.txt" << true;
        QTest::newRow("carriage return, read-only")
            << QByteArray("cr\rname.txt") << "cr\\rname.txt" << true;
    }
    void namesAreBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(bool, readOnly);
        FaultFixture fixture;
        fixture.Make("a.txt", LocalAt(2001, 5, 1, 10), "alpha");
        fixture.Make(name, LocalAt(1999, 3, 2, 11, 0, 2), "named");
        fixture.Make("z.txt", LocalAt(2003, 7, 4, 12), "zulu");
        if (readOnly)
            QCOMPARE(::chmod(fixture.Bytes(name).constData(), 0444), 0);
        TMainWindow& window = fixture.Open();
        const QList<QByteArray> items = FaultFixture::Items(*window.FileListBox);
        QCOMPARE(items.size(), 3);
        // The position is looked up because it varies with the name: -rf.txt need not stand where
        // a name beginning with w does.
        const int index = int(items.indexOf(name));
        QVERIFY(index >= 0);
        QCOMPARE(window.FileListBox->ItemText(index), shown);

        // Its date is read by its bytes ...
        window.FileListBox->SetSelected(index, true);
        // With only this row selected, the lowest date is the file's own, 2 March 1999 at
        // 11:00:02, and the pickers show it only if the file was found by its exact bytes.
        window.GrpSetTo->SetItemIndex(smLowest);
        QCOMPARE(QDateTime(window.DatePicker->date(), window.TimePicker->time()),
            LocalAt(1999, 3, 2, 11, 0, 2));
        QVERIFY(ShownMessages().isEmpty());

        // ... and so is its new date written.
        const QStringList before = fixture.Picture();
        // The extra answer is given only where an error box will come; for a writable file the
        // confirmation is the last dialog.
        fixture.ChangeTo(window,
            readOnly ? QList<Answer> { ClickButton(QStringLiteral("OK")) } : QList<Answer> {});
        // The question speaks of the selected file here, not of all files, because one row is
        // selected.
        QVERIFY(ShownMessages().first().startsWith(
            QStringLiteral("Confirm: Change date/time for selected file\r")));
        if (readOnly) {
            QCOMPARE(ShownMessages().size(), 2);
            QCOMPARE(ShownMessages().at(1), unableToChange(shown));
            QCOMPARE(fixture.Picture(), before);
        } else {
            QCOMPARE(ShownMessages().size(), 1);
            QCOMPARE(
                fixture.Picture(), fixture.PictureWithChanged(before, { name }, ChangeTarget()));
        }
        fixture.VerifyContents();
    }

    // ---- the first show and the error handler ----

    // Each of the three fills is an event of its own: one that fails is
    // reported once and the others still fill. A first show that fails
    // itself leaves FormShown false, and so the pane rule off.
    void firstShowWithAFailure_data()
    {
        QTest::addColumn<bool>("folderListFails");
        // How many messages opening the window shows, and in the next column whether its first
        // show ran to the end.
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("formShown");
        QTest::newRow("folder list fill fails") << true << 1 << true;
        // The focused file's day is past the date picker's: the file list's
        // fill and the first show each report it.
        QTest::newRow("first show fails") << false << 2 << false;
    }
    void firstShowWithAFailure()
    {
        QFETCH(bool, folderListFails);
        QFETCH(int, messages);
        QFETCH(bool, formShown);
        FaultFixture fixture;
        fixture.MakeThree();
        // The leading 0 sorts this file before a.txt, which makes it the focused one. It is also
        // the fourth file in the count below.
        if (!folderListFails)
            fixture.Make("0-late.txt", LocalAt(2105, 1, 1, 12));
        // The failure is set up before the window opens, because the fills it is meant for run
        // during the opening.
        FakeSystemCalls calls;
        // Only the first reading of the folder fails: the folder list's.
        calls.openDirFailures[fixture.FolderBytes()] = { EACCES, 0, folderListFails ? 1 : 0 };
        TMainWindow& window = fixture.Open();
        QCOMPARE(ShownMessages().size(), messages);
        // The file list is complete in both rows: three files although the folder list failed, or
        // four with the late one although the first show failed.
        QCOMPARE(window.FileListBox->Count(), folderListFails ? 3 : 4);
        QCOMPARE(window.DriveComboBox->Drive(), TDriveComboBox::DriveOf(fixture.FolderBytes()));
        QVERIFY(window.DriveComboBox->currentIndex() >= 0);
        QCOMPARE(window.FormShown, formShown);
        // A width set by hand, then a resize by one pixel to give the pane rule a reason to run.
        // If it is on, the pane does not stay at 100; if FormShown is false, it does.
        window.SetDirWidth(100);
        window.resize(window.width() + 1, window.height());
        QCOMPARE(window.GrpDir->width() != 100, formShown);
    }

    // A volume that is not ready, chosen in the drive box: the window's
    // handler says so and puts the box back on the listed folder's volume,
    // with one change event, and the folder stays.
    void driveNotReadyRecovers()
    {
        FaultFixture fixture;
        fixture.MakeThree();
        const QByteArray stick = fixture.ParentBytes() + "/stick";
        QVERIFY(FixtureFiles::MakeFolder(stick));
        FakeSystemCalls calls;
        // The mount table is replaced, so the drive box offers exactly these two volumes whatever
        // the machine has mounted. The folder of the fixture is not below the stick and so belongs
        // to "/".
        calls.mountTable = FakeSystemCalls::MountLine("/", "ext4", "/dev/root")
            + FakeSystemCalls::MountLine(stick, "vfat", "/dev/fakestick");
        calls.changeDirFailures[stick] = { ENOMEDIUM };
        // The failure is set for the stick's own path, so no other folder on it may be remembered
        // and tried instead.
        ForgetDriveFolder(stick);
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.DriveComboBox->Drives(), (QList<QByteArray> { "/", stick }));
        QCOMPARE(window.DriveComboBox->Drive(), QByteArray("/"));
        // The spies are made after the window has opened, so the events of its first fills are not
        // counted.
        QSignalSpy driveChanges(window.DriveComboBox, &TDriveComboBox::Change);
        QSignalSpy folderChanges(window.DirectoryListBox, &TDirectoryListBox::Change);
        window.activateWindow();
        window.DriveComboBox->setFocus();
        // Down moves from "/" in row 0 to the stick in row 1, which makes the window try to enter
        // it.
        QTest::keyClick(window.DriveComboBox, Qt::Key_Down);
        QCOMPARE(ShownMessages(), QStringList { QStringLiteral("Error: Drive not ready") });
        QCOMPARE(window.DriveComboBox->Drive(), QByteArray("/"));
        QCOMPARE(window.DriveComboBox->currentIndex(), 0);
        // The one event is the user's choice. Putting the box back on "/" must not send a second,
        // which would start another change of folder.
        QCOMPARE(driveChanges.count(), 1);
        QCOMPARE(folderChanges.count(), 0);
        QCOMPARE(window.DirectoryListBox->Directory(), fixture.FolderBytes());
        QCOMPARE(window.FileListBox->Count(), 3);
    }

    // ---- the settings file ----

    void unwritableSettings_data()
    {
        QTest::addColumn<SettingsBlock>("block");
        QTest::newRow("read-only file") << SettingsBlock::ReadOnlyFile;
        QTest::newRow("its folder is a regular file") << SettingsBlock::FolderIsAFile;
        QTest::newRow("a FIFO in its place") << SettingsBlock::FifoInItsPlace;
        QTest::newRow("a folder in its place") << SettingsBlock::FolderInItsPlace;
    }
    void unwritableSettings()
    {
        QFETCH(SettingsBlock, block);
        FaultFixture fixture;
        fixture.MakeThree();
        // A comment, one setting and a section of someone else's: enough to see both that the file
        // is read and that its bytes survive a refused save.
        const QByteArray stored = "; mine\n[Position]\nLeft=40\n[Other]\nKey=1\n";
        QString iniPath = fixture.IniPath();
        // Only one case redirects the configuration folder. It is declared outside the switch
        // because the redirection must still hold when the window opens and when it saves.
        std::optional<ConfigHome> configHome;
        const QByteArray iniBytes = QFile::encodeName(iniPath);
        // The entry that stands in the way and must come through unchanged. It is the settings
        // path itself except where a parent folder is the obstacle.
        QByteArray blocker = iniBytes;
        switch (block) {
        case SettingsBlock::ReadOnlyFile: {
            QFile file(iniPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
            file.close();
            QCOMPARE(::chmod(iniBytes.constData(), 0444), 0);
            break;
        }
        case SettingsBlock::FolderIsAFile: {
            // As root every folder can be written; a regular file cannot
            // be made into one. It stands both beside the executable and
            // as the configuration folder the settings would move to.
            const QString base
                = QFileInfo(fixture.Folder()).absolutePath() + QStringLiteral("/blocked");
            QFile file(base);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
            file.close();
            // With the program at blocked/stampkin, the file beside it would be
            // blocked/stampkin.ini, which cannot exist below a regular file. The configuration
            // folder is the same blocked, so the path the window ends up with is
            // blocked/stampkin/stampkin.ini, and that cannot be made either.
            TMainWindow::ExecutablePathOverride = base + QStringLiteral("/stampkin");
            configHome.emplace(base);
            iniPath = base + QStringLiteral("/stampkin/stampkin.ini");
            blocker = QFile::encodeName(base);
            break;
        }
        case SettingsBlock::FifoInItsPlace:
            QVERIFY(FixtureFiles::MakeFifo(iniBytes));
            break;
        case SettingsBlock::FolderInItsPlace:
            QVERIFY(FixtureFiles::MakeFolder(iniBytes));
            break;
        }
        // The mode and inode number are kept for comparison: a save that removed the obstacle and
        // made a new file of the same name would change the inode.
        struct stat blockerBefore { };
        QCOMPARE(::stat(blocker.constData(), &blockerBefore), 0);

        const QStringList files = fixture.Picture();
        TMainWindow& window = fixture.Open();
        QCOMPARE(IniFileName(), iniPath);
        // A read-only file bars the save but not the reading, so its Left=40 is in force.
        if (block == SettingsBlock::ReadOnlyFile)
            QCOMPARE(window.WindowLeft(), 40);

        const QString refused = QStringLiteral("Error: Unable to write to ") + iniPath;
        // The answer is queued before close() because the question appears inside that call.
        // Cancel makes close() return false and the window stays.
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(ShownMessages(), QStringList { refused });
        // The second attempt tries to save again and meets the same refusal, hence two equal
        // messages. OK now lets the window close without saving.
        Enqueue(ClickButton(QStringLiteral("OK")));
        QVERIFY(window.close());
        QCOMPARE(ShownMessages(), (QStringList { refused, refused }));
        QVERIFY(!QGuiApplication::overrideCursor());

        struct stat blockerAfter { };
        QCOMPARE(::stat(blocker.constData(), &blockerAfter), 0);
        QCOMPARE(blockerAfter.st_mode, blockerBefore.st_mode);
        QCOMPARE(blockerAfter.st_ino, blockerBefore.st_ino);
        // What is compared depends on the obstacle: a regular file must keep its bytes, and a
        // folder must be empty. A FIFO has neither, and reading it could block.
        if (S_ISREG(blockerAfter.st_mode))
            QCOMPARE(ContentsOf(blocker), stored);
        if (S_ISDIR(blockerAfter.st_mode))
            QCOMPARE(QDir(QFile::decodeName(blocker))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList());
        QCOMPARE(fixture.Picture(), files);
        fixture.VerifyContents();
    }

    // Logging off asks the close question: Cancel on a failed save cancels
    // the log-off where the session lets the program ask.
    void refusedCloseCancelsTheLogOff_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("interaction");
        // True only when all three come together: the save fails, the user answers Cancel and the
        // session allows interaction.
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("failed save, Cancel") << true << "Cancel" << true << true;
        QTest::newRow("failed save, OK") << true << "OK" << true << false;
        QTest::newRow("failed save, Cancel, no interaction") << true << "Cancel" << false << false;
        QTest::newRow("saved") << false << QString() << true << false;
    }
    void refusedCloseCancelsTheLogOff()
    {
        QFETCH(bool, saveFails);
        QFETCH(QString, answer);
        QFETCH(bool, interaction);
        QFETCH(bool, cancelled);
        // Cancels are counted rather than noted as a yes or no, so a log-off cancelled twice would
        // also fail the test.
        struct Request final : TLogOffRequest {
            bool interaction = true;
            int cancels = 0;
            bool AllowsInteraction() const override { return interaction; }
            void Cancel() override { ++cancels; }
        } request;
        request.interaction = interaction;
        FaultFixture fixture;
        if (saveFails) {
            // A folder in the place of the settings file makes the save fail. The answer is queued
            // only then, since a successful save asks nothing.
            QVERIFY(FixtureFiles::MakeFolder(QFile::encodeName(fixture.IniPath())));
            Enqueue(ClickButton(answer));
        }
        TMainWindow& window = fixture.Open();
        window.SessionLogOff(request);
        QCOMPARE(request.cancels, cancelled ? 1 : 0);
        // The failed save is reported even where the session allows no interaction; there the
        // answer Cancel just has no effect on the log-off.
        QCOMPARE(ShownMessages().size(), saveFails ? 1 : 0);
        QVERIFY(window.isVisible());
    }

    void saveKeepsForeignLines_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file itself") << false;
        QTest::newRow("a symbolic link to it") << true;
    }
    void saveKeepsForeignLines()
    {
        QFETCH(bool, throughLink);
        FaultFixture fixture;
        fixture.MakeThree();
        // Lines chosen to be easily damaged: a byte that is not UTF-8, an unknown section, a
        // foreign key and an indented comment inside [Position], blanks around a value, and a Name
        // key outside the font sections that must not be taken for a font's.
        const QList<QByteArray> foreign = {
            "; settings kept by hand\r\n",
            "# a comment with a Latin-1 byte: \xe9\r\n",
            "[Recent]\r\n",
            "Folder=/home/someone/photos\r\n",
            "\r\n",
            "[Position]\r\n",
            "Maximized=1\r\n",
            "  ; indented comment\r\n",
            "[Other]\r\n",
            "Key = spaced value \r\n",
            "Name=not the font\r\n",
        };
        const QByteArray iniBytes = QFile::encodeName(fixture.IniPath());
        // Through a link, the real file lies outside the listed folder and only the link stands at
        // the settings path.
        const QByteArray target = throughLink
            ? QFile::encodeName(QFileInfo(fixture.Folder()).absolutePath()) + "/kept.ini"
            : iniBytes;
        {
            QFile file(QFile::decodeName(target));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const QByteArray& line : foreign)
                file.write(line);
        }
        // A mode set on purpose, so that a save which makes a new file without carrying the mode
        // over shows up below.
        QCOMPARE(::chmod(target.constData(), 0640), 0);
        if (throughLink)
            QVERIFY(FixtureFiles::MakeLink(target, iniBytes));

        TMainWindow& window = fixture.Open();
        QVERIFY(window.close());
        QVERIFY(ShownMessages().isEmpty());

        struct stat info { };
        // lstat looks at the settings path itself and shows whether a link is still a link. A save
        // that renamed a new file over it would have left a regular file there and the target
        // unwritten.
        QCOMPARE(::lstat(iniBytes.constData(), &info), 0);
        QCOMPARE(S_ISLNK(info.st_mode), throughLink);
        QCOMPARE(::stat(target.constData(), &info), 0);
        // The mask drops the bits for the kind of file and leaves the permissions.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));

        // Every line the save did not set is still there, in its place and
        // byte for byte; the fifteen keys and the three new sections are
        // the only other lines, all with the file's own line ends.
        const QByteArray written = ContentsOf(target);
        // The lines are cut by hand so that each keeps its own line end, which the checks below
        // need. A last line without a line feed would run to the end of the data.
        QList<QByteArray> lines;
        for (qsizetype from = 0; from < written.size();) {
            const qsizetype end = written.indexOf('\n', from);
            const qsizetype next = end < 0 ? written.size() : end + 1;
            lines.append(written.mid(from, next - from));
            from = next;
        }
        // [Position] is not among them, because the file already has that section and the save has
        // to use it.
        static const QList<QByteArray> added = { "[FileInfoFont]", "[DateTimeFont]", "[Options]" };
        // Eleven names make up the fifteen keys: Name, Size, Bold and Italic are each written
        // twice, once for either font.
        static const QList<QByteArray> keys = { "Left", "Top", "Width", "Height", "DirWidth",
            "Name", "Size", "Color", "Bold", "Italic", "Calendar" };
        // Index of the next foreign line expected. A line counts as foreign only in its turn, so a
        // lost or moved one stops the count short of 11 and the size check fails; a line written
        // by the save, such as Left=..., goes to ours instead.
        qsizetype matched = 0;
        QList<QByteArray> ours;
        for (const QByteArray& line : lines) {
            QVERIFY2(line.endsWith("\r\n"), line.constData());
            if (matched < foreign.size() && line == foreign[matched])
                ++matched;
            else
                ours.append(line.chopped(2));
        }
        QCOMPARE(matched, foreign.size());
        QCOMPARE(ours.size(), 15 + 3);
        // The part before the equals sign is compared, since the values depend on the window and
        // the desktop.
        for (const QByteArray& line : ours)
            QVERIFY2(added.contains(line) || keys.contains(line.left(line.indexOf('='))),
                line.constData());
    }
};

QTEST_MAIN(TestFaultWindow)
#include "tst_faultwindow.moc"
