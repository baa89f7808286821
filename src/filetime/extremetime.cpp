// SPDX-License-Identifier: GPL-3.0-or-later
// The scan runs at the pace of one fstatat per file. The local date of a
// file costs a look at the zone's rules, as much again as its fstatat, yet
// only the files near the extreme instant can hold the extreme local date:
// a local time lies within a day either way of the instant (offsets run
// from -12 to +14 hours), so a file more than two days from the extreme
// instant cannot reach the extreme date, even across a change of offset.
// The first pass keeps the instants near the extreme found so far (the
// extreme only moves on, so every file near the final one was near it when
// read) and those near the ends of the years a file date holds; the second
// pass converts only those.
#include "filetime/extremetime.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>

#include "platform/core/exceptions.h"
#include "platform/core/volumework.h"

namespace {
constexpr qint64 NearDays = 2 * 86400;
constexpr qint64 FirstReadable = 315532800 + NearDays; // 1980-01-01 UTC
constexpr qint64 PastLastReadable = 4354819200 - NearDays; // 2108-01-01 UTC
// How often the first pass looks whether the caller still waits.
constexpr int StopCheckEvery = 1024;

[[noreturn]] void raiseUnreadableDate()
{
    // The text UnpackFileDate gives for a file without a date.
    throw EConvertError(
        QCoreApplication::translate("EConvertError", "Invalid argument to date encode"));
}

bool isCandidate(qint64 seconds, qint64 extreme, bool highest)
{
    return highest ? seconds >= extreme - NearDays : seconds <= extreme + NearDays;
}
} // namespace

TExtremeFile FindExtremeFile(
    const TExtremeScan& scan, TVolumeWork& volume, std::atomic<int>* position)
{
    const TOpenFolder folder(scan.folder, scan.identity);
    volume.Answered();
    const int fd = folder.Descriptor();
    const bool all = scan.selected.empty();
    const int count = int(scan.names.size());

    struct Read {
        int index;
        struct timespec instant;
    };
    std::vector<Read> reads;
    qint64 extreme = 0;
    bool any = false;
    int read = 0;
    for (int i = 0; i < count; ++i) {
        if (!all && !scan.selected[size_t(i)])
            continue;
        if (read++ % StopCheckEvery == 0) {
            if (volume.Stopped())
                return {};
            if (position)
                position->store(i, std::memory_order_relaxed);
        }
        const QByteArray& name = scan.names[i];
        if (name.isEmpty() || name.contains('\0'))
            raiseUnreadableDate();
        struct stat status { };
        int result = 0;
        do {
            result = ::fstatat(fd, name.constData(), &status, 0);
        } while (result != 0 && errno == EINTR);
        volume.Answered();
        if (result != 0 || S_ISDIR(status.st_mode))
            raiseUnreadableDate();
        const qint64 seconds = status.st_mtim.tv_sec;
        if (!any || (scan.highest ? seconds > extreme : seconds < extreme)) {
            extreme = seconds;
            any = true;
        }
        if (isCandidate(seconds, extreme, scan.highest) || seconds < FirstReadable
            || seconds >= PastLastReadable)
            reads.push_back({ i, status.st_mtim });
    }

    // What follows works on what was read: no call on the volume.
    volume.SetAway(true);
    TExtremeFile found;
    quint32 best = 0;
    // Files of one second share their local date: the same answer again.
    qint64 lastSeconds = 0;
    std::optional<TFileTime> last;
    for (const Read& read : reads) {
        const qint64 seconds = read.instant.tv_sec;
        const bool candidate = isCandidate(seconds, extreme, scan.highest);
        if (!candidate && seconds >= FirstReadable && seconds < PastLastReadable)
            continue;
        if (!last || seconds != lastSeconds) {
            last = FileTimeOfInstant(read.instant);
            lastSeconds = seconds;
        }
        if (!last)
            raiseUnreadableDate();
        if (!candidate)
            continue;
        // Packed file dates order as their local times, read unsigned (the
        // years from 2044 set the top bit).
        const quint32 date = quint32(last->fileDate);
        if (found.index < 0 || (scan.highest ? date > best : date < best)) {
            found.index = read.index;
            found.time = TFileTime { read.instant, last->fileDate };
            best = date;
        }
    }
    return found;
}

QList<std::optional<TFileTime>> ReadFileTimesOnVolume(
    const QByteArray& folder, const TFolderIdentity& identity, const QList<QByteArray>& names)
{
    return *RunOnVolume<QList<std::optional<TFileTime>>>(
        [folder, identity, names](TVolumeWork& volume) {
            const TOpenFolder opened(folder, identity);
            volume.Answered();
            QList<std::optional<TFileTime>> times;
            times.reserve(names.size());
            for (const QByteArray& name : names) {
                times.append(ReadFileTimeAt(opened.Descriptor(), name));
                volume.Answered();
            }
            return times;
        });
}
