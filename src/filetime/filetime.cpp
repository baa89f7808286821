// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/filetime.h"

#include <chrono>

#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QCoreApplication>

#include "filetime/localtime.h"
#include "platform/core/exceptions.h"

// Each file costs as few system calls as the checks allow, since a Change
// runs over whole folders: reading is one fstatat; writing is openat, statx
// (what was opened), flock, an fcntl lock, futimens, statx (what was kept)
// and close. The look at a path is a statx, for the birth time.

namespace {
constexpr int WritePermissionBits = S_IWUSR | S_IWGRP | S_IWOTH;

FileTimeTestHooks::SetTimesFunction g_setTimes = ::futimens;

TLocalTime splitFileDate(TFileDate fileDate)
{
    const auto bits = static_cast<quint32>(fileDate);
    return TLocalTime {
        static_cast<int>(bits >> 25) + FirstFileDateYear,
        static_cast<int>((bits >> 21) & 0x0F),
        static_cast<int>((bits >> 16) & 0x1F),
        static_cast<int>((bits >> 11) & 0x1F),
        static_cast<int>((bits >> 5) & 0x3F),
        static_cast<int>(bits & 0x1F) * 2,
    };
}

// The year must lie in 1980-2107; an odd second goes down.
TFileDate packFields(const TLocalTime& local)
{
    const quint32 date = static_cast<quint32>(
        local.day + local.month * 32 + (local.year - FirstFileDateYear) * 512);
    const quint32 time
        = static_cast<quint32>(local.second / 2 + local.minute * 32 + local.hour * 2048);
    return static_cast<TFileDate>((date << 16) | time);
}

bool isValidDate(const TLocalTime& local)
{
    return local.month >= 1 && local.month <= 12 && local.day >= 1
        && local.day <= DaysInMonth(local.year, local.month);
}

bool isValidTime(const TLocalTime& local)
{
    return local.hour < 24 && local.minute < 60 && local.second < 60;
}

// A name with a NUL byte would reach the system cut short, as another name.
bool isPassableName(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('\0');
}

// For system calls that answer -1 and set errno.
template <typename Call> int retryWhileErrnoIsEintr(Call call)
{
    int result = 0;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Callers treat only a handle above 0 as open, so a descriptor that came out
// as 0 (standard input closed) is moved up.
int aboveZero(int fd)
{
    if (fd != 0)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    ::close(fd);
    return moved;
}

// The whole days of a value cut toward zero to a 32-bit integer, wrapping
// beyond its range; a value without a whole part (NaN, infinity) counts as the
// lowest 32-bit integer.
long double wholeDays32(double value)
{
    constexpr double Int64Limit = 9.2e18;
    if (!std::isfinite(value) || std::fabs(value) >= Int64Limit)
        return static_cast<long double>(std::numeric_limits<qint32>::min());
    return static_cast<long double>(static_cast<qint32>(static_cast<qint64>(value)));
}

qint64 nanosecondsOf(qint64 seconds, qint64 nanoseconds)
{
    constexpr qint64 Limit = std::numeric_limits<qint64>::max() / 1000000000 - 1;
    if (seconds > Limit || seconds < -Limit)
        return 0;
    return seconds * 1000000000 + nanoseconds;
}

TFileStatus fromStatx(const struct statx& info)
{
    TFileStatus status;
    status.device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
    status.inode = quint64(info.stx_ino);
    status.type = quint8((info.stx_mode & S_IFMT) >> 12);
    status.modificationTime
        = timespec { time_t(info.stx_mtime.tv_sec), long(info.stx_mtime.tv_nsec) };
    status.changeTime = nanosecondsOf(info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
    if ((info.stx_mask & STATX_BTIME) != 0)
        status.birthTime = nanosecondsOf(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    return status;
}

constexpr unsigned StatusMask
    = STATX_TYPE | STATX_MODE | STATX_INO | STATX_MTIME | STATX_CTIME | STATX_BTIME;

// statx of a path relative to folder, for its birth time; a kernel without
// statx gets the rest from fstatat.
int statusOf(int folder, const char* name, int flags, TFileStatus& status, mode_t* mode)
{
    struct statx info { };
    if (retryWhileErrnoIsEintr([&] { return ::statx(folder, name, flags, StatusMask, &info); })
        == 0) {
        status = fromStatx(info);
        if (mode != nullptr)
            *mode = mode_t(info.stx_mode);
        return 0;
    }
    if (errno != ENOSYS)
        return errno;
    struct stat plain { };
    if (retryWhileErrnoIsEintr([&] { return ::fstatat(folder, name, &plain, flags); }) != 0)
        return errno;
    status = TFileStatus::FromStat(plain);
    if (mode != nullptr)
        *mode = plain.st_mode;
    return 0;
}

// An open file's status by fstat: statx of a descriptor goes through the
// kernel's path lookup and costs twice as much, and the birth time, which a
// write does not change, is known from the look at the path.
int statusOfOpen(int fd, TFileStatus& status, mode_t* mode)
{
    struct stat info { };
    if (retryWhileErrnoIsEintr([&] { return ::fstat(fd, &info); }) != 0)
        return errno != 0 ? errno : EIO;
    status = TFileStatus::FromStat(info);
    if (mode != nullptr)
        *mode = info.st_mode;
    return 0;
}

// Holds a descriptor until it is released, so that every refusal closes it.
class DescriptorGuard {
public:
    explicit DescriptorGuard(int fd)
        : m_fd(fd)
    {
    }
    ~DescriptorGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};
} // namespace

TFileDate ReadFileDate(const QByteArray& fileName)
{
    const std::optional<TFileTime> time = ReadFileTimeAt(AT_FDCWD, fileName);
    return time ? time->fileDate : NoFileDate;
}

TDateTime UnpackFileDate(TFileDate fileDate)
{
    const TLocalTime local = splitFileDate(fileDate);
    if (!isValidDate(local))
        throw EConvertError(
            QCoreApplication::translate("EConvertError", "Invalid argument to date encode"));
    if (!isValidTime(local))
        throw EConvertError(
            QCoreApplication::translate("EConvertError", "Invalid argument to time encode"));
    const int msOfDay = local.hour * 3600000 + local.minute * 60000 + local.second * 1000;
    return static_cast<double>(DaysFromCivil(local.year, local.month, local.day))
        + msOfDay / MSecsPerDay;
}

TFileDate PackFileDate(TDateTime value)
{
    // Far beyond every packable year; keeps the millisecond count in range.
    constexpr double DayLimit = 10'000'000.0;
    if (!std::isfinite(value) || std::fabs(value) > DayLimit)
        return 0;
    const qint64 msPerDay = static_cast<qint64>(MSecsPerDay);
    const qint64 ms = DateTimeToMSecs(value);
    qint64 days = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    TLocalTime local;
    CivilFromDays(days, local.year, local.month, local.day);
    if (local.year < FirstFileDateYear || local.year > LastWritableYear)
        return 0;
    local.hour = static_cast<int>(msOfDay / 3600000);
    local.minute = static_cast<int>(msOfDay / 60000 % 60);
    local.second = static_cast<int>(msOfDay / 1000 % 60);
    return packFields(local);
}

TOpenFile OpenFileForTimeAt(int folder, const QByteArray& name, int& cause)
{
    cause = 0;
    TOpenFile file;
    if (!isPassableName(name)) {
        cause = ENOENT;
        return file;
    }
    // Non-blocking, so that a FIFO cannot hold the open; it is refused below.
    const int opened = retryWhileErrnoIsEintr([&] {
        return ::openat(folder, name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (opened < 0) {
        cause = errno;
        return file;
    }
    DescriptorGuard fd(aboveZero(opened));
    if (fd.get() < 0) {
        cause = errno;
        return file;
    }
    mode_t mode = 0;
    if (const int error = statusOfOpen(fd.get(), file.status, &mode)) {
        cause = error;
        return file;
    }
    if (!S_ISREG(mode)) {
        cause = S_ISDIR(mode) ? EISDIR : EINVAL;
        return file;
    }
    // A file without any write bit is read-only to the user, although root
    // could write it.
    if ((mode & WritePermissionBits) == 0) {
        cause = EROFS;
        return file;
    }
    // Another opener's lock stands for a file that is in use. flock and
    // fcntl locks do not see each other on Linux, so both kinds are taken.
    if (retryWhileErrnoIsEintr([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
        cause = (errno == EWOULDBLOCK || errno == EAGAIN) ? EWOULDBLOCK : errno;
        return file;
    }
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (retryWhileErrnoIsEintr([&] { return ::fcntl(fd.get(), F_OFD_SETLK, &whole); }) != 0) {
        cause = (errno == EAGAIN || errno == EACCES) ? EWOULDBLOCK : errno;
        return file;
    }
    file.formerTime = file.status.modificationTime;
    file.handle = fd.release();
    return file;
}

int SetModificationTime(const TOpenFile& file, const struct timespec& time, TFileStatus* after)
{
    const struct timespec times[2] = { { 0, UTIME_OMIT }, time };
    if (retryWhileErrnoIsEintr([&] { return g_setTimes(file.handle, times); }) != 0)
        return errno != 0 ? errno : EIO;
    // The call succeeds on file systems that clamp or round what they store;
    // only what the file kept tells whether it now has the time asked for.
    TFileStatus kept;
    if (const int error = statusOfOpen(file.handle, kept, nullptr))
        return error;
    if (after != nullptr)
        *after = kept;
    if (kept.modificationTime.tv_sec == time.tv_sec
        && kept.modificationTime.tv_nsec == time.tv_nsec)
        return 0;
    // "Not changed" must be true: the file gets its former time back, not
    // the one the file system made of ours.
    const struct timespec former[2] = { { 0, UTIME_OMIT }, file.formerTime };
    retryWhileErrnoIsEintr([&] { return ::futimens(file.handle, former); });
    return ERANGE;
}

int OpenFileForWrite(const QByteArray& path)
{
    int cause = 0;
    return OpenFileForTimeAt(AT_FDCWD, path, cause).handle;
}

TFileStatus TFileStatus::FromStat(const struct stat& info)
{
    TFileStatus status;
    status.device = quint64(info.st_dev);
    status.inode = quint64(info.st_ino);
    status.type = quint8((info.st_mode & S_IFMT) >> 12);
    status.modificationTime = info.st_mtim;
    status.changeTime = NanosecondsOf(info.st_ctim);
    return status;
}

TFileStatus TFileStatus::Failed(int error)
{
    TFileStatus status;
    status.error = error;
    return status;
}

qint64 NanosecondsOf(const struct timespec& time)
{
    return nanosecondsOf(qint64(time.tv_sec), qint64(time.tv_nsec));
}

TFileStatus StatusAt(int folder, const QByteArray& name)
{
    if (!isPassableName(name))
        return TFileStatus::Failed(ENOENT);
    TFileStatus status;
    if (const int error = statusOf(folder, name.constData(), 0, status, nullptr))
        return TFileStatus::Failed(error);
    return status;
}

std::optional<TFileTime> ReadFileTimeAt(int folder, const QByteArray& name)
{
    if (!isPassableName(name))
        return std::nullopt;
    struct stat status { };
    if (retryWhileErrnoIsEintr([&] { return ::fstatat(folder, name.constData(), &status, 0); })
        != 0)
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return std::nullopt;
    return FileTimeOfInstant(status.st_mtim);
}

std::optional<TFileTime> FileTimeOfInstant(const struct timespec& instant)
{
    const std::optional<TLocalTime> local = LocalTimeOf(instant.tv_sec);
    if (!local || local->year < FirstFileDateYear || local->year > LastReadableYear)
        return std::nullopt;
    return TFileTime { instant, packFields(*local) };
}

namespace {
// The instant of a local file date. A Change writes one file date to every
// file, and the conversion (mktime, which looks at the zone file each time)
// would cost as much as the file's own system calls; the last answer is kept
// for a second and for the same TZ setting.
std::optional<qint64> instantOf(TFileDate fileDate, const TLocalTime& local)
{
    struct Remembered {
        TFileDate fileDate = 0;
        QByteArray zone;
        std::optional<qint64> instant;
        std::chrono::steady_clock::time_point taken;
    };
    static Remembered last;
    const auto now = std::chrono::steady_clock::now();
    const QByteArray zone = qgetenv("TZ");
    if (last.fileDate == fileDate && last.instant && last.zone == zone
        && now - last.taken < std::chrono::seconds(1))
        return last.instant;
    last = { fileDate, zone, UnixSecondsOf(local), now };
    return last.instant;
}
} // namespace

std::optional<struct timespec> InstantOfFileDate(TFileDate fileDate)
{
    const TLocalTime local = splitFileDate(fileDate);
    if (!isValidDate(local) || !isValidTime(local))
        return std::nullopt;
    const std::optional<qint64> instant = instantOf(fileDate, local);
    if (!instant)
        return std::nullopt;
    return timespec { static_cast<time_t>(*instant), 0 };
}

int WriteFileDate(int handle, TFileDate fileDate)
{
    const TLocalTime local = splitFileDate(fileDate);
    if (!isValidDate(local) || !isValidTime(local))
        return EINVAL;
    const std::optional<struct timespec> instant = InstantOfFileDate(fileDate);
    if (!instant)
        return EOVERFLOW;
    // A bare handle carries no former time; it is read here so that a
    // failed read-back can still put it back.
    TOpenFile file { handle, {}, {} };
    struct stat status { };
    if (retryWhileErrnoIsEintr([&] { return ::fstat(handle, &status); }) != 0)
        return errno != 0 ? errno : EIO;
    file.formerTime = status.st_mtim;
    return SetModificationTime(file, *instant);
}

TLocalTimeKind KindOfFileDate(TFileDate fileDate)
{
    const TLocalTime local = splitFileDate(fileDate);
    if (!isValidDate(local) || !isValidTime(local))
        return TLocalTimeKind::Once;
    return KindOfLocalTime(local);
}

struct timespec TwoSecondInstant(const struct timespec& instant)
{
    time_t seconds = instant.tv_sec;
    // Down to the even second, also before 1970.
    seconds -= ((seconds % 2) + 2) % 2;
    return timespec { seconds, 0 };
}

void CloseFileHandle(int handle)
{
    // Not retried on EINTR: the descriptor is released whatever close reports.
    if (handle > 0)
        ::close(handle);
}

TDateTime CombineDateTime(TDateTime date, TDateTime time)
{
    const long double whole = wholeDays32(date);
    return static_cast<double>(whole + static_cast<long double>(time) - wholeDays32(time));
}

namespace FileTimeTestHooks {
void SetTimesFunctionForTest(SetTimesFunction setTimes)
{
    g_setTimes = setTimes ? setTimes : ::futimens;
}
void ResetTimesFunction()
{
    g_setTimes = ::futimens;
}
} // namespace FileTimeTestHooks
