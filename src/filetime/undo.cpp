// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/undo.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "filetime/failurereason.h"
#include "platform/core/filenames.h"

namespace {
bool wasWritten(TJournalState state)
{
    return state == TJournalState::Started || state == TJournalState::Done;
}

bool isGoneError(int error)
{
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
        m_error = m_fd < 0 ? errno : 0;
    }
    ~TFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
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
    return entry.state == TJournalState::Done ? entry.seen : TSeenTimes {};
}

// Still the file and the time the Change left: 0, causeReplaced or
// causeChangedSince. The times are looked at only for the same file.
int compareWithWritten(const TFileStatus& now, quint64 device, quint64 inode, quint8 type,
    const struct timespec& written, const TSeenTimes& seen)
{
    if (now.device != device || now.inode != inode || (type != 0 && now.type != type))
        return causeReplaced;
    if (seen.birth != 0 && now.birthTime != 0 && now.birthTime != seen.birth)
        return causeReplaced; // made anew under a reused inode
    if (!SameTime(now.modificationTime, written))
        return causeChangedSince;
    if (seen.change != 0 && now.changeTime != seen.change)
        return causeChangedSince;
    return 0;
}
} // namespace

TUndoDecision DecideUndo(const TJournalEntry& entry, const TCurrentFile& now)
{
    if (entry.state == TJournalState::PutBack)
        return TUndoDecision::AlreadyBack;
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

QList<TUndoAction> PlanUndo(
    const TJournal& journal, const TProgressFunction& progress, bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
    QList<TUndoAction> plan;
    const TFolder folder(journal.folder);
    const int total = int(journal.entries.size());
    // Sized once: growing a list of a million actions by doubling would
    // hold the old and the new at once.
    plan.reserve(total);
    for (int i = 0; i < total; ++i) {
        const TJournalEntry& entry = journal.entries[i];
        if (entry.state == TJournalState::PutBack)
            continue;
        if (progress && !progress(TWalkStage::Preparing, i, total, i)) {
            if (cancelled != nullptr)
                *cancelled = true;
            return {};
        }
        const TCurrentFile now = folder.fd() >= 0 ? StatusAt(folder.fd(), entry.name)
                                                  : TCurrentFile::Failed(folder.error());
        const TUndoDecision decision = DecideUndo(entry, now);
        if (decision != TUndoDecision::NotTouched)
            plan.append(TUndoAction { i, decision, UndoDecisionCause(decision, now) });
    }
    return plan;
}

int CountPutBack(const QList<TUndoAction>& plan)
{
    int count = 0;
    for (const TUndoAction& action : plan)
        count += action.decision == TUndoDecision::PutBack ? 1 : 0;
    return count;
}

int CheckOpenedFile(const TExactTimeRequest& request, const TFileStatus& opened)
{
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
    cause = CheckOpenedFile(request, file.status);
    if (cause == 0)
        cause = SetModificationTime(file, request.time);
    CloseFileHandle(file.handle);
    return cause;
}

TUndoReport RunUndo(TJournal& journal, const QList<TUndoAction>& plan,
    const TExactTimeWriter& write, const TWalkCallbacks& callbacks, TJournalWriter* recorder)
{
    TUndoReport report;
    std::optional<TFolder> folder;
    const auto markBack = [&](int index) {
        journal.entries[index].state = TJournalState::PutBack;
        if (recorder == nullptr)
            return;
        const int error = recorder->SetState(index, TJournalState::PutBack);
        if (report.journalError == 0)
            report.journalError = error;
    };
    const int total = int(plan.size());
    for (int k = 0; k < total; ++k) {
        const TUndoAction& action = plan.at(k);
        const TJournalEntry& entry = journal.entries[action.index];
        if (callbacks.progress
            && !callbacks.progress(TWalkStage::Walking, k, total, action.index)) {
            report.cancelled = true;
            break;
        }
        int cause = action.cause;
        switch (action.decision) {
        case TUndoDecision::NotTouched:
            continue;
        case TUndoDecision::AlreadyBack:
            markBack(action.index);
            continue;
        case TUndoDecision::ChangedSince:
        case TUndoDecision::Replaced:
        case TUndoDecision::Gone:
            report.leftAlone.append({ action.index, cause });
            continue;
        case TUndoDecision::CannotLook:
            break;
        case TUndoDecision::PutBack:
            if (!folder)
                folder.emplace(journal.folder);
            cause = folder->error();
            if (cause == 0) {
                cause = write(TExactTimeRequest { folder->fd(), entry.name, entry.device,
                    entry.inode, entry.writtenTime, entry.formerTime, entry.type, seenOf(entry) });
            }
            if (cause == 0) {
                markBack(action.index);
                ++report.putBack;
                continue;
            }
            if (cause == causeChangedSince || cause == causeReplaced || isGoneError(cause)) {
                report.leftAlone.append({ action.index, isGoneError(cause) ? ENOENT : cause });
                continue;
            }
            break;
        }
        report.failed.append({ action.index, cause });
        const TFailureAnswer answer
            = callbacks.askGoOn ? callbacks.askGoOn(action.index, cause) : TFailureAnswer::GoOn;
        if (answer == TFailureAnswer::Retry && action.decision == TUndoDecision::PutBack) {
            report.failed.removeLast();
            --k; // the same file again
            continue;
        }
        if (answer == TFailureAnswer::Abort) {
            report.aborted = true;
            break;
        }
    }
    if (recorder != nullptr) {
        const int error = recorder->Sync();
        if (report.journalError == 0)
            report.journalError = error;
    }
    return report;
}
