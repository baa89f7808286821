// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediadate/adjustplan.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTimeZone>

#include "filetime/failurereason.h"
#include "filetime/filetime.h"
#include "filetime/localtime.h"
#include "mediadate/namedate.h"

namespace {

// The retry covers calls broken off by a signal. On failure it returns -1 and errno is that of the
// last openat, so callers must read errno before any other call.
int retryOpenAt(int folder, const char* name, int flags)
{
    int fd = -1;
    do
        fd = ::openat(folder, name, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Cuts at the last dot only: a.tar.gz gives a.tar. A name without a dot, or whose only dot comes
// first, such as .profile, is its own stem.
QByteArray stemOf(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

// The files of the twin folder by name, or by stem when the extension is
// ignored; read once for the whole plan.
struct TTwins {
    // Stays open as long as the object lives, because fromTwin looks up each twin relative to it.
    int folder = -1;
    bool byStem = false;
    // Filled only when matching by stem; with exact names the twin is looked up directly and this
    // stays empty.
    QHash<QByteArray, QList<QByteArray>> names;
    // The errno of opening or listing the folder. Once set, fromTwin reports every file as
    // CannotRead.
    int error = 0;

    TTwins(const QByteArray& path, bool ignoreExtension)
        : byStem(ignoreExtension)
    {
        folder = retryOpenAt(AT_FDCWD, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            error = errno;
            return;
        }
        if (!byStem)
            return;
        // fdopendir takes over the descriptor it is given and closedir closes it, so the listing
        // gets a duplicate and folder stays usable afterwards.
        const int listing = ::dup(folder);
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            // Saved before the close below, which could overwrite errno.
            error = errno;
            if (listing >= 0)
                ::close(listing);
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            // a.jpg and a.png both land under a. The whole list is kept so that fromTwin can tell
            // one candidate from several.
            names[stemOf(name)].append(name);
        }
        ::closedir(dir);
    }
    ~TTwins()
    {
        if (folder >= 0)
            ::close(folder);
    }
    // A copy would close the same descriptor a second time.
    TTwins(const TTwins&) = delete;
    TTwins& operator=(const TTwins&) = delete;
};

// The year is judged in local time, so an instant near New Year can fall on the other side of a
// limit than its UTC date suggests. An instant with no local time counts as not writable.
bool isWritable(qint64 seconds)
{
    const std::optional<TLocalTime> local = LocalTimeOf(seconds);
    return local && local->year >= FirstFileDateYear && local->year <= LastWritableYear;
}

// A wall time in a named zone, by the same rule as local time.
std::optional<qint64> placeInZone(
    const TWallTime& wall, const QTimeZone& zone, TPlacement& placement)
{
    // The wall time read as if it were UTC; the true instant is this minus the zone's offset,
    // which is not known yet.
    const qint64 asUtc = UnixSecondsOfUtc(wall);
    // The offsets in force around that time; a zone changes at most once a day.
    const int before = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(asUtc - 86400, Qt::UTC));
    const int after = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(asUtc + 86400, Qt::UTC));
    std::optional<qint64> earliest;
    int matches = 0;
    // An offset counts only if the zone really uses it at the instant it yields. Clocks going back
    // from +2h to +1h at 01:00 UTC: wall time 02:30 gives 00:30 and 01:30 UTC, both hold, and
    // 00:30 is taken.
    for (const int offset : { before, after }) {
        const qint64 instant = asUtc - offset;
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC)) != offset)
            continue;
        // Without a change nearby both offsets are equal and give the same instant; counting it
        // twice would wrongly report a repeated hour.
        if (earliest && *earliest == instant)
            continue;
        ++matches;
        earliest = earliest ? qMin(*earliest, instant) : instant;
    }
    // Clocks going forward from +1h to +2h at 01:00 UTC: wall time 02:30 gives 01:30 and 00:30
    // UTC, and neither has the offset it was computed with. The offset before the change is then
    // used: 01:30 UTC, which the zone shows as 03:30.
    if (matches == 0) {
        placement = TPlacement::MovedOnByGap;
        return asUtc - before;
    }
    placement = matches == 2 ? TPlacement::EarlierOfTwo : TPlacement::Once;
    return earliest;
}

// The instant of a reader's time, before the added offset.
std::optional<qint64> instantOf(
    const TMediaTime& time, const QByteArray& zone, TPlacement& placement)
{
    // A time that already is an instant needs no zone; the camera's zone is applied to wall times
    // only.
    if (time.IsInstant()) {
        placement = TPlacement::Instant;
        return time.UnixSeconds();
    }
    return PlaceWallTime(time.wall, zone, placement);
}

