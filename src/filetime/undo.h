// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArray>
#include <QList>

#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "filetime/walk.h"

// Undo of the last Change: each file the Change touched gets its former time
// back, but only while it is still the same file (device, inode, type and,
// where the file system keeps one, birth time), still holds the time the
// Change wrote and was not touched since (the change time the Change saw).
// The decision is pure; the walk hands each write to a writer given by the
// caller (the program's checked open), which checks the same again on the
// file it opened, so a file replaced or changed between the look and the
// write is still left alone.

using TCurrentFile = TFileStatus;

enum class TUndoDecision : quint8 {
    NotTouched, // the Change never wrote it: nothing of ours to undo (also before the look)
    PutBack, // same file, still the written time: write the former time
    AlreadyBack, // holds the former time already (also when it was never moved)
    ChangedSince,
    Replaced,
    Gone,
    CannotLook, // stat failed otherwise: a failure like those of a Change
};

// A Pending or Failed entry is looked at as well: its state byte may not
// have reached the disk before a crash while its new time did, and it holds
// the written time only if the Change wrote it. Otherwise the Change never
// wrote it, and whatever is there now is not ours.
TUndoDecision DecideUndo(const TJournalEntry& entry, const TCurrentFile& now);

// The cause for the report (failurereason.h): 0 for the first three.
int UndoDecisionCause(TUndoDecision decision, const TCurrentFile& now);

struct TUndoOutcome {
    int index = 0; // into the journal's entries
    int cause = 0;
};

// What one look at every file found. The decision for each file is kept in
// its entry (TJournalEntry::undo); the plan holds the counts, and the causes
// of the files that could not be looked at.
struct TUndoPlan {
    int actions = 0; // entries neither put back before nor NotTouched
    int putBack = 0; // of them PutBack: the question before an Undo counts them
    QList<TUndoOutcome> unreadable; // the CannotLook ones, in journal order
    bool cancelled = false; // stopped by the progress: nothing is decided
};

// Looks at every entry not yet put back, in journal order, relative to the
// journal's folder (opened once), and records what it finds in each entry.
// The progress is asked at the stage Preparing; when it stops the look, the
// plan is cancelled and every entry left NotTouched.
TUndoPlan PlanUndo(TJournal& journal, const TProgressFunction& progress = {});

// One write of an exact time, relative to an open folder.
struct TExactTimeRequest {
    int folderFd = -1;
    QByteArray name;
    quint64 device = 0; // the file it must still be
    quint64 inode = 0;
    struct timespec expectedTime = {}; // the time it must still hold
    struct timespec time = {}; // the time to write, nanoseconds included
    quint8 type = 0; // the type it must still have; 0: not known
    TSeenTimes seen; // what it must still show; 0: not known
};

// 0 or a cause: an errno or one of failurereason.h's, causeChangedSince and
// causeReplaced (and ENOENT) for a file that is no longer the one expected.
using TExactTimeWriter = std::function<int(const TExactTimeRequest&)>;

// The check a writer makes on the status of the file it opened: 0, or
// causeReplaced or causeChangedSince. A file already holding the time to
// write passes (writing it again changes nothing).
int CheckOpenedFile(const TExactTimeRequest& request, const TFileStatus& opened);

// The program's writer: the checked open, CheckOpenedFile on what it opened,
// the exact time written and read back.
int WriteExactTimeChecked(const TExactTimeRequest& request);

struct TUndoReport {
    int putBack = 0;
    QList<TUndoOutcome> leftAlone; // changed since, replaced, gone
    QList<TUndoOutcome> failed; // reported one by one with OK and Abort
    bool aborted = false;
    bool cancelled = false; // stopped by the progress
    int journalError = 0; // the first errno of recording a state
    // Nothing left that another Undo could put back: the journal may go.
    bool finished() const
    {
        return !aborted && !cancelled && failed.isEmpty() && journalError == 0;
    }
};

// Walks the entries the plan decided on, in order: writes through `write`,
// marks each file put back (or found back) in the journal (`recorder` may be
// null for a dry walk) and in `journal`. The progress is asked at the stage
// Walking, counting the plan's actions.
TUndoReport RunUndo(TJournal& journal, const TUndoPlan& plan, const TExactTimeWriter& write,
    const TWalkCallbacks& callbacks, TJournalWriter* recorder);
