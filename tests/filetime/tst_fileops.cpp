// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing modification times of real files, each test in a fresh
// temporary folder. Times are set and checked with the system calls
// themselves. The tests run as root, where the permission bits alone would not
// stop a write.
#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/filetime.h"
#include "filetimetesting.h"

namespace {
// Known bytes, not empty, so a file that was cut short or could not be read compares as different.
const QByteArray Contents = "line one\nline two\n";

// Creates or empties the file and gives it exactly the asked mode. A failed check returns only
// from this helper; the test is marked as failed, but the caller goes on.
void makeFile(const QByteArray& path, const QByteArray& contents = Contents, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, contents.constData(), size_t(contents.size())), ssize_t(contents.size()));
    ::close(fd);
    // The mode given to open is reduced by the umask and ignored for an existing file, so it is
    // set again here. The tests on write bits need it exact.
    QCOMPARE(::chmod(path.constData(), mode), 0);
}

// Sets both times directly with the system call. With AT_SYMLINK_NOFOLLOW in flags a link's own
// times are set, not those of its target.
void setTimes(const QByteArray& path, qint64 atime, qint64 mtime, long mtimeNs = 0, int flags = 0)
{
    // The odd nanoseconds of the access time make it visible when a later write rounds or resets
    // that time.
    const timespec times[2] = { { time_t(atime), 123456789 }, { time_t(mtime), mtimeNs } };
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, flags), 0);
}

// On failure the modification second is -1, which no test expects, so a missing file fails the
// comparison and does not pass as a time of 0.
struct stat statOf(const QByteArray& path, int flags = 0)
{
    struct stat status { };
    if (::fstatat(AT_FDCWD, path.constData(), &status, flags) != 0)
        status.st_mtim.tv_sec = -1;
    return status;
}

bool exists(const QByteArray& path)
{
    // lstat does not follow links, so even a link whose target is missing counts as existing.
    struct stat status { };
    return ::lstat(path.constData(), &status) == 0;
}

QByteArray readAll(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The descriptor the next open would get: a leak moves it up.
int lowestFreeDescriptor()
{
    // dup takes the lowest free number. It is given back at once, so two calls return the same
    // number unless a descriptor below it was opened or closed in between.
    const int fd = ::dup(2);
    ::close(fd);
    return fd;
}

// The design's calling order for one file; -1 when the open fails.
int writeDate(const QByteArray& path, TFileDate fileDate)
{
    // Only a handle above 0 counts as open; there is nothing to close otherwise.
    const int handle = OpenFileForWrite(path);
    if (handle <= 0)
        return -1;
    // 0 for success, else a positive errno value, which keeps it apart from the -1 of a failed
    // open. The handle is closed either way.
    const int result = WriteFileDate(handle, fileDate);
    CloseFileHandle(handle);
    return result;
}

// Setters for the time-kept check: each one stands for a file system that
// takes the call but keeps something else.
int clampTo2038(int fd, const timespec times[2])
{
    timespec clamped[2] = { times[0], times[1] };
    // Element 1 is the modification time. INT32_MAX is a second in January 2038, the limit of a
    // signed 32-bit time.
    clamped[1].tv_sec = std::min<time_t>(clamped[1].tv_sec, INT32_MAX);
    return ::futimens(fd, clamped);
}
int keepNanoseconds(int fd, const timespec times[2])
{
    timespec changed[2] = { times[0], times[1] };
    // The seconds stay right and half a second is added, so a check that compared the seconds
    // alone would miss it.
    changed[1].tv_nsec = 500000000;
    return ::futimens(fd, changed);
}
int claimSuccess(int, const timespec*)
{
    // The file keeps its old time although the call reports success; only reading the time back
    // can tell.
    return 0;
}
int refuse(int, const timespec*)
{
    // errno is set as a real system call would set it, because the caller is expected to hand on
    // this very value.
    errno = EPERM;
    return -1;
}
// The rows of timeNotKeptIsAFailure pick a setter by its position here, so the order must not
// change without them.
const FileTimeTestHooks::SetTimesFunction Setters[]
    = { clampTo2038, keepNanoseconds, claimSuccess, refuse };
} // namespace