// Plans one file at a time against an open folder. What the files have in common, the parsed
// pattern and the twin listing, is prepared once in the constructor; a failure there is kept and
// reported on each file by Plan.
class TPlanner {
public:
    // folderError: why the folder could not be opened, 0 when it is open;
    // owned: closed with the planner.
    TPlanner(int folder, int folderError, bool owned, const TAdjustSettings& settings)
        : folder_(folder)
        , folderError_(folderError)
        , ownsFolder_(owned)
        , settings_(settings)
    {
        // An empty pattern is not an error: pattern_ stays unset and DateFromName gets a null
        // pointer. Only a pattern that was given and does not parse sets badPattern_.
        if (settings.source == TAdjustSource::FromName && !settings.namePattern.isEmpty()) {
            pattern_ = TNamePattern::Parse(settings.namePattern);
            badPattern_ = !pattern_;
        }
        if (settings.source == TAdjustSource::FromTwin)
            twins_ = std::make_unique<TTwins>(settings.twinFolder, settings.twinIgnoresExtension);
    }

    ~TPlanner()
    {
        if (ownsFolder_)
            ::close(folder_);
    }
    TPlanner(const TPlanner&) = delete;
    TPlanner& operator=(const TPlanner&) = delete;

    // The result holds either newTime or a reason in leftAlone. The from... methods return nothing
    // once they have written their reason into the entry.
    TAdjustEntry Plan(const TAdjustInput& file)
    {
        TAdjustEntry entry;
        entry.name = file.name;
        if (folderError_ != 0) {
            entry.leftAlone = TLeftAlone::CannotRead;
            entry.error = folderError_;
            return entry;
        }
        if (file.current) {
            entry.current = *file.current;
        } else {
            struct stat info { };
            // With no flags a symbolic link is followed, so the time is that of the file it points
            // to.
            if (::fstatat(folder_, file.name.constData(), &info, 0) != 0) {
                entry.leftAlone = TLeftAlone::CannotRead;
                entry.error = errno;
                return entry;
            }
            entry.current = info.st_mtim;
        }
        std::optional<struct timespec> time;
        switch (settings_.source) {
        case TAdjustSource::Shift:
            // Only whole seconds move; the nanoseconds of the current time are kept.
            time = *entry.current;
            time->tv_sec += settings_.shiftSeconds;
            break;
        case TAdjustSource::FromMedia:
            time = fromMedia(entry);
            break;
        case TAdjustSource::FromName:
            time = fromName(entry);
            break;
        case TAdjustSource::FromTwin:
            time = fromTwin(entry);
            break;
        }
        if (!time)
            return entry;
        // Added after the wall time was placed in its zone, so these are elapsed seconds, not a
        // change to the clock reading. A shift has its own amount and skips them.
        if (settings_.source != TAdjustSource::Shift)
            time->tv_sec += settings_.addedSeconds;
        // Checked on the final time, after every shift. The range comes first: a file already
        // outside it is NotWritable even if its time would not change. Unchanged needs equal
        // nanoseconds too, so the same second with another fraction is still a change.
        if (!isWritable(time->tv_sec))
            entry.leftAlone = TLeftAlone::NotWritable;
        else if (time->tv_sec == entry.current->tv_sec && time->tv_nsec == entry.current->tv_nsec)
            entry.leftAlone = TLeftAlone::Unchanged;
        else
            entry.newTime = time;
        return entry;
    }

private:
    std::optional<struct timespec> fromMedia(TAdjustEntry& entry)
    {
        // Read-only and non-blocking, so that a FIFO cannot hold the open.
        const int fd = retryOpenAt(
            folder_, entry.name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            entry.leftAlone = TLeftAlone::CannotRead;
            entry.error = errno;
            return std::nullopt;
        }
        // Asked of the open descriptor, so that type and size belong to the very file that is
        // read, even if the name is replaced meanwhile.
        struct stat info { };
        TMediaDate date;
        if (::fstat(fd, &info) != 0) {
            // Kept in the entry because the close below may change errno; after it, a nonzero
            // error is what marks the failure.
            entry.error = errno;
        } else if (!S_ISREG(info.st_mode)) {
            // No call failed here, so errno says nothing and a cause is supplied.
            entry.error = EINVAL;
        } else {
            date = ReadMediaDateOfDescriptor(fd, info.st_size, { settings_.allowEditTime });
        }
        ::close(fd);
        if (entry.error != 0) {
            entry.leftAlone = TLeftAlone::CannotRead;
            return std::nullopt;
        }
        if (date.status != TMediaStatus::Found) {
            entry.leftAlone = TLeftAlone::NoMediaDate;
            // LeftAloneText turns this status into the reason shown.
            entry.mediaStatus = date.status;
            return std::nullopt;
        }
        entry.origin = MediaTagName(date.tag);
        const std::optional<qint64> seconds
            = instantOf(date.time, settings_.cameraZone, entry.placement);
        if (!seconds) {
            entry.leftAlone = TLeftAlone::NotWritable;
            return std::nullopt;
        }
        return timespec { time_t(*seconds), long(date.time.nanoseconds) };
    }

