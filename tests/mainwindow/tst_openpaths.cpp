// SPDX-License-Identifier: GPL-3.0-or-later
// Paths opened from outside, in the real window: given as on the command
// line, or dropped on the window. They move the linked controls as a change
// of folder by the user does, select the files given, and name what was
// left out.
#include <fcntl.h>
#include <unistd.h>

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "fakesystemcalls.h"
#include "platform/core/guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
// Without a time spec the result is in local time, with minutes and seconds at zero. The fixture
// gives every file a different date, so a date read back from the pickers shows which file it came
// from.
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0, 0));
}

// The list boxes and OpenPaths hold paths as bytes, so expected paths pass through the file system
// encoding before they are compared.
QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList selectedNames(const TMainWindow& window)
{
    QStringList names;
    for (int i = 0; i < window.FileListBox->Count(); ++i) {
        if (window.FileListBox->Selected(i))
            names.append(window.FileListBox->ItemText(i));
    }
    return names;
}

// Joins the two pickers into one value, so that a single comparison covers both the date and the
// time.
QDateTime shown(const TMainWindow& window)
{
    return QDateTime(window.DatePicker->date(), window.TimePicker->time());
}

// A drop of these URLs at the middle of target, sent as the system would.
struct Drop {
    // True while the drop event is being delivered.
    static inline bool delivering = false;
    // Both events keep only a pointer to this data, so it must live until their delivery has
    // ended.
    QMimeData data;
    // Stays IgnoreAction when the target refuses the drag on entry, because no drop is then sent.
    Qt::DropAction action = Qt::IgnoreAction;
    bool accepted = false;