class TestFileOps : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readFileDate_data();
    void readFileDate();
    void readBareNameFromCurrentFolder();
    void writeSetsOnlyModificationTime();
    void writeRefusesInvalidDate_data();
    void writeRefusesInvalidDate();
    void yearsBeyond2099ReadButCannotBeWritten();
    void openRefuses_data();
    void openRefuses();
    void openLocksUntilClosed_data();
    void openLocksUntilClosed();
    void handleIsNeverZero();
    void nonUtf8NameRoundTrips();
    void localTimeRoundTripsUnderZones_data();
    void localTimeRoundTripsUnderZones();
    void gapAndOverlapOnFiles_data();
    void gapAndOverlapOnFiles();
    void timeNotKeptIsAFailure_data();
    void timeNotKeptIsAFailure();

private:
    // Joins raw bytes and never decodes the name, so names that are not valid UTF-8 reach the
    // system calls unchanged.
    QByteArray pathOf(const QByteArray& name) const
    {
        return QFile::encodeName(m_dir->path()) + '/' + name;
    }

    // Held by pointer so that each row gets a new folder: init() makes it and cleanup() removes it
    // together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileOps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileOps::cleanup()
{
    // Done here and not at the end of the test, because a failed check returns early and would
    // leave the replaced setter in force for the tests that follow.
    FileTimeTestHooks::ResetTimesFunction();
    // Permission bits left by a test do not stop root from removing the folder.
    m_dir.reset();
}

void TestFileOps::readFileDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("mtime");
    QTest::addColumn<long>("nanoseconds");
    QTest::addColumn<TFileDate>("expected");

    const QByteArray utc = "UTC";
    const QByteArray berlin = "Europe/Berlin";
    QTest::newRow("file") << utc << "file" << qint64(946684800) << 0L << FileDateOf(2000, 1, 1);
    // Just under 00:00:02. The nanoseconds are dropped, not rounded up, and the odd second 1 goes
    // down to 0.
    QTest::newRow("odd second and nanoseconds go down")
        << utc << "file" << qint64(946684801) << 999999999L << FileDateOf(2000, 1, 1);
    QTest::newRow("last second of 1979") << utc << "file" << qint64(315532799) << 0L << -1;
    QTest::newRow("first second of 1980")
        << utc << "file" << qint64(315532800) << 0L << FileDateOf(1980, 1, 1);
    QTest::newRow("before 1970") << utc << "file" << qint64(-86400) << 0L << -1;
    // The instant is 23:59:59; its odd second goes down to 58, the highest that the halved field
    // is used for.
    QTest::newRow("last second of 2107")
        << utc << "file" << qint64(4354819199) << 0L << FileDateOf(2107, 12, 31, 23, 59, 58);
    // One second later than the row above: the year field ends at 1980 + 127 = 2107.
    QTest::newRow("2108") << utc << "file" << qint64(4354819200) << 0L << -1;
    // The range and the fields are those of the local time at that instant.
    QTest::newRow("Berlin: 1979 in UTC, 1980 here")
        << berlin << "file" << qint64(315531000) << 0L << FileDateOf(1980, 1, 1, 0, 30);
    QTest::newRow("Berlin: 2107 in UTC, 2108 here")
        << berlin << "file" << qint64(4354819199) << 0L << -1;
    // 2108-01-01 00:00 UTC is still 19:00 on December 31 in New York, so the same instant that
    // fails under UTC can be read here.
    QTest::newRow("New York: 2108 in UTC, 2107 here")
        << QByteArray("America/New_York") << "file" << qint64(4354819200) << 0L
        << FileDateOf(2107, 12, 31, 19, 0, 0);
    // 10:00 UTC at two hours' offset. The winter file below is from 11:00 UTC at one hour's
    // offset; each must use the offset of its own date, not the one in force today.
    QTest::newRow("Berlin summer file")
        << berlin << "file" << qint64(1625133600) << 0L << FileDateOf(2021, 7, 1, 12);
    QTest::newRow("Berlin winter file")
        << berlin << "file" << qint64(1610708400) << 0L << FileDateOf(2021, 1, 15, 12);
    // One hour after the first 02:30 of that night, yet it gives the same file date. The packed
    // date cannot tell the two passes apart.
    QTest::newRow("Berlin second pass of the overlap")
        << berlin << "file" << qint64(1635643800) << 0L << FileDateOf(2021, 10, 31, 2, 30);
    // The folder's time is a valid one, so the -1 comes from its kind, not from its date.
    QTest::newRow("folder") << utc << "folder" << qint64(946684800) << 0L << -1;
    QTest::newRow("missing") << utc << "missing" << qint64(0) << 0L << -1;
    QTest::newRow("link gives its target's time")
        << utc << "link" << qint64(946684800) << 0L << FileDateOf(2000, 1, 1);
    QTest::newRow("dangling link") << utc << "dangling link" << qint64(0) << 0L << -1;
    QTest::newRow("link to a folder") << utc << "link to folder" << qint64(946684800) << 0L << -1;
    // Cut at the NUL, the name would be the folder's existing file.
    QTest::newRow("NUL in the name") << utc << "NUL in name" << qint64(946684800) << 0L << -1;
}

