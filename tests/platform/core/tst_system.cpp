// SPDX-License-Identifier: GPL-3.0-or-later
// Reading folders and the mount table, on real files in a fresh folder; the
// failures the system would give come through the system-call seam.
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>

#include "fakesystemcalls.h"
#include "fixturefiles.h"
#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/folderlisting.h"
#include "platform/core/volumes.h"

using namespace FixtureFiles;
using Names = QList<QByteArray>;

// Checks how folders are listed and entered and how the mount table becomes a list of drives.
// QtTest runs init and cleanup around every test function and data row, so each run gets its own
// rules folder of files, folders, links and special files and ends where it started. A test that
// needs a certain errno, a count of calls or a made-up mount table creates a FakeSystemCalls on
// its stack; it is handed to nobody, so it is in force from its construction on. The parsing tests
// need neither: they pass mount table text or plain TVolume lists straight to the functions.
Q_DECLARE_METATYPE(TVolumeKind)

class TestSystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listingRules_data();
    void listingRules();
    void entryTypesLeftOutByTheFileSystem();
    void plainFilesCostNoStat();
    void subfolders();
    void awkwardNamesListAndResolve();
    void manyNames_data();
    void manyNames();
    void bigFolderListsEveryName();
    void failures_data();
    void failures();
    void interruptedCallsAreRetried();
    void realFailures();

    void browsableVolumes();
    void rootAlwaysListed();
    void mountPointOf_data();
    void mountPointOf();
    void driveList();
    void driveFolders();
    void volumeThatDoesNotAnswer();

private:
    QByteArray m_folder; // the rules fixture
    // Held by pointer so that cleanup can remove the folder at a chosen moment, after the process
    // has left it.
    std::unique_ptr<QTemporaryDir> m_temp;
    // The current folder belongs to the whole process, so a test that changes it would otherwise
    // pass the change on to the next one.
    QByteArray m_startDirectory;
};

// Builds the fixture anew each time, so a test may spoil it: realFailures removes "sub", which
// other tests expect to find.
void TestSystem::init()
{
    m_startDirectory = CurrentDirectory();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_folder = QFile::encodeName(m_temp->path()) + "/rules";
    QVERIFY(MakeFolder(m_folder));
    // Three names that differ only in case can stand side by side only on a file system that tells
    // case apart.
    QVERIFY(MakeFiles(m_folder,
        { "a.txt", "b.c", ".hidden", ".hidden.txt", "noext", "Readme", "README", "readme" }));
    QVERIFY(MakeFile(m_folder + "/readonly.txt", 0444));
    // The FIFO, the socket and one folder carry ".txt" names on purpose: the mask "*.txt" lets
    // them through, so only a look at their type keeps them out of a file listing.
    QVERIFY(MakeFifo(m_folder + "/fifo.txt"));
    QVERIFY(MakeSocket(m_folder + "/sock.txt"));
    QVERIFY(MakeFolder(m_folder + "/sub"));
    QVERIFY(MakeFolder(m_folder + "/sub.txt"));
    QVERIFY(MakeFolder(m_folder + "/.hiddendir"));
    // The targets are relative and so count from the folder the link lies in. One link leads to a
    // file, one to a folder and one to nothing, the three outcomes a listing has to tell apart.
    QVERIFY(MakeLink("a.txt", m_folder + "/linkfile.txt"));
    QVERIFY(MakeLink("sub", m_folder + "/linkdir.txt"));
    QVERIFY(MakeLink("missing", m_folder + "/dangling.txt"));
}

void TestSystem::cleanup()
{
    // Leaving comes first. Some tests end inside the temporary folder, and once it is removed the
    // next init could not ask for the path of the current folder.
    ChangeDirectory(m_startDirectory);
    m_temp.reset();
}

