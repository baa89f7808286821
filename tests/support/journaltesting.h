// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QTest>

#include "filetime/failurereason.h"
#include "filetime/journal.h"
#include "filetime/undo.h"

// Files with exact times, set with futimens and read back with stat.
inline struct timespec TimeOf(time_t seconds, long nanoseconds = 0)
{
    struct timespec time = {};
    time.tv_sec = seconds;
    time.tv_nsec = nanoseconds;
    return time;
}

// For QCOMPARE of exact times, with seconds and nanoseconds in its message.
inline bool operator==(const struct timespec& a, const struct timespec& b)
{
    return SameTime(a, b);
}

namespace QTest {
template <> inline char* toString(const struct timespec& time)
{
    const QByteArray text = QByteArray::number(qint64(time.tv_sec)) + '.'
        + QByteArray::number(qint64(time.tv_nsec)).rightJustified(9, '0');
    return qstrdup(text.constData());
}
} // namespace QTest

// Creates or rewrites folder/name with the modification time; false on failure.
inline bool MakeFileWithTime(const QByteArray& path, const struct timespec& mtime)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const struct timespec times[2] = { TimeOf(0, UTIME_OMIT), mtime };
    const bool ok = ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}

inline bool SetFileTime(const QByteArray& path, const struct timespec& mtime)
{
    const struct timespec times[2] = { TimeOf(0, UTIME_OMIT), mtime };
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

inline struct timespec FileTimeOf(const QByteArray& path)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return TimeOf(-1, -1);
    return info.st_mtim;
}

// The entry for an existing file in folder as a Change would record it (the
// journal holds the folder and the name: TJournal::Append).
inline TJournalEntry EntryFor(
    const QByteArray& folder, const QByteArray& name, const struct timespec& written)
{
    TJournalEntry entry;
    struct stat info = {};
    if (::stat((folder + '/' + name).constData(), &info) == 0) {
        entry.device = quint64(info.st_dev);
        entry.inode = quint64(info.st_ino);
        entry.type = quint8((info.st_mode & S_IFMT) >> 12);
        entry.formerTime = info.st_mtim;
    }
    entry.writtenTime = written;
    return entry;
}

// The checked write as the program does it, reduced to what Undo needs.
inline int WriteExactTime(const TExactTimeRequest& request)
{
    const int fd = ::openat(
        request.folderFd, request.name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat opened = {};
    int cause = ::fstat(fd, &opened) == 0 ? CheckOpenedFile(request, TFileStatus::FromStat(opened))
                                          : errno;
    const struct timespec times[2] = { TimeOf(0, UTIME_OMIT), request.time };
    if (cause == 0 && ::futimens(fd, times) != 0)
        cause = errno;
    if (cause == 0 && ::fstat(fd, &opened) == 0 && !SameTime(opened.st_mtim, request.time))
        cause = causeReadBackDiffered;
    ::close(fd);
    return cause;
}
