// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plans of the Adjust Dates command: for each considered file, the
// instant it gets from one source, or why it is left alone, with where the
// time came from and a note on how a local time was placed. Building a plan
// reads (photos and videos through a read-only checked open, twins by stat)
// and writes nothing; the walk writes it.

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

#include "filetime/change.h"
#include "mediadate/mediadate.h"

enum class TAdjustSource { Shift, FromMedia, FromName, FromTwin };

struct TAdjustSettings {
    TAdjustSource source = TAdjustSource::Shift;
    // Shift: seconds added to each file's own time (negative: earlier); its
    // nanoseconds are kept.
    qint64 shiftSeconds = 0;
    // Added to the time each of the other sources gives (a camera clock
    // that was off).
    qint64 addedSeconds = 0;

    // From the photo or video.
    bool allowEditTime = false;
    QByteArray cameraZone; // an IANA zone for times without an offset; empty: local time

    // From the name.
    QString namePattern; // empty: the built-in patterns
    QTime timeWhenNone = QTime(12, 0);

    // From a file of the same name in another folder.
    QByteArray twinFolder;
    bool twinIgnoresExtension = false;
};

enum class TLeftAlone {
    No,
    Unchanged, // the new time is the one it has
    NotWritable, // the new time lies outside the dates a file can be given
    NoMediaDate, // with the reader's status in mediaStatus
    NoNameDate,
    BadPattern,
    NoTwin,
    SeveralTwins, // with the extension ignored, more than one file fits
    CannotRead, // with the errno in error
};

enum class TPlacement {
    Instant, // the source gave an instant
    Once, // a local time the clock shows once
    EarlierOfTwo, // in the repeated hour: the first of the two instants
    MovedOnByGap, // in the skipped hour: moved on by the gap
};

struct TAdjustEntry {
    QByteArray name;
    std::optional<struct timespec> current; // none when it could not be read
    std::optional<struct timespec> newTime; // none when left alone
    TLeftAlone leftAlone = TLeftAlone::No;
    TMediaStatus mediaStatus = TMediaStatus::Found;
    int error = 0;
    QString origin; // the tag, the name's pattern, the twin's path
    TPlacement placement = TPlacement::Instant;
    bool timeNotInName = false; // the name held a date only
};

struct TAdjustInput {
    QByteArray name; // one component in the folder, bytes
    // Its modification time; when not given, the planner reads it (links
    // followed), so that the caller needs no system call of its own.
    std::optional<struct timespec> current;
};

// Plans file after file by one set of settings, reading what it needs once
// (the twin folder's names); for a plan built piece by piece, as a preview
// fills. The folder is opened read-only, or given open as folderFd.
class TAdjustPlanner {
public:
    TAdjustPlanner(const QByteArray& folder, const TAdjustSettings& settings);
    TAdjustPlanner(int folderFd, const TAdjustSettings& settings);
    ~TAdjustPlanner();
    TAdjustPlanner(const TAdjustPlanner&) = delete;
    TAdjustPlanner& operator=(const TAdjustPlanner&) = delete;

    TAdjustEntry Plan(const TAdjustInput& file);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// The plan for files of the folder open as folderFd; progress, when given,
// is called before each file and stops the build (the plan so far is
// returned) when it answers false.
QList<TAdjustEntry> BuildAdjustPlan(int folderFd, const QList<TAdjustInput>& files,
    const TAdjustSettings& settings, const std::function<bool(int done)>& progress = {});

// The Change that writes a plan: each entry's new time, and the entries
// without one left alone (causeNoNewTime), for the folder open as folderFd.
TChangePlan ChangePlanOf(
    const QByteArray& folder, int folderFd, const QList<TAdjustEntry>& entries);

// An instant for a wall time: in the named zone, or in local time by the
// program's rule when zone is empty. In the repeated hour the earlier
// instant, in the skipped hour moved on by the gap.
std::optional<qint64> PlaceWallTime(
    const TWallTime& wall, const QByteArray& zone, TPlacement& placement);

// The left-alone reason and the note of an entry, as the preview shows them.
QString LeftAloneText(const TAdjustEntry& entry);
QString NoteText(const TAdjustEntry& entry);