void TestSystem::listingRules_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Names>("names");

    // Hidden files, folders (also "sub.txt"), the FIFO, the socket and links
    // that lead to no regular file never list; the read-only file does.
    QTest::newRow("every file") << "*.*"
                                << Names { "a.txt", "b.c", "linkfile.txt", "noext", "README",
                                       "Readme", "readme", "readonly.txt" };
    QTest::newRow("one extension") << "*.txt" << Names { "a.txt", "linkfile.txt", "readonly.txt" };
    // A name is listed once for each pattern it matches: "a.txt" fits both "*.txt" and "a*" and
    // comes twice, side by side after sorting, while "linkfile.txt" fits only the first.
    QTest::newRow("twice for two patterns")
        << "*.txt;a*" << Names { "a.txt", "a.txt", "linkfile.txt", "readonly.txt" };
    // The three names are equal once case is ignored, so their bytes decide the order: "E" (0x45)
    // comes before "e" (0x65), and "R" before "r".
    QTest::newRow("case ignored") << "README" << Names { "README", "Readme", "readme" };
    // The empty pattern between the two separators matches no name; were it taken for "*", "noext"
    // and the readme files would appear too.
    QTest::newRow("empty patterns between")
        << "*.TXT;;*.C" << Names { "a.txt", "b.c", "linkfile.txt", "readonly.txt" };
    QTest::newRow("empty mask") << "" << Names {};
    QTest::newRow("only separators") << ";;" << Names {};
    QTest::newRow("long mask") << QString(1000, QLatin1Char('*'))
                               << Names { "a.txt", "b.c", "linkfile.txt", "noext", "README",
                                      "Readme", "readme", "readonly.txt" };
}

void TestSystem::listingRules()
{
    QFETCH(QString, mask);
    QFETCH(Names, names);
    QCOMPARE(ReadFileNames(m_folder, mask), names);
}

void TestSystem::entryTypesLeftOutByTheFileSystem()
{
    // Read before the fake exists, so the expected names come from the entry types the file system
    // really gives.
    const Names expected = ReadFileNames(m_folder, QStringLiteral("*.*"));
    FakeSystemCalls calls;
    calls.hideEntryTypes = true;
    QCOMPARE(ReadFileNames(m_folder, QStringLiteral("*.*")), expected);
    // Without entry types, folders and links to folders must still be told from files, here by the
    // subfolder listing.
    QCOMPARE(ReadSubfolderNames(m_folder), (Names { "linkdir.txt", "sub", "sub.txt" }));
}

// The file systems of the test machines fill in d_type: only the three links
// need a look at what they lead to.
void TestSystem::plainFilesCostNoStat()
{
    FakeSystemCalls calls;
    ReadFileNames(m_folder, QStringLiteral("*.*"));
    // The three are "linkfile.txt", "linkdir.txt" and "dangling.txt"; the entry type of a link
    // says nothing about its target. The FIFO, the socket and the folders are ruled out by their
    // type alone.
    QCOMPARE(calls.statAtCalls, 3);
    // The counter adds up over the life of the fake, so it starts again before the second reading.
    // There "*.c" fits only "b.c", a plain file, and the links are dropped by name before their
    // targets matter.
    calls.statAtCalls = 0;
    // Names the mask leaves out are not looked at either.
    ReadFileNames(m_folder, QStringLiteral("*.c"));
    QCOMPARE(calls.statAtCalls, 0);
}

void TestSystem::subfolders()
{
    // A link to a folder counts as a subfolder, and ".hiddendir" stays out just as hidden files
    // do.
    QCOMPARE(ReadSubfolderNames(m_folder), (Names { "linkdir.txt", "sub", "sub.txt" }));
    // A folder without entries gives an empty list and raises no error.
    QCOMPARE(ReadSubfolderNames(m_folder + "/sub"), Names {});
}