    std::optional<struct timespec> fromName(TAdjustEntry& entry)
    {
        // Must come before the date is looked for: pattern_ is unset here too, and the name would
        // be read as if no pattern had been given.
        if (badPattern_) {
            entry.leftAlone = TLeftAlone::BadPattern;
            return std::nullopt;
        }
        const std::optional<TNameDate> date = DateFromName(
            QFile::decodeName(entry.name), pattern_ ? &*pattern_ : nullptr, settings_.timeWhenNone);
        if (!date) {
            entry.leftAlone = TLeftAlone::NoNameDate;
            return std::nullopt;
        }
        entry.origin = date->pattern;
        // Lets NoteText say that the time of day came from timeWhenNone and not from the name.
        entry.timeNotInName = !date->timeFromName;
        // A name's time is the camera's wall clock, as a photo's without an offset.
        const std::optional<qint64> seconds
            = PlaceWallTime(date->wall, settings_.cameraZone, entry.placement);
        if (!seconds) {
            entry.leftAlone = TLeftAlone::NotWritable;
            return std::nullopt;
        }
        return timespec { time_t(*seconds), long(date->nanoseconds) };
    }

    std::optional<struct timespec> fromTwin(TAdjustEntry& entry)
    {
        // Both are tested because a failed listing leaves the folder open with only error set.
        if (twins_->folder < 0 || twins_->error != 0) {
            entry.leftAlone = TLeftAlone::CannotRead;
            entry.error = twins_->error;
            return std::nullopt;
        }
        QByteArray twin = entry.name;
        if (twins_->byStem) {
            const QList<QByteArray> candidates = twins_->names.value(stemOf(entry.name));
            if (candidates.isEmpty()) {
                entry.leftAlone = TLeftAlone::NoTwin;
                return std::nullopt;
            }
            // Nothing tells which candidate is meant, so none is picked.
            if (candidates.size() > 1) {
                entry.leftAlone = TLeftAlone::SeveralTwins;
                return std::nullopt;
            }
            twin = candidates.first();
        }
        struct stat info { };
        if (::fstatat(twins_->folder, twin.constData(), &info, 0) != 0) {
            entry.error = errno;
            // A missing name is an ordinary outcome, also when a listed file has vanished since;
            // other errors mean that the twin could not be examined.
            entry.leftAlone = entry.error == ENOENT ? TLeftAlone::NoTwin : TLeftAlone::CannotRead;
            return std::nullopt;
        }
        // A folder or a device of that name is no twin.
        if (!S_ISREG(info.st_mode)) {
            entry.leftAlone = TLeftAlone::NoTwin;
            return std::nullopt;
        }
        QByteArray folder = settings_.twinFolder;
        // Both /a and /a/ then give /a/x.jpg as the origin.
        if (!folder.endsWith('/'))
            folder += '/';
        entry.origin = QFile::decodeName(folder + twin);
        // Taken whole, with its nanoseconds. It is an instant already, so neither zone nor
        // placement plays a part.
        return info.st_mtim;
    }

    // Is -1 when folderError_ is set; Plan returns before using it then.
    int folder_;
    int folderError_;
    bool ownsFolder_;
    // A copy of its own, so the caller's settings need not outlive the planner and the source
    // cannot change after the constructor prepared for it.
    const TAdjustSettings settings_;
    std::optional<TNamePattern> pattern_;
    bool badPattern_ = false;
    // Null unless the source is FromTwin, the only case in which fromTwin is called.
    std::unique_ptr<TTwins> twins_;
};

} // namespace

// Gives one planned file per entry in the same order, so an index into one list fits the other.
// The descriptor is passed on as it is, not duplicated.
TChangePlan ChangePlanOf(const QByteArray& folder, int folderFd, const QList<TAdjustEntry>& entries)
{
    TChangePlan plan;
    plan.folder = folder;
    plan.folderFd = folderFd;
    plan.files.reserve(entries.size());
    for (const TAdjustEntry& entry : entries) {
        TPlannedFile file;
        file.name = entry.name;
        if (entry.newTime)
            file.time = *entry.newTime;
        else
            file.leftAlone = causeNoNewTime;
        plan.files.append(file);
    }
    return plan;
}