void TestFileOps::readFileDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, kind);
    QFETCH(qint64, mtime);
    QFETCH(long, nanoseconds);
    QFETCH(TFileDate, expected);
    // Set before the read, since the expected fields are local to this zone; the scope ends with
    // the row.
    const TimeZoneScope scope(zone);

    const QByteArray target = pathOf("target");
    QByteArray asked = target;
    if (kind == u"file") {
        makeFile(target);
        setTimes(target, 1000000000, mtime, nanoseconds);
    } else if (kind == u"folder" || kind == u"link to folder") {
        QCOMPARE(::mkdir(target.constData(), 0755), 0);
        setTimes(target, 1000000000, mtime);
    } else if (kind == u"NUL in name") {
        makeFile(target);
        setTimes(target, 1000000000, mtime);
        // The length is passed because a QByteArray made from the bare literal would stop at the
        // NUL and be empty.
        asked = target + QByteArray("\0x", 2);
    } else if (kind == u"link") {
        makeFile(target);
        setTimes(target, 1000000000, mtime);
    }
    // Covers all three link kinds. For the dangling one no branch above made a target, so the link
    // points to nothing.
    if (kind.startsWith(u"link") || kind == u"dangling link") {
        asked = pathOf("link");
        QCOMPARE(::symlink(target.constData(), asked.constData()), 0);
        // The link's own time differs from its target's.
        setTimes(asked, 1000000000, 1234567890, 0, AT_SYMLINK_NOFOLLOW);
    }
    QCOMPARE(ReadFileDate(asked), expected);
}

void TestFileOps::readBareNameFromCurrentFolder()
{
    makeFile(pathOf("bare"));
    setTimes(pathOf("bare"), 1000000000, 946684800);
    // The current folder belongs to the whole process. It is put back before the result is
    // compared, as a failed comparison would leave the function at once.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const TFileDate read = ReadFileDate("bare");
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(read, FileDateOf(2000, 1, 1));
}

void TestFileOps::writeSetsOnlyModificationTime()
{
    const QByteArray path = pathOf("file");
    makeFile(path);
    // The 5 nanoseconds are there to be cleared: the write must leave a whole second.
    setTimes(path, 1000000000, 946684800, 5);
    const struct stat before = statOf(path);
    // Zeroed first, so that if statx fails the mask stays empty and the comparison of birth times
    // further down is skipped.
    struct statx birthBefore { };
    ::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &birthBefore);

    QCOMPARE(writeDate(path, FileDateOf(2001, 2, 3, 4, 5, 6)), 0);

    // Taken before the contents are read, since reading may itself move the access time.
    const struct stat after = statOf(path);
    // 2001-02-03 04:05:06 UTC. No zone is set in this test, so the number holds only where local
    // time equals UTC.
    QCOMPARE(qint64(after.st_mtim.tv_sec), qint64(981173106));
    QCOMPARE(after.st_mtim.tv_nsec, 0L);
    QCOMPARE(qint64(after.st_atim.tv_sec), qint64(before.st_atim.tv_sec));
    QCOMPARE(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(readAll(path), Contents);
    struct statx birthAfter { };
    ::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &birthAfter);
    // Not every file system records a birth time; the mask tells whether the field was filled in.
    if (birthBefore.stx_mask & STATX_BTIME) {
        QCOMPARE(birthAfter.stx_btime.tv_sec, birthBefore.stx_btime.tv_sec);
        QCOMPARE(birthAfter.stx_btime.tv_nsec, birthBefore.stx_btime.tv_nsec);
    }
}