void TestSystem::awkwardNamesListAndResolve()
{
    const QByteArray folder = QFile::encodeName(m_temp->path()) + "/awkward";
    QVERIFY(MakeFolder(folder));
    // Names are bytes, not text: one of these is not valid UTF-8, and others hold characters that
    // mean something in a mask or on a command line. A listing must hand back the same bytes, or
    // the file can't be opened by its listed name.
    const Names names = { " blank", "-dash", "caf\xC3\xA9.txt", "caf\xE9.txt", "new\nline",
        "semi;colon", "star*", "tab\there", "what?" };
    QVERIFY(MakeFiles(folder, names));
    const Names listed = ReadFileNames(folder, QStringLiteral("*.*"));
    QCOMPARE(listed, SortedFileNames(names));
    for (const QByteArray& name : listed) {
        struct stat info { };
        // The name goes into the message because several of these look alike or break the line
        // when a test fails.
        QVERIFY2(::stat(JoinPath(folder, name).constData(), &info) == 0, name.constData());
        QVERIFY(S_ISREG(info.st_mode));
    }
    // "?" is one character, whether UTF-8 or a lone byte.
    QCOMPARE(ReadFileNames(folder, QStringLiteral("caf?.txt")),
        (Names { "caf\xC3\xA9.txt", "caf\xE9.txt" }));
}

void TestSystem::manyNames_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("calls");

    // The callback is due once when the listing passes 100 names, not at 100 and not again for
    // each further hundred, as the row with 300 shows.
    QTest::newRow("100 names") << 100 << "*" << 0;
    QTest::newRow("101 names") << 101 << "*" << 1;
    QTest::newRow("many names, once") << 300 << "*" << 1;
    // Listed names are counted, not files: "*;*" lists each file twice, so 50 files give 100 names
    // and stay at the limit, while 51 give 102 and pass it.
    QTest::newRow("100 names of 50 files") << 50 << "*;*" << 0;
    QTest::newRow("102 names of 51 files") << 51 << "*;*" << 1;
}

void TestSystem::manyNames()
{
    QFETCH(int, files);
    QFETCH(QString, mask);
    QFETCH(int, calls);
    const QByteArray folder = QFile::encodeName(m_temp->path()) + "/many";
    QVERIFY(MakeFolder(folder));
    for (int i = 0; i < files; ++i)
        QVERIFY(MakeFile(folder + "/f" + QByteArray::number(i)));
    int called = 0;
    ReadFileNames(folder, mask, [&called] { ++called; });
    QCOMPARE(called, calls);
}