    // Runs the whole exchange before it returns: first the enter event, then the drop, whose
    // answer is copied into the members. Work that the target puts off to the event loop has not
    // run yet when the constructor ends.
    Drop(QWidget* target, const QList<QUrl>& urls,
        Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
    {
        data.setUrls(urls);
        // File managers send the names as text too, which a line edit takes.
        data.setText(urls.value(0).toString());
        const QPointF at = QPointF(target->rect().center());
        QDragEnterEvent enter(at.toPoint(), possible, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A widget that refuses the enter event gets no drop from Qt either, so the sequence ends
        // here with accepted still false.
        if (!enter.isAccepted())
            return;
        QDropEvent drop(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop starts out as a move, so a CopyAction read back afterwards was set during
        // delivery and is not merely the starting value.
        drop.setDropAction(Qt::MoveAction);
        // Raised only around the synchronous delivery. The flag is static, so a box handler can
        // read it while this constructor is still running and no finished Drop exists.
        delivering = true;
        QApplication::sendEvent(target, &drop);
        delivering = false;
        accepted = drop.isAccepted();
        action = drop.dropAction();
    }
};

// A folder with a.txt at the top and, in sub, three visible files and a hidden one. The window
// opens on the top folder, so a path in sub forces a change of folder.
class Fixture : public WindowFixture {
public:
    Fixture()
    {
        // The folder has to exist before the files under it are made.
        QDir(Folder()).mkdir(QStringLiteral("sub"));
        MakeFile(QStringLiteral("a.txt"), local(2001, 1, 1));
        MakeFile(QStringLiteral("sub/x.txt"), local(2002, 2, 2, 2));
        MakeFile(QStringLiteral("sub/y.txt"), local(2003, 3, 3, 3));
        MakeFile(QStringLiteral("sub/z.txt"), local(2004, 4, 4, 4));
        // Lies in sub but is not listed there, which is why the list counts three files and not
        // four.
        MakeFile(QStringLiteral("sub/.hidden"), local(2005, 5, 5));
    }
    QString Sub() const { return Path(QStringLiteral("sub")); }
    QString InSub(const char* name) const { return Sub() + QLatin1Char('/') + QLatin1String(name); }
};
} // namespace

// Each test builds its own fixture, opens the window on the top folder, then opens paths or drops
// them, and reads the result from the controls and from ShownMessages. Checks that follow a drop
// use QTRY_ macros, since the opening runs later from the event loop.
class TestOpenPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderMovesTheLinkedControls()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.FileListBox->Count(), 1); // a.txt, sub is a folder
        window.OpenPaths({ bytes(fixture.Sub()) });
        QCOMPARE(window.DirectoryListBox->Directory(), bytes(fixture.Sub()));
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Sub()));
        QCOMPARE(window.DriveComboBox->Drive(), TDriveComboBox::DriveOf(bytes(fixture.Sub())));
        QVERIFY2(window.DirLabel->text().endsWith(QLatin1String("/sub")),
            qPrintable(window.DirLabel->text()));
        QCOMPARE(window.FileListBox->Count(), 3);
        // A folder given by itself names no file, so the list is filled and nothing is selected.
        QCOMPARE(window.FileListBox->SelCount(), 0);
        // No Change shows the first file's date, as after any folder change.
        QCOMPARE(shown(window), local(2002, 2, 2, 2));
        QVERIFY(window.FormShown);
        QVERIFY(ShownMessages().isEmpty());
    }

    void filesAreSelectedAndTheFirstGivenIsCurrent()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        window.OpenPaths({ bytes(fixture.InSub("z.txt")), bytes(fixture.InSub("x.txt")) });
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Sub()));
        QCOMPARE(selectedNames(window), (QStringList { "x.txt", "z.txt" }));
        // The rows are x.txt 0, y.txt 1 and z.txt 2. The current row is 2 because z.txt was given
        // first, and the pickers then show its date in 2004, not that of x.txt, the first selected
        // row.
        QCOMPARE(window.FileListBox->ItemIndex(), 2);
        QCOMPARE(shown(window), local(2004, 4, 4, 4));
        QVERIFY(ShownMessages().isEmpty());
    }

    void suggestionFollowsTheSelection()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        // Set before the opening, so the suggested date has to be worked out again from the new
        // selection. With y.txt of 2003 and z.txt of 2004 selected, the lowest is 2003.
        window.GrpSetTo->SetItemIndex(smLowest);
        window.OpenPaths({ bytes(fixture.InSub("z.txt")), bytes(fixture.InSub("y.txt")) });
        // The lowest of the two given, not of the whole folder (x.txt).
        QCOMPARE(shown(window), local(2003, 3, 3, 3));
        QVERIFY(window.BtnChange->isEnabled());
    }

    void otherFoldersAndUnlistedFilesAreNamed()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        window.FileMask->setText(QStringLiteral("*.*"));
        QWidget* over = nullptr;
        // The handler runs only when the box appears, so the variable it captures by reference
        // must still be alive then. It notes the parent before the click closes the box.
        Enqueue([&over](QDialog& box) {
            over = box.parentWidget();
            ClickButton(QStringLiteral("OK"))(box);
        });
        // The first path decides the folder, here sub. The others are left out for two reasons:
        // a.txt and the top folder lie elsewhere, while .hidden is in sub but not in the list,
        // even under the mask *.*.
        window.OpenPaths({ bytes(fixture.InSub("y.txt")), bytes(fixture.Path("a.txt")),
            bytes(fixture.InSub(".hidden")), bytes(fixture.Folder()) });
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Sub()));
        QCOMPARE(selectedNames(window), QStringList { "y.txt" });
        // Told from the event loop, over the window.
        QVERIFY(ShownMessages().isEmpty());
        QTRY_COMPARE(ShownMessages().size(), 1);
        QCOMPARE(over, &window);
        // The order is not the one given: paths from elsewhere come first, then the unlisted files
        // of the opened folder. So .hidden, given third, is named last.
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Information: Stampkin shows the files of one folder at "
                                         "a time. These were left out:\n\n")
                + fixture.Path("a.txt") + QLatin1Char('\n') + fixture.Folder() + QLatin1Char('\n')
                + fixture.InSub(".hidden") });
    }

    void missingPathIsAnErrorAndOpensNothing()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        RunGuarded([&] {
            // The good path comes first, yet the folder does not change: one missing path stops
            // the opening before any control has moved.
            window.OpenPaths({ bytes(fixture.InSub("x.txt")), bytes(fixture.InSub("gone")) });
        });
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Folder()));
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Stampkin: Cannot open ") + fixture.InSub("gone")
                + QStringLiteral(": No such file or directory.") });
    }

    // The change of folder fails as the user's own would: reported, and the
    // rest of the opening (selection, the left-out message) does not run.
    void folderThatCannotBeReadEndsTheOpening()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        FakeSystemCalls calls;
        // Opening sub fails with EACCES by injection, so the result does not depend on the rights
        // of the account that runs the test.
        calls.openDirFailures.insert(bytes(fixture.Sub()), { EACCES });
        RunGuarded([&] {
            window.OpenPaths({ bytes(fixture.InSub("x.txt")), bytes(fixture.Path("a.txt")) });
        });
        // Both lists must still show the old folder, so that the linked controls agree after the
        // failure.
        QCOMPARE(window.DirectoryListBox->Directory(), bytes(fixture.Folder()));
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Folder()));
        QCOMPARE(window.FileListBox->SelCount(), 0);
        QCOMPARE(ShownMessages(), QStringList { QStringLiteral("Stampkin: File access denied.") });
    }

    void dropOpensAsTheCommandLineDoes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("on the window") << QString();
        QTest::newRow("on the file list") << QStringLiteral("FileListBox");
        QTest::newRow("on the mask field, which takes text itself") << QStringLiteral("FileMask");
    }
    void dropOpensAsTheCommandLineDoes()
    {
        QFETCH(QString, target);
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        // The file list is a scroll area, so drops on it arrive at its viewport. An empty target
        // stands for the window itself.
        QWidget* on = target.isEmpty()            ? static_cast<QWidget*>(&window)
            : target == QLatin1String("FileMask") ? static_cast<QWidget*>(window.FileMask)
                                                  : window.FileListBox->viewport();
        const Drop drop(on,
            { QUrl::fromLocalFile(fixture.InSub("y.txt")),
                QUrl::fromLocalFile(fixture.InSub("x.txt")) });
        QVERIFY(drop.accepted);
        // Never a move: the file manager would delete what it gave.
        QCOMPARE(drop.action, Qt::CopyAction);
        // The drop has only been accepted so far. The macro runs the event loop until the opening
        // has changed the folder.
        QTRY_COMPARE(window.FileListBox->Directory(), bytes(fixture.Sub()));
        QCOMPARE(selectedNames(window), (QStringList { "x.txt", "y.txt" }));
        // y.txt was dropped first and is row 1, so the order of the URLs decides the current file
        // just as the order of arguments does.
        QCOMPARE(window.FileListBox->ItemIndex(), 1);
        // The drop also carries its first URL as text. An unchanged mask shows that the field did
        // not insert it.
        QCOMPARE(window.FileMask->text(), QStringLiteral("*.*"));
        QVERIFY(ShownMessages().isEmpty());
    }

    // The drop returns first, so that the file manager's drag waits for
    // neither the folder nor a box; then the opening runs and tells what it
    // left out, or why it cannot open.
    void dropReturnsBeforeTheOpening()
    {
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        // Starts as true, so the check below fails if the handler never runs.
        bool boxDuringDrop = true;
        Enqueue([&boxDuringDrop](QDialog& box) {
            boxDuringDrop = Drop::delivering;
            ClickButton(QStringLiteral("OK"))(box);
        });
        const Drop drop(&window,
            { QUrl::fromLocalFile(fixture.InSub("y.txt")),
                QUrl::fromLocalFile(fixture.Path(QStringLiteral("a.txt"))) });
        QVERIFY(drop.accepted);
        // No event loop has run since the drop, so the window must still show the old folder.
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Folder()));
        QTRY_COMPARE(ShownMessages().size(), 1);
        QVERIFY(!boxDuringDrop);
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Sub()));
        QCOMPARE(selectedNames(window), QStringList { "y.txt" });

        // Empties the record of messages, so the count below starts again from zero.
        Clear();
        SetCloseUnanswered(true);
        // A missing file is no reason to refuse the drop. The path is examined only in the later
        // opening, which reports the error.
        const Drop gone(&window, { QUrl::fromLocalFile(fixture.InSub("gone")) });
        QVERIFY(gone.accepted);
        QVERIFY(ShownMessages().isEmpty());
        QTRY_COMPARE(ShownMessages().size(), 1);
        QVERIFY2(ShownMessages().first().startsWith(QStringLiteral("Stampkin: Cannot open ")),
            qPrintable(ShownMessages().first()));
    }

    void dropOfANameThatIsNotText()
    {
        Fixture fixture;
        // The byte e9 is not valid UTF-8 in this place, so under a UTF-8 locale the name cannot
        // pass through a QString and come back unchanged.
        const QByteArray name = QByteArrayLiteral("caf\xe9.txt");
        const QByteArray path = bytes(fixture.Sub()) + '/' + name;
        // Created with the system call, which takes the raw bytes, before the window opens.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        TMainWindow& window = fixture.Open();
        // Percent-encoding carries the byte as %E9 and leaves the slashes alone, so the URL keeps
        // the exact name.
        QUrl url = QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
        QVERIFY(url.isLocalFile());
        const Drop drop(&window, { url });
        QVERIFY(drop.accepted);
        QTRY_COMPARE(window.FileListBox->SelCount(), 1);
        // Compares the bytes of the listed name, which shows that the right file was found and not
        // one with a replaced character.
        QCOMPARE(window.FileListBox->Item(window.FileListBox->ItemIndex()), name);
    }

    void dropWithoutLocalFilesIsRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<int>("possible");
        QTest::newRow("a web address")
            << QList<QUrl> { QUrl(QStringLiteral("https://example.org/a.txt")) }
            << int(Qt::CopyAction);
        QTest::newRow("nothing") << QList<QUrl> {} << int(Qt::CopyAction);
        // The URL is local, but the source offers no copy, the only action the window takes, so
        // the drop is refused.
        QTest::newRow("a move only")
            << QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/")) } << int(Qt::MoveAction);
    }
    void dropWithoutLocalFilesIsRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(int, possible);
        Fixture fixture;
        TMainWindow& window = fixture.Open();
        // The actions travel through the data table as int and become flags again here.
        const Drop drop(&window, urls, Qt::DropActions(possible));
        QVERIFY(!drop.accepted);
        QCOMPARE(window.FileListBox->Directory(), bytes(fixture.Folder()));
        QVERIFY(ShownMessages().isEmpty());
    }
};

QTEST_MAIN(TestOpenPaths)
#include "tst_openpaths.moc"