void TestFileOps::writeRefusesInvalidDate_data()
{
    QTest::addColumn<TFileDate>("fileDate");
    // This is the value PackFileDate returns for years outside 1980 to 2099, so passing it on
    // unchecked must not set a time.
    QTest::newRow("0: a year that cannot be packed") << 0;
    QTest::newRow("-1: no file date") << -1;
    // The day field can hold 30, and mktime would silently turn the date into March 2; it must be
    // refused, not moved.
    QTest::newRow("February 30") << FileDateOf(2001, 2, 30);
    QTest::newRow("hour 24") << FileDateOf(2001, 2, 3, 24);
    QTest::newRow("minute 60") << FileDateOf(2001, 2, 3, 0, 60);
}

void TestFileOps::writeRefusesInvalidDate()
{
    QFETCH(TFileDate, fileDate);
    const QByteArray path = pathOf("file");
    makeFile(path);
    setTimes(path, 1000000000, 946684800, 5);
    // EINVAL and not -1: the file was opened, and it was the write that refused the date.
    QCOMPARE(writeDate(path, fileDate), EINVAL);
    QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), qint64(946684800));
    // The nanoseconds are checked too, since writing back the same second with 0 nanoseconds would
    // pass the check above.
    QCOMPARE(statOf(path).st_mtim.tv_nsec, 5L);
}

void TestFileOps::yearsBeyond2099ReadButCannotBeWritten()
{
    const QByteArray path = pathOf("file");
    makeFile(path);
    setTimes(path, 1000000000, 4273300800); // 2105-06-01 12:00 UTC
    const TFileDate read = ReadFileDate(path);
    QCOMPARE(read, FileDateOf(2105, 6, 1, 12));
    // The round trip that loses the year: 2105 unpacks normally, but packing the result gives 0,
    // which the write below must refuse.
    const TFileDate packed = PackFileDate(UnpackFileDate(read));
    QCOMPARE(packed, 0);
    QVERIFY(writeDate(path, packed) != 0);
    QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), qint64(4273300800));

    // The last writable second still goes through.
    QCOMPARE(writeDate(path, PackFileDate(ValueOf(2099, 12, 31, 23, 59, 58))), 0);
    // Two seconds before 2100-01-01 00:00 UTC, which is 4102444800.
    QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), qint64(4102444798));
}

void TestFileOps::openRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("no write bit, executable") << "no write bit";
    QTest::newRow("locked by another opener") << "locked here";
    QTest::newRow("locked by another process") << "locked by child";
    // A reader's shared lock is a lock too, of either kind.
    QTest::newRow("shared flock of another process") << "locked shared by child";
    QTest::newRow("fcntl read lock of another process") << "locked for reading by child";
    QTest::newRow("missing, never created") << "missing";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("folder") << "folder";
    QTest::newRow("FIFO without a reader") << "fifo";
    QTest::newRow("FIFO with a reader") << "fifo with reader";
    QTest::newRow("NUL in the name") << "NUL in name";
    QTest::newRow("empty name") << "empty";
}