// Past a few thousand names the names are worked on beside the reading:
// every one of them arrives, in the order of a small listing, whichever
// batch it came in, the last one included, and the link is looked at.
void TestSystem::bigFolderListsEveryName()
{
    const QByteArray folder = QFile::encodeName(m_temp->path()) + "/big";
    QVERIFY(MakeFolder(folder));
    Names files, matching, folders;
    // 7919 and 12'345 share no factor, so the products modulo 12'345 run through every number
    // once, in scattered order, and no name comes twice. For i = 1 the name is "report-7919.txt";
    // for i = 2 the product 15'838 leaves 3'493 and the name ends in "3493.dat". The largest
    // product stays below 98 million and fits an int.
    for (int i = 0; i < 12'345; ++i) {
        // Case twins and a non-ASCII stem, so that ties are ordered by bytes.
        const QByteArray stem = i % 3 == 0 ? "Report-" : i % 3 == 1 ? "report-" : "r\xC3\xA9sum\xC3\xA9-";
        const QByteArray name = stem + QByteArray::number(i * 7919 % 12'345) + (i % 2 ? ".txt" : ".dat");
        files.append(name);
        if (name.endsWith(".txt"))
            matching.append(name);
    }
    QVERIFY(MakeFiles(folder, files));
    // None of the folder names ends in ".txt", yet all 3'000 are expected below: the mask applies
    // to files only.
    for (int i = 0; i < 3'000; ++i) {
        folders.append("Folder " + QByteArray::number(i));
        QVERIFY(MakeFolder(folder + '/' + folders.last()));
    }
    // The target is the file made for i = 0, so the link leads to a regular file and must be
    // listed. It is made after the others, but a folder is read in whatever order the file system
    // likes.
    QVERIFY(::symlink("Report-0.dat", (folder + "/zz-link.txt").constData()) == 0);
    matching.append("zz-link.txt");

    int called = 0;
    const TFolderListing listing
        = ReadFolderListing(folder, QStringLiteral("*.txt"), [&called] { ++called; });
    // The count is compared first, so that a lost batch shows as such and not as a wrong order.
    QCOMPARE(listing.files.size(), matching.size());
    QCOMPARE(listing.files, SortedFileNames(matching));
    QCOMPARE(listing.subfolders, SortedFileNames(folders));
    QCOMPARE(called, 1);
    // A folder too big for one batch, failing half-way, fails whole.
    FakeSystemCalls calls;
    // The folder holds 15'346 entries, so the failure comes after thousands of names have been
    // read; the caller must get the exception and not the names read so far.
    calls.readDirFailAfter = 9'000;
    calls.readDirError = EIO;
    QVERIFY_THROWS_EXCEPTION(EInOutError, ReadFolderListing(folder, QStringLiteral("*"), {}));
}

void TestSystem::failures_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Each row names the system call that fails, the errno it gives, and the code and text the
    // caller must see. ESTALE and EIO both end as 21, whichever call reports them.
    QTest::newRow("folder gone") << QByteArray("chdir") << ENOENT << 2 << "File not found";
    QTest::newRow("not a folder") << QByteArray("chdir") << ENOTDIR << 3 << "Invalid filename";
    QTest::newRow("unreadable") << QByteArray("opendir") << EACCES << 5 << "File access denied";
    QTest::newRow("no descriptors")
        << QByteArray("opendir") << EMFILE << 4 << "Too many open files";
    QTest::newRow("medium gone while reading")
        << QByteArray("readdir") << EIO << 21 << "I/O error 21";
    QTest::newRow("stale share") << QByteArray("opendir") << ESTALE << 21 << "I/O error 21";
}

void TestSystem::failures()
{
    QFETCH(QByteArray, call);
    QFETCH(int, systemError);
    QFETCH(int, code);
    QFETCH(QString, message);
    FakeSystemCalls calls;
    if (call == "chdir")
        calls.changeDirFailures[m_folder] = { systemError };
    else if (call == "opendir")
        calls.openDirFailures[m_folder] = { systemError };
    // Two entries are read before the failure, so the error comes from the reading and not from
    // the opening; with -1 the reading does not fail.
    calls.readDirFailAfter = call == "readdir" ? 2 : -1;
    calls.readDirError = systemError;

    // QFAIL and QCOMPARE return only from this lambda, so after a failure in the first operation
    // the second is still tried. An exception of another type is not caught here and ends the
    // test.
    const auto check = [&](const std::function<void()>& operation) {
        try {
            operation();
            QFAIL("no error raised");
        } catch (const EInOutError& error) {
            QCOMPARE(error.ErrorCode(), code);
            QCOMPARE(error.Message(), message);
        }
    };
    if (call == "chdir") {
        check([&] { ChangeDirectory(m_folder); });
    } else {
        // Files and subfolders are read through separate functions, and both must turn the same
        // errno into the same error.
        check([&] { ReadFileNames(m_folder, QStringLiteral("*.*")); });
        check([&] { ReadSubfolderNames(m_folder); });
    }
}

void TestSystem::interruptedCallsAreRetried()
{
    FakeSystemCalls calls;
    // EINTR only says that a signal came in between. Both calls must end in success here, so the
    // code has to call again and not raise an error for it.
    calls.changeDirFailures[m_folder] = { EINTR, 0, 2 };
    calls.openDirFailures[m_folder] = { EINTR, 0, 3 };
    ChangeDirectory(m_folder);
    QCOMPARE(CurrentDirectory(), m_folder);
    QCOMPARE(ReadFileNames(m_folder, QStringLiteral("*.c")), Names { "b.c" });
}

