// SPDX-License-Identifier: GPL-3.0-or-later
// The checked open and time write on real file systems and against locks
// held by another process. Mounts happen in a private mount namespace of
// this test process, so nothing shows outside it.
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/change.h"
#include "filetime/failurereason.h"
#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "filetime/undo.h"

namespace {
// O_TRUNC empties a file that is already there but keeps its inode, so a test that needs a new
// file has to unlink the old one first. Either way the file ends up holding the four bytes "data".
void makeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, "data", 4), ssize_t(4));
    ::close(fd);
}

// Goes by path with a plain utimensat, outside the code under test, so it can lay down a starting
// time that the tests then compare against. UTIME_OMIT leaves the access time as it was.
void setModified(const QByteArray& path, timespec modified)
{
    const timespec times[2] = { { 0, UTIME_OMIT }, modified };
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
}

// A failed stat gives { -1, 0 }, which differs from every time these tests set, so a vanished file
// shows up as a failed comparison.
timespec modifiedOf(const QByteArray& path)
{
    struct stat status { };
    if (::stat(path.constData(), &status) != 0)
        return { -1, 0 };
    return status.st_mtim;
}

// True only if the program started, ended by itself within 30 seconds and returned 0. A program
// that is not installed therefore gives false as well, which the mount tests turn into a skip.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The kinds of lock another process can hold on a file.
enum class Lock { Flock, Lockf, FcntlWrite, FcntlRead, Ofd };

// Every branch uses the non-blocking form, so a conflicting lock gives false at once and the child
// never hangs waiting for it.
bool takeLock(int fd, Lock lock)
{
    // Zeroed on purpose: with l_whence at SEEK_SET, a start and length of 0 cover the whole file
    // however it grows, and F_OFD_SETLK demands that l_pid be 0.
    struct flock range { };
    range.l_whence = SEEK_SET;
    switch (lock) {
    case Lock::Flock:
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    case Lock::Lockf:
        // Length 0 reaches from the current offset to the end of the file. The descriptor has just
        // been opened, so its offset is 0 and the whole file is covered.
        return ::lockf(fd, F_TLOCK, 0) == 0;
    case Lock::FcntlWrite:
        range.l_type = F_WRLCK;
        return ::fcntl(fd, F_SETLK, &range) == 0;
    case Lock::FcntlRead:
        range.l_type = F_RDLCK;
        return ::fcntl(fd, F_SETLK, &range) == 0;
    case Lock::Ofd:
        range.l_type = F_WRLCK;
        return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
    }
    return false;
}

// A child process that holds the lock until told to end.
class LockHolder {
public:
    // The lock is taken in a forked child because record locks from lockf and F_SETLK belong to a
    // process: one taken by the test itself would not conflict with its own later locks. One pipe
    // carries the child's answer, the other tells it when to end.
    LockHolder(const QByteArray& path, Lock lock)
    {
        int fromChild[2];
        if (::pipe2(fromChild, O_CLOEXEC) != 0 || ::pipe2(m_toChild, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(fromChild[0]);
            ::close(m_toChild[1]);
            // A read lock needs a descriptor open for reading and a write lock one open for
            // writing, so the mode follows the kind of lock.
            const int fd = ::open(path.constData(), lock == Lock::FcntlRead ? O_RDONLY : O_RDWR);
            const char locked = fd >= 0 && takeLock(fd, lock) ? 'y' : 'n';
            (void)!::write(fromChild[1], &locked, 1);
            // Blocks until the parent closes its end of the pipe, when read returns 0; no byte is
            // ever sent. The child then leaves through _exit, which skips the destructors and exit
            // handlers it copied from the test process.
            char done = 0;
            (void)!::read(m_toChild[0], &done, 1);
            ::_exit(0);
        }
        ::close(fromChild[1]);
        ::close(m_toChild[0]);
        // Waiting for the byte means the lock is already held, or refused, when the constructor
        // returns. If the child dies without answering, read returns 0 because the parent has
        // closed its own copy of the write end, and Locked() stays false.
        char locked = 0;
        m_locked = ::read(fromChild[0], &locked, 1) == 1 && locked == 'y';
        ::close(fromChild[0]);
    }
    // Closing the pipe ends the child's read, and waitpid returns once the child has exited and
    // its locks are gone. Code after the holder's scope can thus count on the file being free.
    ~LockHolder()
    {
        if (m_child <= 0)
            return;
        ::close(m_toChild[1]);
        int status = 0;
        ::waitpid(m_child, &status, 0);
    }
    // A copy would close the same pipe end and wait for the same child a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Locked() const { return m_locked; }

private:
    // Stays -1 when a pipe or the fork fails, which tells the destructor that there is no child to
    // end.
    pid_t m_child = -1;
    int m_toChild[2] = { -1, -1 };
    bool m_locked = false;
};
} // namespace