void TestFileOps::openRefuses()
{
    QFETCH(QString, kind);
    QByteArray path = pathOf("file");
    // The -1 values mark what this kind of row did not set up, so the clean-up further down can
    // skip it.
    int otherFd = -1;
    pid_t child = -1;
    int toChild[2] = { -1, -1 };
    if (kind == u"read-only") {
        makeFile(path, Contents, 0444);
    } else if (kind == u"no write bit") {
        // Root may open an executable file without write bits for writing, so the refusal has to
        // come from looking at the mode.
        makeFile(path, Contents, 0555);
    } else if (kind == u"locked here") {
        makeFile(path);
        // An flock belongs to the open file, not to the process, so this second descriptor
        // conflicts with the tested open even within one process.
        otherFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(otherFd, LOCK_EX | LOCK_NB), 0);
    } else if (kind.endsWith(u"by child")) {
        makeFile(path);
        // Two pipes keep the processes in step: the child reports on this one that its lock is
        // held, then waits on toChild until the parent has finished its attempt.
        int fromChild[2];
        QCOMPARE(::pipe2(fromChild, O_CLOEXEC), 0);
        QCOMPARE(::pipe2(toChild, O_CLOEXEC), 0);
        // A real second process is needed, because fcntl locks belong to a process and never
        // conflict with the process that holds them.
        child = ::fork();
        if (child == 0) {
            ::close(fromChild[0]);
            ::close(toChild[1]);
            // Read access is enough for either flock kind, and F_RDLCK requires it.
            const int fd = ::open(path.constData(), O_RDONLY);
            // Zeroed, so start and length are 0, and with SEEK_SET that covers the whole file
            // however long it is.
            struct flock readLock { };
            readLock.l_type = F_RDLCK;
            readLock.l_whence = SEEK_SET;
            // The last branch also serves the only remaining kind, the fcntl read lock.
            const bool taken = kind == u"locked by child" ? ::flock(fd, LOCK_EX | LOCK_NB) == 0
                : kind == u"locked shared by child"       ? ::flock(fd, LOCK_SH | LOCK_NB) == 0
                                                          : ::fcntl(fd, F_SETLK, &readLock) == 0;
            const char locked = fd >= 0 && taken ? 'y' : 'n';
            (void)!::write(fromChild[1], &locked, 1);
            // Blocks until the parent writes or its end of the pipe closes. The child then leaves
            // by _exit, which skips destructors and exit handlers, so it cannot remove the
            // temporary folder that the parent still uses.
            char done = 0;
            (void)!::read(toChild[0], &done, 1);
            ::_exit(0);
        }
        ::close(fromChild[1]);
        ::close(toChild[0]);
        char locked = 0;
        // Waits until the lock has been tried. The parent has closed its own writing end, so if
        // the child dies early this read returns 0 and does not hang.
        QCOMPARE(::read(fromChild[0], &locked, 1), ssize_t(1));
        ::close(fromChild[0]);
        QCOMPARE(locked, 'y');
    } else if (kind == u"missing folder") {
        path = pathOf("no such folder/file");
    } else if (kind == u"folder") {
        QCOMPARE(::mkdir(path.constData(), 0755), 0);
    } else if (kind == u"fifo" || kind == u"fifo with reader") {
        // Opening a FIFO for writing normally waits for a reader, so the row without one would
        // hang if the tested open could block.
        QCOMPARE(::mkfifo(path.constData(), 0666), 0);
        // With a reader present the open itself can succeed, so the refusal must come from the
        // file's type. O_NONBLOCK lets this reader open without waiting for a writer.
        if (kind == u"fifo with reader")
            otherFd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else if (kind == u"NUL in name") {
        // The shorter name exists, so a name cut at the NUL would open this file and the test
        // would notice.
        makeFile(path);
        path += QByteArray("\0x", 2);
    } else if (kind == u"empty") {
        path.clear();
    }
    if (kind == u"read-only" || kind == u"no write bit" || kind.startsWith(u"locked"))
        setTimes(path, 1000000000, 946684800);

    // Measured after the set-up has opened its own descriptors and before any are closed, so a
    // difference can come only from the tested call.
    const int freeBefore = lowestFreeDescriptor();
    const int handle = OpenFileForWrite(path);
    const int freeAfter = lowestFreeDescriptor();
    int cause = 0;
    if (kind.startsWith(u"locked")) {
        // A second attempt through the call that also reports a cause. It comes after the
        // descriptor count, so it cannot disturb it.
        const TOpenFile opened = OpenFileForTimeAt(AT_FDCWD, path, cause);
        QCOMPARE(opened.handle, -1);
    }

    // The child is released and collected before any result is checked. A failed check returns at
    // once and would leave the child waiting.
    if (child > 0) {
        (void)!::write(toChild[1], "x", 1);
        ::close(toChild[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    if (otherFd >= 0)
        ::close(otherFd);

    QCOMPARE(handle, -1);
    QCOMPARE(freeAfter, freeBefore);
    // A refused open must not leave a new empty file behind.
    if (kind == u"missing")
        QVERIFY(!exists(path));
    if (kind.startsWith(u"locked"))
        QCOMPARE(cause, EWOULDBLOCK); // told as locked by another program
    if (kind == u"read-only" || kind == u"no write bit" || kind.startsWith(u"locked")) {
        QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), qint64(946684800));
        QCOMPARE(readAll(path), Contents);
    }
}

void TestFileOps::openLocksUntilClosed_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("rw-r--r--") << 0644;
    // Any single write bit is enough, even without a read bit or when it is only the group's;
    // openRefuses covers modes 0444 and 0555, which have none.
    QTest::newRow("write-only") << 0200;
    QTest::newRow("group write only") << 0020;
}