// A zone that is empty or unknown to Qt falls back to the system's local time.
std::optional<qint64> PlaceWallTime(
    const TWallTime& wall, const QByteArray& zone, TPlacement& placement)
{
    if (!zone.isEmpty()) {
        const QTimeZone named(zone);
        if (named.isValid())
            return placeInZone(wall, named, placement);
    }
    const TLocalTime local { wall.year, wall.month, wall.day, wall.hour, wall.minute, wall.second };
    // The switch only labels the case; the seconds come from UnixSecondsOf. A change in how that
    // function resolves a repeated or skipped hour has to be matched here.
    switch (KindOfLocalTime(local)) {
    case TLocalTimeKind::Once:
        placement = TPlacement::Once;
        break;
    case TLocalTimeKind::Twice:
        placement = TPlacement::EarlierOfTwo;
        break;
    case TLocalTimeKind::Never:
        placement = TPlacement::MovedOnByGap;
        break;
    }
    return UnixSecondsOf(local);
}

// Gives the planner of the unnamed namespace a nested name that TAdjustPlanner can hold by
// pointer; it adds only the inherited constructors.
struct TAdjustPlanner::TState : TPlanner {
    using TPlanner::TPlanner;
};

TAdjustPlanner::TAdjustPlanner(const QByteArray& folder, const TAdjustSettings& settings)
{
    const int fd = retryOpenAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The arguments are evaluated before make_unique allocates, so errno is still that of the
    // open. A folder that fails to open does not fail construction: each Plan answers CannotRead.
    state_ = std::make_unique<TState>(fd, fd < 0 ? errno : 0, fd >= 0, settings);
}

// The descriptor is borrowed: the caller keeps it open while the planner is in use and closes it
// afterwards.
TAdjustPlanner::TAdjustPlanner(int folderFd, const TAdjustSettings& settings)
    : state_(std::make_unique<TState>(folderFd, 0, false, settings))
{
}

// Defined here because deleting the state needs the complete TState.
TAdjustPlanner::~TAdjustPlanner() = default;

TAdjustEntry TAdjustPlanner::Plan(const TAdjustInput& file)
{
    return state_->Plan(file);
}

QList<TAdjustEntry> BuildAdjustPlan(int folderFd, const QList<TAdjustInput>& files,
    const TAdjustSettings& settings, const std::function<bool(int done)>& progress)
{
    QList<TAdjustEntry> plan;
    plan.reserve(files.size());
    TAdjustPlanner planner(folderFd, settings);
    for (const TAdjustInput& file : files) {
        // Asked before each file with the number already planned, starting at 0. On false the
        // entries so far are returned, so a result shorter than files means it was stopped: false
        // at 2 of 5 gives two entries.
        if (progress && !progress(int(plan.size())))
            break;
        plan.append(planner.Plan(file));
    }
    return plan;
}

QString LeftAloneText(const TAdjustEntry& entry)
{
    switch (entry.leftAlone) {
    case TLeftAlone::No:
        // Leads to the empty text at the end.
        break;
    case TLeftAlone::Unchanged:
        return QCoreApplication::translate("AdjustPlan", "Left alone: it already has this time.");
    case TLeftAlone::NotWritable:
        return QCoreApplication::translate(
            "AdjustPlan", "Left alone: the new time is outside the dates a file can be given.");
    case TLeftAlone::NoMediaDate:
        return QCoreApplication::translate("AdjustPlan", "Left alone: %1.")
            .arg(MediaStatusText(entry.mediaStatus));
    case TLeftAlone::NoNameDate:
        return QCoreApplication::translate("AdjustPlan", "Left alone: no date in the name.");
    case TLeftAlone::BadPattern:
        return QCoreApplication::translate("AdjustPlan", "Left alone: the pattern is not valid.");
    case TLeftAlone::NoTwin:
        return QCoreApplication::translate("AdjustPlan", "Left alone: no file of the same name.");
    case TLeftAlone::SeveralTwins:
        return QCoreApplication::translate(
            "AdjustPlan", "Left alone: several files of the same name.");
    case TLeftAlone::CannotRead:
        return QCoreApplication::translate("AdjustPlan", "Left alone: it cannot be read. %1")
            .arg(FailureReasonText(entry.error));
    }
    return {};
}

// Several notes can apply to one file, for instance a time not in the name that also falls in a
// repeated hour; they are joined by spaces. The result is empty when there is nothing to tell.
QString NoteText(const TAdjustEntry& entry)
{
    QStringList notes;
    if (!entry.newTime)
        notes << LeftAloneText(entry);
    if (entry.timeNotInName)
        notes << QCoreApplication::translate(
            "AdjustPlan", "The name holds no time; the time chosen was used.");
    // Placement is noted for files left alone as well, since it is set before the range and the
    // current time are compared.
    if (entry.placement == TPlacement::EarlierOfTwo)
        notes << QCoreApplication::translate(
            "AdjustPlan", "In the repeated hour: the first of the two was taken.");
    else if (entry.placement == TPlacement::MovedOnByGap)
        notes << QCoreApplication::translate(
            "AdjustPlan", "In the skipped hour: moved on by the length of the gap.");
    return notes.join(QLatin1Char(' '));
}