void TestSystem::realFailures()
{
    // The errors come from the system itself here, which shows that the errnos used in the
    // failures rows are the ones that really occur: a file entered as a folder gives ENOTDIR.
    try {
        ChangeDirectory(m_folder + "/a.txt");
        QFAIL("entered a file");
    } catch (const EInOutError& error) {
        QCOMPARE(error.Message(), QStringLiteral("Invalid filename"));
    }
    // A folder that vanishes while it is the current one.
    ChangeDirectory(m_folder + "/sub");
    // "sub" is empty, so rmdir succeeds, and Linux allows it although the process stands in it.
    // The reading then meets ENOENT.
    QCOMPARE(::rmdir((m_folder + "/sub").constData()), 0);
    try {
        ReadFileNames(m_folder + "/sub", QStringLiteral("*.*"));
        QFAIL("read a folder that is gone");
    } catch (const EInOutError& error) {
        QCOMPARE(error.Message(), QStringLiteral("File not found"));
    }
}

void TestSystem::browsableVolumes()
{
    // The lines follow the kernel's mountinfo format. A varying number of optional fields, none or
    // "shared:5 master:2", stands before the lone "-", so the type and the source can only be
    // found by looking for that mark. Blanks and backslashes in a path are written in octal:
    // "\040" and "\134" must come out as " " and "\". The last line has no such form and must be
    // skipped without spoiling the rest.
    const QByteArray table
        = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
          "23 22 0:5 / /proc rw,nosuid shared:2 - proc proc rw\n"
          "24 22 0:6 / /sys rw shared:3 - sysfs sysfs rw\n"
          "25 24 0:7 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
          "26 22 0:8 / /dev rw - devtmpfs udev rw\n"
          "27 26 0:9 / /dev/pts rw - devpts devpts rw\n"
          "28 26 0:10 / /dev/shm rw - tmpfs tmpfs rw\n"
          "29 22 0:11 / /run rw - tmpfs tmpfs rw\n"
          "30 29 0:12 / /run/user/1000 rw - tmpfs tmpfs rw\n"
          "31 22 0:13 / /tmp rw - tmpfs tmpfs rw\n"
          "32 22 8:17 / /media/joe/MY\\040STICK rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
          "33 22 0:14 / /mnt/share rw - nfs4 server:/export rw\n"
          "34 22 11:0 / /media/joe/CD rw - iso9660 /dev/sr0 ro\n"
          "35 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
          "36 35 8:3 / /home rw - xfs /dev/sda3 rw\n"
          "37 22 0:15 / /run/media/joe/usb rw - exfat /dev/sdc1 rw\n"
          "38 22 0:16 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
          "39 22 0:17 / /mnt/mq rw - mqueue mqueue rw\n"
          "40 22 0:18 / /back\\134slash rw - ext4 /dev/sdd1 rw\n"
          "not a mount line\n";
    const QList<TVolume> volumes = BrowsableVolumes(ParseMountTable(table));
    QList<std::tuple<QByteArray, QByteArray, TVolumeKind>> seen;
    for (const TVolume& volume : volumes)
        seen.append({ volume.mountPoint, volume.fsType, volume.kind });
    // Eight of the nineteen mounts are left, sorted by mount point. The type alone does not
    // decide: "/tmp" stays while "/run" and "/dev/shm", also tmpfs, go. Nor does the parent:
    // "/run/media/joe/usb" stays below the dropped "/run".
    const QList<std::tuple<QByteArray, QByteArray, TVolumeKind>> expected = {
        { "/", "ext4", TVolumeKind::Fixed },
        { "/back\\slash", "ext4", TVolumeKind::Fixed },
        { "/home", "xfs", TVolumeKind::Fixed }, // the later mount hides the earlier
        { "/media/joe/CD", "iso9660", TVolumeKind::Optical },
        { "/media/joe/MY STICK", "vfat", TVolumeKind::Removable },
        { "/mnt/share", "nfs4", TVolumeKind::Network },
        { "/run/media/joe/usb", "exfat", TVolumeKind::Removable },
        { "/tmp", "tmpfs", TVolumeKind::Memory },
    };
    QCOMPARE(seen, expected);
    // The tuples leave out the source, so it is checked apart; index 4 is "/media/joe/MY STICK" in
    // the sorted list.
    QCOMPARE(volumes[4].source, QByteArray("/dev/sdb1"));
}

