// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A Change as a walk over a plan: for each considered file the instant it
// gets (nanoseconds kept), or why it is left alone. Before the first file is
// touched the walk journals every file it will write (device, inode, type,
// former time), durably, so that Undo can put them back; then it opens each
// file with the checked open, writes it only while it is still the file the
// journal names, and records what the read-back saw. One instant for every
// file is the plan of the Change command; other planners give each file its
// own.

#include <optional>

#include <QByteArray>
#include <QList>

#include "filetime/walk.h"

struct TPlannedFile {
    QByteArray name; // one component, as bytes, in the plan's folder
    struct timespec time = {}; // the instant to write
    int leftAlone = 0; // why the planner does not write it (reported, not asked)
    int failure = 0; // a failure known before any open (asked, as any other)
};

struct TChangePlan {
    QByteArray folder; // absolute, as bytes
    int folderFd = -1; // that folder, open and checked by the caller
    QList<TPlannedFile> files;
};

// The same instant for every name; without an instant (a local time that a
// file cannot hold) every file fails with causeDateNotWritable.
TChangePlan SameInstantPlan(const QByteArray& folder, int folderFd, const QList<QByteArray>& names,
    const std::optional<struct timespec>& time);

struct TChangeOutcome {
    int index = 0; // into the plan's files
    int cause = 0;
};

struct TChangeReport {
    int changed = 0;
    QList<TChangeOutcome> leftAlone; // as planned
    QList<TChangeOutcome> failed; // asked one by one
    bool aborted = false;
    bool cancelled = false; // stopped by the progress: in the preparation, no file was touched
    bool journaled = false;
    int journalError = 0; // why there is no journal, or the first error of recording in it
};

// Asked when the journal cannot be written: true changes the files without
// it (no Undo for them), false touches nothing.
using TJournalFailureQuestion = std::function<bool(int error)>;

struct TChangeCallbacks : TWalkCallbacks {
    TJournalFailureQuestion goOnWithoutJournal; // empty: touch nothing
};

// Journals the plan in journalFolder (the progress at the stage Preparing,
// one step per file looked at), then walks it in order (the stage Walking).
// A plan without a file to write needs no journal and leaves the last one.
TChangeReport RunChange(
    const TChangePlan& plan, const QByteArray& journalFolder, const TChangeCallbacks& callbacks);

// Test seam: called once the journal is written, before the first file.
namespace ChangeTestHooks {
extern std::function<void()> BeforeWalk;
}
