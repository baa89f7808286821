// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a walk over files (a Change, an Undo) asks of its caller: how far it
// got, and what to do about a file that failed. The window answers with its
// progress dialog and its message boxes; a test answers in code.

#include <functional>

#include <QByteArray>

#include <sys/types.h>

// The steps a walk shows: the preparation before any file is written (a
// Change's look at each file for its journal, an Undo's look at each file),
// the journal's own work (a Change writing it, an Undo reading it) and the
// writing itself.
enum class TWalkStage { Reading, Preparing, Recording, Walking };

// Before each file: `done` files of `total` are done, the next is `index`
// (into the plan or the journal; -1 in the journal's own steps, which are
// at no file). false stops the walk before that file, as the user's Cancel
// does.
using TProgressFunction = std::function<bool(TWalkStage stage, int done, int total, int index)>;

// The answer to a file that failed with a cause (failurereason.h).
enum class TFailureAnswer { GoOn, Retry, Abort };
using TFailureQuestion = std::function<TFailureAnswer(int index, int cause)>;

struct TWalkCallbacks {
    TProgressFunction progress; // may be empty
    TFailureQuestion askGoOn; // empty: every failure goes on
    // true before the walk works on its journal rather than on the files'
    // volume (writing it, syncing it), false after; may be empty.
    std::function<void(bool journal)> journalWork = {};
};

// Calls callbacks.journalWork around work; gives work's result.
template <typename Work> auto OnJournal(const TWalkCallbacks& callbacks, Work work)
{
    if (callbacks.journalWork)
        callbacks.journalWork(true);
    const auto result = work();
    if (callbacks.journalWork)
        callbacks.journalWork(false);
    return result;
}

// The cause a failed open is reported with: EISDIR, EINVAL and ENXIO (a FIFO
// without a reader) for an entry that is not a regular file; EROFS is a
// read-only volume only when the folder's volume is mounted read-only, and
// otherwise a file without any write bit.
int ReportedCause(int cause, int folder, const QByteArray& name);

// A file not found in a folder whose volume has gone from under its path
// (folder: its path, device: its volume's) is on a drive that is not
// ready: ENODEV for ENOENT and ENOTDIR there, the cause otherwise.
int GoneVolumeCause(int cause, const QByteArray& folder, const QByteArray& name, dev_t device);

// Gives back to the system what the allocator kept of a big walk's memory.
void ReleaseFreedMemory();