void TestSystem::rootAlwaysListed()
{
    // The table has no line for "/", yet the list must start with it, so that every absolute
    // folder lies on some volume.
    const QList<TVolume> volumes
        = BrowsableVolumes(ParseMountTable("29 1 0:11 / /data rw - ext4 /dev/sdb rw\n"));
    QCOMPARE(volumes.size(), 2);
    QCOMPARE(volumes[0].mountPoint, QByteArray("/"));
    QCOMPARE(volumes[1].mountPoint, QByteArray("/data"));
}

void TestSystem::mountPointOf_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("mountPoint");

    QTest::newRow("below a volume") << QByteArray("/home/joe") << QByteArray("/home");
    QTest::newRow("the mount point") << QByteArray("/home") << QByteArray("/home");
    // A mount point counts only when it ends where a folder name ends: "/homework" begins with
    // "/home", but "w" follows and not "/", so the root is left.
    QTest::newRow("longer name is no folder prefix") << QByteArray("/homework") << QByteArray("/");
    QTest::newRow("longest wins") << QByteArray("/media/joe/MY STICK/a")
                                  << QByteArray("/media/joe/MY STICK");
    QTest::newRow("shorter sibling") << QByteArray("/media/joe/MY") << QByteArray("/media/joe/MY");
    // Here "/media/joe/MY" is followed by a blank and "/media/joe/MY STICK" is longer than the
    // folder, so neither fits.
    QTest::newRow("part of a name") << QByteArray("/media/joe/MY ST") << QByteArray("/");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
}

void TestSystem::mountPointOf()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, mountPoint);
    QList<TVolume> volumes;
    // The root comes first and the longer "MY STICK" before "MY", so taking the first or the last
    // fitting entry would not pass every row.
    for (const char* point : { "/", "/home", "/media/joe/MY STICK", "/media/joe/MY" }) {
        TVolume volume;
        volume.mountPoint = point;
        volumes.append(volume);
    }
    QCOMPARE(MountPointOf(folder, volumes), mountPoint);
}

// A volume whose server does not answer: the folder is entered aside, and
// the caller gets a drive that is not ready while the call still hangs.
void TestSystem::volumeThatDoesNotAnswer()
{
    // Stands in for a call that hangs until the test lets it go. The flags are shared between the
    // test and the thread that makes the call, so they are read and written under the lock.
    struct Hanging : FakeSystemCalls {
        std::mutex lock;
        std::condition_variable changed;
        QByteArray path;
        bool hanging = false;
        bool released = false;
        bool left = false;
        int ChangeDir(const QByteArray& target) override
        {
            std::unique_lock<std::mutex> guard(lock);
            if (target == path) {
                hanging = true;
                // Waiting gives up the lock, so the test can look at the flags while the call
                // hangs.
                changed.wait(guard, [this] { return released; });
                hanging = false;
            }
            const int error = FakeSystemCalls::ChangeDir(target);
            // The first call for another folder after the release shows that the late call is
            // through with the hanging one. Calls for other folders before the release must not
            // count, or the test would stop waiting too early.
            if (target != path && released)
                left = true;
            changed.notify_all();
            return error;
        }
    };
    Hanging calls;
    calls.path = m_folder;
    const QByteArray before = CurrentDirectory();
    // Stays 0 if no error is raised, which then fails the comparison with 21.
    int code = 0;
    try {
        ChangeDirectory(m_folder);
    } catch (const EInOutError& error) {
        code = error.ErrorCode();
    }
    std::unique_lock<std::mutex> guard(calls.lock);
    // Read before the release, since the flag drops as soon as the call goes on.
    const bool stillHanging = calls.hanging;
    calls.released = true;
    calls.changed.notify_all();
    // The call ends on its own once the volume answers; the fake must
    // outlive it.
    calls.changed.wait(guard, [&] { return calls.left; });
    guard.unlock();
    // A failed check returns from the test and destroys the fake, so the checks wait until the
    // hanging call has been released and has left the folder.
    QCOMPARE(code, 21);
    QVERIFY(stillHanging);
    // The late call went on after the caller had its error; it must not leave the process in the
    // folder that was given up.
    QCOMPARE(CurrentDirectory(), before);
}

