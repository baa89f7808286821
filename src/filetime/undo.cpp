// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/undo.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "filetime/failurereason.h"
#include "platform/core/filenames.h"

namespace {
// Looks at the files of a journaled change, decides which may get their former time back, then
// writes those times. PlanUndo stores a decision in each entry and RunUndo acts on the stored
// decisions, so the plan must come first and on the same journal. DecideUndo and CheckOpenedFile
// share compareWithWritten, so the early look and the check on the opened file follow the same
// rules. An entry put back takes the state PutBack, which makes a later plan skip it.
bool wasWritten(TJournalState state)
{
    // Started counts along with Done, so such a file is still reported when it is gone or changed
    // instead of being dropped as NotTouched.
    return state == TJournalState::Started || state == TJournalState::Done;
}

bool isGoneError(int error)
{
    // ENOTDIR belongs here too: part of the path is no longer a folder, so the file cannot be
    // there either.
    return error == ENOENT || error == ENOTDIR;
}

// The journal's folder, opened once for a look or a walk.
class TFolder {
public:
    explicit TFolder(const QByteArray& path)
    {
        do
            m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (m_fd < 0 && errno == EINTR);
        // errno is kept at once, since a later call may overwrite it; callers can ask for the
        // error long after the open.
        m_error = m_fd < 0 ? errno : 0;
    }
    ~TFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had gone to
    // another file.
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    int fd() const { return m_fd; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// What the Change saw once it wrote the file, where it kept it.
TSeenTimes seenOf(const TJournalEntry& entry)
{
    // Only a Done entry supplies these values; for other states the empty ones switch off the
    // birth and change time tests in compareWithWritten.
    return entry.state == TJournalState::Done ? entry.seen : TSeenTimes {};
}

// Still the file and the time the Change left: 0, causeReplaced or
// causeChangedSince. The times are looked at only for the same file.
int compareWithWritten(const TFileStatus& now, quint64 device, quint64 inode, quint8 type,
    const struct timespec& written, const TSeenTimes& seen)
{
    // Identity comes before the times, so another file under the same name is reported as replaced
    // even if its time happens to match.
    if (now.device != device || now.inode != inode || (type != 0 && now.type != type))
        return causeReplaced;
    if (seen.birth != 0 && now.birthTime != 0 && now.birthTime != seen.birth)
        return causeReplaced; // made anew under a reused inode
    if (!SameTime(now.modificationTime, written))
        return causeChangedSince;
    // Catches a file that was altered and then given the written time again: its modification time
    // matches, but its change time has moved on.
    if (seen.change != 0 && now.changeTime != seen.change)
        return causeChangedSince;
    return 0;
}
} // namespace

TUndoDecision DecideUndo(const TJournalEntry& entry, const TCurrentFile& now)
{
    if (entry.state == TJournalState::PutBack)
        return TUndoDecision::AlreadyBack;
    // Held back rather than returned, because these results count only if the entry was written;
    // PutBack and AlreadyBack return directly, whatever the entry's state.
    TUndoDecision found;
    if (isGoneError(now.error))
        found = TUndoDecision::Gone;
    else if (now.error != 0)
        found = TUndoDecision::CannotLook;
    else if (now.device == entry.device && now.inode == entry.inode
        && SameTime(now.modificationTime, entry.formerTime))
        return TUndoDecision::AlreadyBack;
    else {
        switch (compareWithWritten(
            now, entry.device, entry.inode, entry.type, entry.writtenTime, seenOf(entry))) {
        case 0:
            return TUndoDecision::PutBack;
        case causeReplaced:
            found = TUndoDecision::Replaced;
            break;
        default:
            found = TUndoDecision::ChangedSince;
            break;
        }
    }
    // For example, a Pending entry whose file is missing gives NotTouched, while a Done entry
    // gives Gone.
    return wasWritten(entry.state) ? found : TUndoDecision::NotTouched;
}

int UndoDecisionCause(TUndoDecision decision, const TCurrentFile& now)
{
    switch (decision) {
    case TUndoDecision::ChangedSince:
        return causeChangedSince;
    case TUndoDecision::Replaced:
        return causeReplaced;
    case TUndoDecision::Gone:
        return ENOENT;
    case TUndoDecision::CannotLook:
        return now.error;
    default:
        return 0;
    }
}

TUndoPlan PlanUndo(TJournal& journal, const TProgressFunction& progress)
{
    TUndoPlan plan;
    const TFolder folder(journal.folder);
    const int total = int(journal.entries.size());
    for (int i = 0; i < total; ++i) {
        TJournalEntry& entry = journal.entries[i];
        // Cleared before the skip below, so a decision left from an earlier plan cannot make
        // RunUndo act on an entry already put back.
        entry.undo = TUndoDecision::NotTouched;
        if (entry.state == TJournalState::PutBack)
            continue;
        if (progress && !progress(TWalkStage::Preparing, i, total, i)) {
            for (int k = 0; k < i; ++k)
                journal.entries[k].undo = TUndoDecision::NotTouched;
            return TUndoPlan { 0, 0, {}, true };
        }
        // If the folder could not be opened, its error stands in for each file's own: ENOENT makes
        // written entries Gone, EACCES makes them CannotLook.
        const TCurrentFile now = folder.fd() >= 0 ? StatusAt(folder.fd(), journal.NameOf(i))
                                                  : TCurrentFile::Failed(folder.error());
        const TUndoDecision decision = DecideUndo(entry, now);
        entry.undo = decision;
        if (decision == TUndoDecision::NotTouched)
            continue;
        ++plan.actions;
        if (decision == TUndoDecision::PutBack)
            ++plan.putBack;
        else if (decision == TUndoDecision::CannotLook)
            plan.unreadable.append({ i, UndoDecisionCause(decision, now) });
    }
    return plan;
}

int CheckOpenedFile(const TExactTimeRequest& request, const TFileStatus& opened)
{
    // Tested first, since compareWithWritten would refuse it: with 200 written and 100 to restore,
    // a file already at 100 would count as changed since.
    if (opened.device == request.device && opened.inode == request.inode
        && SameTime(opened.modificationTime, request.time))
        return 0;
    return compareWithWritten(
        opened, request.device, request.inode, request.type, request.expectedTime, request.seen);
}

int WriteExactTimeChecked(const TExactTimeRequest& request)
{
    int cause = 0;
    const TOpenFile file = OpenFileForTimeAt(request.folderFd, request.name, cause);
    if (file.handle <= 0)
        return ReportedCause(cause, request.folderFd, request.name);
    // Judges the status that came with the open file, not a new look by name, so the file checked
    // is the file written.
    cause = CheckOpenedFile(request, file.status);
    if (cause == 0)
        cause = SetModificationTime(file, request.time);
    // Reached after a refused check or a failed write as well, so the handle is closed on each
    // path once the open has succeeded.
    CloseFileHandle(file.handle);
    return cause;
}

TUndoReport RunUndo(TJournal& journal, const TUndoPlan& plan, const TExactTimeWriter& write,
    const TWalkCallbacks& callbacks, TJournalWriter* recorder)
{
    TUndoReport report;
    // Opened at the first PutBack entry and shared by the later ones; a walk without such entries
    // never opens it.
    std::optional<TFolder> folder;
    const auto markBack = [&](int index) {
        journal.entries[index].state = TJournalState::PutBack;
        if (recorder == nullptr)
            return;
        const int error = recorder->SetState(index, TJournalState::PutBack);
        // Only the first error is kept, and the walk goes on; the entry in memory is PutBack even
        // when recording it failed.
        if (report.journalError == 0)
            report.journalError = error;
    };
    const int total = plan.actions;
    const int count = int(journal.entries.size());
    qsizetype unreadable = 0; // the next of the plan's unreadable files
    int done = 0;
    for (int i = 0; i < count; ++i) {
        const TJournalEntry& entry = journal.entries[i];
        const TUndoDecision decision = entry.undo;
        if (decision == TUndoDecision::NotTouched)
            continue;
        if (callbacks.progress && !callbacks.progress(TWalkStage::Walking, done, total, i)) {
            report.cancelled = true;
            break;
        }
        ++done;
        int cause = 0;
        // Inside this switch, continue ends the work on this file, while break leads to the
        // failure handling below.
        switch (decision) {
        case TUndoDecision::NotTouched:
            continue;
        case TUndoDecision::AlreadyBack:
            markBack(i);
            continue;
        case TUndoDecision::ChangedSince:
        case TUndoDecision::Replaced:
        case TUndoDecision::Gone:
            report.leftAlone.append({ i, UndoDecisionCause(decision, TCurrentFile {}) });
            continue;
        case TUndoDecision::CannotLook:
            // Both lists run in journal order, so one forward pass is enough: with unreadable
            // files 2 and 7, reaching entry 7 steps past 2 and stops.
            while (unreadable < plan.unreadable.size() && plan.unreadable.at(unreadable).index < i)
                ++unreadable;
            cause = unreadable < plan.unreadable.size() && plan.unreadable.at(unreadable).index == i
                ? plan.unreadable.at(unreadable).cause
                : EIO;
            break;
        case TUndoDecision::PutBack:
            if (!folder)
                folder.emplace(journal.folder);
            cause = folder->error();
            if (cause == 0) {
                cause = write(TExactTimeRequest { folder->fd(), journal.NameOf(i), entry.device,
                    entry.inode, entry.writtenTime, entry.formerTime, entry.type, seenOf(entry) });
            }
            if (cause == 0) {
                markBack(i);
                ++report.putBack;
                continue;
            }
            // The writer may find the file changed or gone after the plan was made; that is a file
            // left alone, not a failure, so no question is asked.
            if (cause == causeChangedSince || cause == causeReplaced || isGoneError(cause)) {
                report.leftAlone.append({ i, isGoneError(cause) ? ENOENT : cause });
                continue;
            }
            break;
        }
        report.failed.append({ i, cause });
        const TFailureAnswer answer
            = callbacks.askGoOn ? callbacks.askGoOn(i, cause) : TFailureAnswer::GoOn;
        // Only a write can be repeated; for a file that could not be looked at, Retry goes on and
        // its failure stays listed.
        if (answer == TFailureAnswer::Retry && decision == TUndoDecision::PutBack) {
            report.failed.removeLast();
            // Takes back the count and the index: at entry 5 with done raised from 3 to 4, done
            // returns to 3 and the loop's own step leads to entry 5 again.
            --done;
            --i; // the same file again
            continue;
        }
        if (answer == TFailureAnswer::Abort) {
            report.aborted = true;
            break;
        }
    }
    // Runs after a cancel or an abort too, because files put back before the stop have already
    // been marked.
    if (recorder != nullptr) {
        const int error = recorder->Sync();
        if (report.journalError == 0)
            report.journalError = error;
    }
    return report;
}