void TestFileOps::openLocksUntilClosed()
{
    QFETCH(int, mode);
    const QByteArray path = pathOf("file");
    makeFile(path, Contents, mode_t(mode));
    const int freeBefore = lowestFreeDescriptor();

    const int handle = OpenFileForWrite(path);
    QVERIFY(handle > 0);
    // The same process is refused as well: the second open makes its own open file, which
    // conflicts with the lock of the first.
    QCOMPARE(OpenFileForWrite(path), -1);
    // Opened while the handle is still held, so one descriptor sees the lock both refused and,
    // after the close, granted.
    const int other = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
    CloseFileHandle(handle);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    // Compared only after both descriptors are closed, so the lowest free number must be the one
    // from the start.
    QCOMPARE(lowestFreeDescriptor(), freeBefore);
    QCOMPARE(readAll(path), Contents);
}

// Callers count only a handle above 0 as open; with standard input closed
// the first free descriptor would be 0.
void TestFileOps::handleIsNeverZero()
{
    const QByteArray path = pathOf("file");
    makeFile(path);
    // Keeps standard input under a number of at least 3, so that 0 can be freed and later
    // restored.
    const int savedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    QVERIFY(savedInput >= 0);
    ::close(0);
    const int handle = OpenFileForWrite(path);
    // F_GETFD fails on a descriptor that is not open. This shows that the open did not just move
    // its handle up and leave 0 in use.
    const bool zeroStillFree = ::fcntl(0, F_GETFD) == -1;
    // The write is tried too, since a handle that was moved to another number must still work for
    // setting the time.
    const int result = handle > 0 ? WriteFileDate(handle, FileDateOf(2001, 2, 3, 4, 5, 6)) : -1;
    CloseFileHandle(handle);
    ::dup2(savedInput, 0);
    ::close(savedInput);

    // Checked only now that standard input is back, as an early return would leave the rest of the
    // run without it.
    QVERIFY(handle > 0);
    QVERIFY(zeroStillFree);
    QCOMPARE(result, 0);
}

void TestFileOps::nonUtf8NameRoundTrips()
{
    // Latin-1 "é", a stray 0xFF and characters a mask or shell would read.
    const QByteArray name("caf\xE9 \xFF-;*?.txt");
    const QByteArray path = pathOf(name);
    // QTemporaryDir removes only names that decode.
    const auto removeName = qScopeGuard([&path] { ::unlink(path.constData()); });
    // The guard above is in place before the file exists, so the name is also removed when one of
    // the checks below returns early.
    makeFile(path);
    // The same name spelt in UTF-8 is another file and keeps its time.
    const QByteArray utf8Path = pathOf(QByteArray("caf\xC3\xA9 \xEF\xBF\xBD-;*?.txt"));
    makeFile(utf8Path);
    setTimes(utf8Path, 1000000000, 946684800);

    const TFileDate fileDate = FileDateOf(2010, 5, 6, 7, 8, 10);
    QCOMPARE(writeDate(path, fileDate), 0);
    QCOMPARE(ReadFileDate(path), fileDate);
    QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), qint64(1273129690));
    // If the name were converted on its way to the system, the write could land on this neighbour;
    // its unchanged time shows that it did not.
    QCOMPARE(qint64(statOf(utf8Path).st_mtim.tv_sec), qint64(946684800));
}

void TestFileOps::localTimeRoundTripsUnderZones_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char* zone :
        { "Europe/Berlin", "America/New_York", "Europe/Moscow", "Australia/Lord_Howe" })
        QTest::newRow(zone) << QByteArray(zone);
}

// Pack, write, read and unpack give the value back, for every month of every
// writable year at times that lie in no zone's gap, and in every overlap hour
// below.
void TestFileOps::localTimeRoundTripsUnderZones()
{
    QFETCH(QByteArray, zone);
    const TimeZoneScope scope(zone);
    const QByteArray path = pathOf("file");
    makeFile(path);

    struct Sample {
        int year, month, day, hour, minute, second;
    };
    // Each of these local times occurs twice in its own zone. Whichever pass the write picks, the
    // file must read back as the same local time. At Lord Howe the clock goes back by only half an
    // hour, from 02:00 to 01:30, so 01:45 is used.
    QList<Sample> samples = {
        { 2021, 10, 31, 2, 30, 0 }, // Berlin overlap
        { 2021, 11, 7, 1, 30, 0 }, // New York overlap
        { 2014, 10, 26, 1, 30, 0 }, // Moscow overlap
        { 2021, 4, 4, 1, 45, 0 }, // Lord Howe overlap
    };
    for (int year = 1980; year <= 2099; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int lastDay = QDate(year, month, 1).daysInMonth();
            // With two times for each of these days this makes 5760 samples, plus the four above,
            // all written to the same file in turn.
            for (const int day : { 1, lastDay }) {
                samples.append({ year, month, day, 12, 0, 0 });
                samples.append({ year, month, day, 23, 59, 58 });
            }
        }
    }
    for (const Sample& s : samples) {
        const double value = ValueOf(s.year, s.month, s.day, s.hour, s.minute, s.second);
        const TFileDate fileDate = PackFileDate(value);
        QCOMPARE(writeDate(path, fileDate), 0);
        const TFileDate read = ReadFileDate(path);
        // The packed values are compared first; the unpacked value below then shows that nothing
        // was lost in packing either.
        QCOMPARE(read, fileDate);
        QCOMPARE(UnpackFileDate(read), value);
    }
}