void TestSystem::driveList()
{
    const QByteArray base = QFile::encodeName(m_temp->path());
    QVERIFY(MakeFolder(base + "/vol"));
    QVERIFY(MakeFolder(base + "/unreachable"));
    QVERIFY(MakeFile(base + "/bound-file"));
    FakeSystemCalls calls;
    // The table is not in the order of the paths, and it holds a file and a folder that does not
    // exist, which a check of each mount point would drop.
    calls.mountTable = FakeSystemCalls::MountLine("/", "ext4", "/dev/root")
        + FakeSystemCalls::MountLine(base + "/vol", "ext4", "/dev/fakevol")
        + FakeSystemCalls::MountLine(base + "/bound-file", "ext4", "/dev/root")
        + FakeSystemCalls::MountLine(base + "/gone", "ext4", "/dev/gone")
        + FakeSystemCalls::MountLine(base + "/unreachable", "nfs", "server:/x");
    // Labels belong to the device, so the name has to find its way from "/dev/fakevol" to the
    // volume mounted from it.
    calls.labels = { { "/dev/fakevol", "Backup disk" } };

    QList<QByteArray> points;
    for (const TVolume& volume : ReadDriveList())
        points.append(volume.mountPoint);
    // The list is the mount table's: no mount point is touched, since one
    // that does not answer would hold the window. Choosing one that is no
    // folder, or gone, reports it then.
    QCOMPARE(points,
        (Names { "/", base + "/bound-file", base + "/gone", base + "/unreachable", base + "/vol" }));
    QCOMPARE(calls.statPaths, QList<QByteArray>());
    // The drive on "/vol" sorts last, after "/unreachable".
    QCOMPARE(ReadDriveList().last().label, QStringLiteral("Backup disk"));
    // Neither folder exists: the drive is found by comparing paths. "/volume" only begins like
    // "/vol" and so falls to the root.
    QCOMPARE(DriveOfFolder(base + "/vol/a/b"), base + "/vol");
    QCOMPARE(DriveOfFolder(base + "/volume"), QByteArray("/"));
}

void TestSystem::driveFolders()
{
    const QByteArray drive = "/media/test-drive";
    QCOMPARE(DriveFolder(drive), drive);
    // The remembered folders outlive the call and are kept by drive, the last one winning. A drive
    // without one gives its own mount point, and forgetting brings that back, so no entry is left
    // for other tests.
    RememberDriveFolder(drive, drive + "/a");
    RememberDriveFolder(drive, drive + "/a/b");
    QCOMPARE(DriveFolder(drive), drive + "/a/b");
    QCOMPARE(DriveFolder("/media/other"), QByteArray("/media/other"));
    ForgetDriveFolder(drive);
    QCOMPARE(DriveFolder(drive), drive);
}

// The tests need no window, so they run without a display.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