class TestFileSystems : public QObject {
    Q_OBJECT

    bool m_privateMounts = false;

private slots:
    // The order matters: unshare gives this process its own mount table, and making "/" private
    // recursively stops later mounts from spreading back to the parent namespace. Without root or
    // on any failure the flag stays false, and the tests that mount skip while the others still
    // run.
    void initTestCase()
    {
        m_privateMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    void lockOfAnyKindRefuses_data()
    {
        QTest::addColumn<Lock>("lock");
        QTest::newRow("flock") << Lock::Flock;
        QTest::newRow("lockf") << Lock::Lockf;
        QTest::newRow("fcntl write lock") << Lock::FcntlWrite;
        QTest::newRow("fcntl read lock") << Lock::FcntlRead;
        QTest::newRow("open file description lock") << Lock::Ofd;
    }
    void lockOfAnyKindRefuses()
    {
        QFETCH(Lock, lock);
        QTemporaryDir dir;
        const QByteArray folderPath = QFile::encodeName(dir.path());
        makeFile(folderPath + "/locked");
        // 946684800 is 2000-01-01 00:00:00 UTC. The odd 5 nanoseconds show, further down, that the
        // open reports the former time in full.
        setModified(folderPath + "/locked", { 946684800, 5 });
        const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        {
            // The braces bound the holder's life: its destructor releases the lock before the
            // second open is tried.
            const LockHolder holder(folderPath + "/locked", lock);
            QVERIFY(holder.Locked());
            int cause = 0;
            const TOpenFile file = OpenFileForTimeAt(folder, "locked", cause);
            QCOMPARE(file.handle, -1);
            QCOMPARE(cause, EWOULDBLOCK);
        }
        // Once the other process is gone the same file opens, and our own
        // locks keep a second opener out.
        int cause = 0;
        const TOpenFile file = OpenFileForTimeAt(folder, "locked", cause);
        QVERIFY(file.handle > 0);
        QCOMPARE(cause, 0);
        QCOMPARE(file.formerTime.tv_sec, time_t(946684800));
        QCOMPARE(file.formerTime.tv_nsec, 5L);
        {
            // The file is still open through file.handle here. The child opens it anew and must
            // fail with each kind of lock; the read lock row fails only if our own lock is
            // exclusive, since two read locks would coexist.
            const LockHolder other(folderPath + "/locked", lock);
            QVERIFY(!other.Locked());
        }
        CloseFileHandle(file.handle);
        ::close(folder);
    }

    void causesOfRefusals()
    {
        QTemporaryDir dir;
        const QByteArray folderPath = QFile::encodeName(dir.path());
        makeFile(folderPath + "/readonly");
        // The expected cause is EROFS, not EACCES, and the row has no skip for root, so it must
        // hold for a user whom permission bits do not stop.
        QCOMPARE(::chmod((folderPath + "/readonly").constData(), 0444), 0);
        QCOMPARE(::mkdir((folderPath + "/sub").constData(), 0755), 0);
        // Nobody reads this FIFO, so a blocking open for writing would hang the test. ENXIO is
        // what a non-blocking one reports.
        QCOMPARE(::mkfifo((folderPath + "/fifo").constData(), 0666), 0);
        const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const struct {
            const char* name;
            int cause;
        } cases[] = { { "readonly", EROFS }, { "sub", EISDIR }, { "fifo", ENXIO },
            { "missing", ENOENT } };
        for (const auto& row : cases) {
            int cause = 0;
            QCOMPARE(OpenFileForTimeAt(folder, row.name, cause).handle, -1);
            QCOMPARE(cause, row.cause);
        }
        ::close(folder);
    }

    // A file system that keeps a narrower range than asked gets the file's
    // former time back, nanoseconds included.
    void timeNotKeptIsPutBack()
    {
        if (!m_privateMounts)
            QSKIP("needs root and a private mount namespace to mount an ext4 image");
        QTemporaryDir dir;
        const QString image = dir.path() + QStringLiteral("/small.img");
        const QString mountPoint = dir.path() + QStringLiteral("/mnt");
        QVERIFY(QDir().mkdir(mountPoint));
        // An inode of 128 bytes has room for signed 32-bit seconds alone, so times end at
        // 2147483647, in January 2038. The -F is needed because the target is a plain file and not
        // a device.
        if (!run(QStringLiteral("mkfs.ext4"),
                { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"),
                    QStringLiteral("128"), image, QStringLiteral("4M") }))
            QSKIP("mkfs.ext4 is not available");
        if (!run(QStringLiteral("mount"),
                { QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint }))
            QSKIP("cannot mount a loop image here");
        const QByteArray folderPath = QFile::encodeName(mountPoint);
        const QByteArray path = folderPath + "/file";
        makeFile(path);
        setModified(path, { 946684800, 123456700 });
        const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int cause = 0;
        const TOpenFile file = OpenFileForTimeAt(folder, "file", cause);
        QVERIFY(file.handle > 0);
        // 2050-01-01 lies beyond what 128-byte inodes hold.
        QCOMPARE(SetModificationTime(file, { 2524608000, 0 }), ERANGE);
        // A time inside the range still works on the same handle.
        const int kept = SetModificationTime(file, { 2000000000, 0 });
        CloseFileHandle(file.handle);
        ::close(folder);
        // Read after the handle is closed, so this is the time the file keeps and not one that
        // closing might still change.
        const timespec after = modifiedOf(path);
        QCOMPARE(kept, 0);
        QCOMPARE(after.tv_sec, time_t(2000000000));

        // 128-byte inodes hold no nanoseconds either.
        setModified(path, { 946684800, 123456700 });
        // The time is read back instead of reusing the one asked for, because this file system
        // drops the 123456700 nanoseconds. What has to be restored is what the file really had.
        const timespec before = modifiedOf(path);
        const int handle = OpenFileForWrite(path);
        // The upper half, 0x7C21, splits as a DOS date: 62 years after 1980, month 1, day 1. The
        // lower half, 0, is midnight.
        const int result = WriteFileDate(handle, 0x7C210000); // 2042-01-01
        CloseFileHandle(handle);
        QCOMPARE(result, ERANGE);
        const timespec restored = modifiedOf(path);
        QCOMPARE(restored.tv_sec, before.tv_sec);
        QCOMPARE(restored.tv_nsec, before.tv_nsec);
        // Must come after every descriptor in the mount is closed, or umount reports it busy, and
        // before dir goes out of scope and removes the mount point.
        QVERIFY(run(QStringLiteral("umount"), { mountPoint }));
    }

    // On ext4 a file removed and made anew usually gets the same inode back;
    // one that then holds the written time again is still not the file the
    // Change wrote, and Undo leaves it alone.
    void fileMadeAnewIsLeftAlone()
    {
        // Both files are changed through a journal, one is then replaced by a lookalike, and the
        // undo has to tell them apart.
        if (!m_privateMounts)
            QSKIP("needs root and a private mount namespace to mount an ext4 image");
        QTemporaryDir dir;
        const QString image = dir.path() + QStringLiteral("/inodes.img");
        const QString mountPoint = dir.path() + QStringLiteral("/mnt");
        QVERIFY(QDir().mkdir(mountPoint));
        if (!run(QStringLiteral("mkfs.ext4"),
                { QStringLiteral("-q"), QStringLiteral("-F"), image, QStringLiteral("8M") }))
            QSKIP("mkfs.ext4 is not available");
        if (!run(QStringLiteral("mount"),
                { QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint }))
            QSKIP("cannot mount a loop image here");
        const QByteArray folderPath = QFile::encodeName(mountPoint);
        const timespec former { 946684800, 123456789 };
        for (const char* name : { "kept", "anew" }) {
            makeFile(folderPath + '/' + name);
            setModified(folderPath + '/' + name, former);
        }
        const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const timespec written { 1700000000, 5 };
        // Lies beside the mount and not in it, so the journal takes no inodes from the image that
        // the remade file might otherwise get.
        const QByteArray journalFolder = QFile::encodeName(dir.path()) + "/state";
        const TChangeReport change = RunChange(
            SameInstantPlan(folderPath, folder, { "kept", "anew" }, written), journalFolder, {});
        QCOMPARE(change.changed, 2);

        const QByteArray anew = folderPath + "/anew";
        struct stat before { };
        QCOMPARE(::stat(anew.constData(), &before), 0);
        struct stat after { };
        bool sameInode = false;
        // Each round removes the file and makes it again, up to ten times, until stat shows the
        // inode number it had after the Change.
        for (int attempt = 0; attempt < 10 && !sameInode; ++attempt) {
            QCOMPARE(::unlink(anew.constData()), 0);
            makeFile(anew);
            QCOMPARE(::stat(anew.constData(), &after), 0);
            sameInode = after.st_ino == before.st_ino;
        }
        // Now inode number and modification time both match what the Change left, so neither of
        // them can give the new file away.
        setModified(anew, written);
        TJournalLoad load = LoadJournal(journalFolder);
        QVERIFY(load.ok());
        const TUndoReport undo
            = RunUndo(load.journal, PlanUndo(load.journal), WriteExactTimeChecked, {}, nullptr);
        ::close(folder);
        // Times are collected and the image unmounted before any verdict, since a failing QCOMPARE
        // or a skip returns at once and would leave the mount behind.
        const timespec keptTime = modifiedOf(folderPath + "/kept");
        const timespec anewTime = modifiedOf(anew);
        QVERIFY(run(QStringLiteral("umount"), { mountPoint }));
        if (!sameInode)
            QSKIP("ext4 gave the new file another inode: nothing here to tell apart");
        // "kept" goes back to its former time, and "anew" still has the written one with the cause
        // saying it was replaced.
        QCOMPARE(undo.putBack, 1);
        QCOMPARE(undo.leftAlone.size(), 1);
        QCOMPARE(undo.leftAlone[0].cause, causeReplaced);
        QCOMPARE(keptTime.tv_nsec, former.tv_nsec);
        QCOMPARE(anewTime.tv_sec, written.tv_sec);
    }

    // The same where no such file system can be mounted: a setter that
    // clamps stands for it, and the nanoseconds of the former time survive.
    void timeNotKeptIsPutBackExactly()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + "/file";
        makeFile(path);
        setModified(path, { 946684800, 123456789 });
        FileTimeTestHooks::SetTimesFunctionForTest([](int fd, const timespec times[2]) {
            timespec clamped[2] = { times[0], times[1] };
            clamped[1].tv_sec = std::min<time_t>(clamped[1].tv_sec, 2147483647);
            return ::futimens(fd, clamped);
        });
        int cause = 0;
        // The path is absolute, so AT_FDCWD has no effect on where it leads.
        const TOpenFile file = OpenFileForTimeAt(AT_FDCWD, path, cause);
        const int result = SetModificationTime(file, { 2524608000, 0 });
        CloseFileHandle(file.handle);
        // Reset before the comparisons: one that fails returns from the slot, and the clamping
        // setter would stay in place for whatever runs next.
        FileTimeTestHooks::ResetTimesFunction();
        QCOMPARE(result, ERANGE);
        const timespec restored = modifiedOf(path);
        QCOMPARE(restored.tv_sec, time_t(946684800));
        QCOMPARE(restored.tv_nsec, 123456789L);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFileSystems)
#include "tst_filesystems.moc"
