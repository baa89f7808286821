// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/change.h"

#include <cerrno>

#include <sys/stat.h>

#include "filetime/clock.h"
#include "filetime/failurereason.h"
#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "filetime/undo.h"

namespace {
bool stopped(const TWalkCallbacks& callbacks, TWalkStage stage, int done, int total, int index)
{
    return callbacks.progress && !callbacks.progress(stage, done, total, index);
}

TFailureAnswer ask(const TWalkCallbacks& callbacks, int index, int cause)
{
    return callbacks.askGoOn ? callbacks.askGoOn(index, cause) : TFailureAnswer::GoOn;
}

// One file: the checked open, the check against the journal's entry, the
// write and its read-back. 0 or a cause.
int changeFile(int folder, const QByteArray& name, const TJournalEntry& entry,
    const struct timespec& time, TFileStatus& after)
{
    int cause = 0;
    const TOpenFile file = OpenFileForTimeAt(folder, name, cause);
    if (file.handle <= 0)
        return ReportedCause(cause, folder, name);
    // The name may lead elsewhere since it was journaled (a link put in its
    // place): such a file is not ours to write, and Undo could not restore it.
    const TExactTimeRequest request { folder, name, entry.device, entry.inode, entry.formerTime,
        time, entry.type, {} };
    cause = CheckOpenedFile(request, file.status);
    if (cause == 0)
        cause = SetModificationTime(file, time, &after);
    CloseFileHandle(file.handle);
    return ReportedCause(cause, folder, name);
}
} // namespace

namespace ChangeTestHooks {
std::function<void()> BeforeWalk;
}

TChangePlan SameInstantPlan(const QByteArray& folder, int folderFd, const QList<QByteArray>& names,
    const std::optional<struct timespec>& time)
{
    TChangePlan plan;
    plan.folder = folder;
    plan.folderFd = folderFd;
    plan.files.resize(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        TPlannedFile& file = plan.files[i];
        file.name = names.at(i);
        if (time)
            file.time = *time;
        else
            file.failure = causeDateNotWritable;
    }
    return plan;
}

TChangeReport RunChange(
    const TChangePlan& plan, const QByteArray& journalFolder, const TChangeCallbacks& callbacks)
{
    TChangeReport report;
    const int total = int(plan.files.size());

    // The journal names the files to write, in plan order; `entryOf` maps a
    // plan index to its entry.
    TJournal journal;
    journal.folder = plan.folder;
    const std::optional<struct timespec> now = CurrentInstant();
    journal.changeTime = now.value_or(timespec {});
    QList<int> entryOf(total, -1);
    qsizetype nameBytes = 0;
    for (const TPlannedFile& file : plan.files)
        nameBytes += file.name.size();
    journal.Reserve(total, nameBytes);
    for (int i = 0; i < total; ++i) {
        const TPlannedFile& file = plan.files.at(i);
        if (file.leftAlone != 0 || file.failure != 0)
            continue;
        if (stopped(callbacks, TWalkStage::Preparing, i, total, i)) {
            report.cancelled = true;
            return report;
        }
        TJournalEntry entry;
        // A file that cannot be looked at now fails the walk too; its entry
        // matches no file, so the walk and Undo leave whatever is there alone.
        const TFileStatus status = StatusAt(plan.folderFd, file.name);
        if (status.error == 0) {
            entry.device = status.device;
            entry.inode = status.inode;
            entry.type = status.type;
            entry.formerTime = status.modificationTime;
            // Kept for the slot once the file is written: a write does not
            // change it, and the walk's fstat does not give it.
            entry.seen.birth = status.birthTime;
        }
        entry.writtenTime = file.time;
        entryOf[i] = int(journal.entries.size());
        journal.Append(entry, file.name);
    }

    TJournalWriter writer;
    if (!journal.entries.isEmpty()) {
        // Written a window at a time under its own step: a Cancel there
        // changes no file and leaves the journals as they were.
        const TJournalProgress recording = [&](int done, int entries) {
            return !stopped(callbacks, TWalkStage::Recording, done, entries, -1);
        };
        report.journalError
            = OnJournal(callbacks, [&] { return writer.Begin(journalFolder, journal, recording); });
        if (report.journalError == ECANCELED) {
            report.journalError = 0;
            report.cancelled = true;
            return report;
        }
        report.journaled = report.journalError == 0;
        if (!report.journaled
            && !(callbacks.goOnWithoutJournal
                && callbacks.goOnWithoutJournal(report.journalError))) {
            report.cancelled = true;
            return report;
        }
        // Nor may Undo take back the Change before this one instead: its
        // journal goes first (removing works on a full disk too).
        if (!report.journaled)
            OnJournal(callbacks, [&] { return DropJournals(journalFolder); });
    }
    const auto record = [&](int error) {
        if (report.journalError == 0 && report.journaled)
            report.journalError = error;
    };
    // The volume the folder is on, to tell a file gone from one gone with it.
    struct stat folderInfo { };
    const dev_t device = ::fstat(plan.folderFd, &folderInfo) == 0 ? folderInfo.st_dev : 0;
    if (ChangeTestHooks::BeforeWalk)
        ChangeTestHooks::BeforeWalk();

    for (int i = 0; i < total; ++i) {
        const TPlannedFile& file = plan.files.at(i);
        if (file.leftAlone != 0) {
            report.leftAlone.append({ i, file.leftAlone });
            continue;
        }
        if (stopped(callbacks, TWalkStage::Walking, i, total, i)) {
            report.cancelled = true;
            break;
        }
        const int k = entryOf.at(i);
        int cause = file.failure;
        if (cause == 0) {
            const TJournalEntry& entry = journal.entries.at(k);
            if (report.journaled)
                record(OnJournal(
                    callbacks, [&] { return writer.SetState(k, TJournalState::Started); }));
            TFileStatus after;
            const QByteArray name = journal.NameOf(k);
            cause = GoneVolumeCause(changeFile(plan.folderFd, name, entry, file.time, after),
                plan.folder, name, device);
            if (report.journaled) {
                // The birth time as the journal's look saw it: the check
                // above made sure this is that same file.
                record(OnJournal(callbacks, [&] {
                    return cause == 0
                        ? writer.SetDone(k, TSeenTimes { after.changeTime, entry.seen.birth })
                        : writer.SetState(k, TJournalState::Failed);
                }));
            }
        }
        if (cause == 0) {
            ++report.changed;
            continue;
        }
        TFailureAnswer answer = ask(callbacks, i, cause);
        if (answer == TFailureAnswer::Retry) {
            if (file.failure == 0) {
                --i; // the same file again
                continue;
            }
            answer = TFailureAnswer::GoOn; // nothing a retry could change
        }
        report.failed.append({ i, cause });
        if (answer != TFailureAnswer::GoOn) {
            report.aborted = true;
            break;
        }
    }
    if (report.journaled)
        record(OnJournal(callbacks, [&] { return writer.Finish(); }));
    return report;
}