void TestFileOps::gapAndOverlapOnFiles_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<TFileDate>("written");
    // The raw instant is checked as well as the date read back, because both passes of an overlap
    // read the same and only the instant tells which was written.
    QTest::addColumn<qint64>("mtime");
    QTest::addColumn<TFileDate>("read");
    // The gap moves on by its length; the overlap takes its first pass.
    QTest::newRow("Berlin gap") << QByteArray("Europe/Berlin") << FileDateOf(2021, 3, 28, 2, 30)
                                << qint64(1616895000) << FileDateOf(2021, 3, 28, 3, 30);
    QTest::newRow("Berlin overlap")
        << QByteArray("Europe/Berlin") << FileDateOf(2021, 10, 31, 2, 30) << qint64(1635640200)
        << FileDateOf(2021, 10, 31, 2, 30);
    // 02:30 does not exist that night. Counted with the winter offset of five hours it is 07:30
    // UTC, which the clocks then show as 03:30.
    QTest::newRow("New York gap") << QByteArray("America/New_York")
                                  << FileDateOf(2021, 3, 14, 2, 30) << qint64(1615707000)
                                  << FileDateOf(2021, 3, 14, 3, 30);
    // 05:30 UTC, the pass still on summer time; the second 01:30 would be 3600 seconds later.
    QTest::newRow("New York overlap")
        << QByteArray("America/New_York") << FileDateOf(2021, 11, 7, 1, 30) << qint64(1636263000)
        << FileDateOf(2021, 11, 7, 1, 30);
    // 21:30 UTC of the day before, at the old offset of four hours. This overlap comes from a
    // change of the zone's standard offset, not from the end of summer time.
    QTest::newRow("Moscow overlap")
        << QByteArray("Europe/Moscow") << FileDateOf(2014, 10, 26, 1, 30) << qint64(1414272600)
        << FileDateOf(2014, 10, 26, 1, 30);
}

void TestFileOps::gapAndOverlapOnFiles()
{
    QFETCH(QByteArray, zone);
    QFETCH(TFileDate, written);
    QFETCH(qint64, mtime);
    QFETCH(TFileDate, read);
    const TimeZoneScope scope(zone);
    const QByteArray path = pathOf("file");
    makeFile(path);
    QCOMPARE(writeDate(path, written), 0);
    // Read with stat and not with the tested reader, so an error made alike in both directions
    // cannot cancel out.
    QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), mtime);
    QCOMPARE(ReadFileDate(path), read);
}

void TestFileOps::timeNotKeptIsAFailure_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<int>("expected");
    // ERANGE stands for a call that succeeded but left another time than the one asked for. A call
    // that itself failed gives its own errno, as in the last row.
    QTest::newRow("clamped to 2038") << 0 << ERANGE;
    QTest::newRow("nanoseconds kept") << 1 << ERANGE;
    QTest::newRow("success claimed, nothing set") << 2 << ERANGE;
    QTest::newRow("refused") << 3 << EPERM;
}

void TestFileOps::timeNotKeptIsAFailure()
{
    QFETCH(int, setter);
    QFETCH(int, expected);
    const QByteArray path = pathOf("file");
    makeFile(path);
    // A start time that differs from the one written, so the setter that does nothing is caught by
    // the old value.
    setTimes(path, 1000000000, 946684800);
    FileTimeTestHooks::SetTimesFunctionForTest(Setters[setter]);
    // The date lies beyond 2038, so the clamping setter really changes it; with an earlier one
    // that row would succeed.
    QCOMPARE(writeDate(path, FileDateOf(2099, 12, 31, 23, 59, 58)), expected);
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
