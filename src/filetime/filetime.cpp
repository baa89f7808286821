// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/filetime.h"

#include <chrono>

#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filetime/localtime.h"
#include "platform/core/exceptions.h"

// Each file costs as few system calls as the checks allow, since a Change
// runs over whole folders: reading is one stat; writing is open, fstat (what
// was opened), flock, futimens, fstat (what was kept) and close.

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

template <typename Call> int retryInterrupted(Call call)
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
    if (!isPassableName(fileName))
        return NoFileDate;
    struct stat status { };
    if (retryInterrupted([&] { return ::stat(fileName.constData(), &status); }) != 0)
        return NoFileDate;
    if (S_ISDIR(status.st_mode))
        return NoFileDate;
    const std::optional<TLocalTime> local = LocalTimeOf(status.st_mtim.tv_sec);
    if (!local || local->year < FirstFileDateYear || local->year > LastReadableYear)
        return NoFileDate;
    return packFields(*local);
}

TDateTime UnpackFileDate(TFileDate fileDate)
{
    const TLocalTime local = splitFileDate(fileDate);
    if (!isValidDate(local))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    if (!isValidTime(local))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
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

int OpenFileForWrite(const QByteArray& path)
{
    if (!isPassableName(path))
        return -1;
    // Non-blocking, so that a FIFO cannot hold the open; it is refused below.
    const int opened = retryInterrupted(
        [&] { return ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (opened < 0)
        return -1;
    DescriptorGuard fd(aboveZero(opened));
    if (fd.get() < 0)
        return -1;
    struct stat status { };
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    // A file without any write bit is read-only to the user, although root
    // could write it.
    if ((status.st_mode & WritePermissionBits) == 0)
        return -1;
    // Another opener's lock, or ours held against it, stands for a file that
    // is in use.
    if (retryInterrupted([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0)
        return -1;
    return fd.release();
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

int WriteFileDate(int handle, TFileDate fileDate)
{
    const TLocalTime local = splitFileDate(fileDate);
    if (!isValidDate(local) || !isValidTime(local))
        return EINVAL;
    const std::optional<qint64> instant = instantOf(fileDate, local);
    if (!instant)
        return EOVERFLOW;
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { static_cast<time_t>(*instant), 0 } };
    if (retryInterrupted([&] { return g_setTimes(handle, times); }) != 0)
        return errno != 0 ? errno : EIO;
    // The call succeeds on file systems that clamp or round what they store;
    // only what the file kept tells whether it now has the time asked for.
    struct stat status { };
    if (retryInterrupted([&] { return ::fstat(handle, &status); }) != 0)
        return errno != 0 ? errno : EIO;
    if (status.st_mtim.tv_sec != *instant || status.st_mtim.tv_nsec != 0)
        return ERANGE;
    return 0;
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
