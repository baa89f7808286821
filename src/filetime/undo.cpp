// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/undo.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "filetime/failurereason.h"
#include "platform/core/filenames.h"

namespace {
bool wasTouched(TJournalState state)
{
    return state == TJournalState::Started || state == TJournalState::Done
        || state == TJournalState::Failed;
}

bool isGoneError(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// One folder open at a time: a Change's entries share their folder.
class TFolderHandle {
public:
    ~TFolderHandle() { close(); }
    int open(const QByteArray& folder)
    {
        if (m_fd >= 0 && folder == m_folder)
            return 0;
        close();
        m_folder = folder;
        do
            m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (m_fd < 0 && errno == EINTR);
        m_error = m_fd < 0 ? errno : 0;
        return m_error;
    }
    int fd() const { return m_fd; }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QByteArray m_folder;
    int m_fd = -1;
    int m_error = 0;
};
} // namespace

TCurrentFile TCurrentFile::FromStat(const struct stat& info)
{
    TCurrentFile file;
    file.device = quint64(info.st_dev);
    file.inode = quint64(info.st_ino);
    file.modificationTime = info.st_mtim;
    return file;
}

TCurrentFile TCurrentFile::Failed(int error)
{
    TCurrentFile file;
    file.error = error;
    return file;
}

TUndoDecision DecideUndo(const TJournalEntry& entry, const TCurrentFile& now)
{
    if (entry.state == TJournalState::PutBack)
        return TUndoDecision::AlreadyBack;
    const bool touched = wasTouched(entry.state);
    TUndoDecision found;
    if (isGoneError(now.error))
        found = TUndoDecision::Gone;
    else if (now.error != 0)
        found = TUndoDecision::CannotLook;
    else if (now.device != entry.device || now.inode != entry.inode)
        found = TUndoDecision::Replaced;
    else if (SameTime(now.modificationTime, entry.formerTime))
        return TUndoDecision::AlreadyBack;
    else if (SameTime(now.modificationTime, entry.writtenTime))
        return TUndoDecision::PutBack;
    else
        found = TUndoDecision::ChangedSince;
    return touched ? found : TUndoDecision::NotTouched;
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

TCurrentFile LookAtEntry(const TJournalEntry& entry)
{
    struct stat info;
    const QByteArray path = JoinPath(entry.folder, entry.name);
    if (::stat(path.constData(), &info) != 0)
        return TCurrentFile::Failed(errno);
    return TCurrentFile::FromStat(info);
}

QList<TUndoAction> PlanUndo(const TJournal& journal, const TLookFunction& look)
{
    QList<TUndoAction> plan;
    for (int i = 0; i < journal.entries.size(); ++i) {
        const TJournalEntry& entry = journal.entries[i];
        if (entry.state == TJournalState::PutBack)
            continue;
        const TCurrentFile now = look(entry);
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

int CheckOpenedFile(const TExactTimeRequest& request, const struct stat& opened)
{
    if (quint64(opened.st_dev) != request.device || quint64(opened.st_ino) != request.inode)
        return causeReplaced;
    if (!SameTime(opened.st_mtim, request.expectedTime) && !SameTime(opened.st_mtim, request.time))
        return causeChangedSince;
    return 0;
}

TUndoReport RunUndo(TJournal& journal, const QList<TUndoAction>& plan,
    const TExactTimeWriter& write, const TUndoFailureQuestion& askGoOn, TJournalWriter* recorder)
{
    TUndoReport report;
    TFolderHandle folder;
    const auto markBack = [&](int index) {
        journal.entries[index].state = TJournalState::PutBack;
        if (recorder == nullptr)
            return;
        const int error = recorder->SetState(index, TJournalState::PutBack);
        if (report.journalError == 0)
            report.journalError = error;
    };
    for (const TUndoAction& action : plan) {
        const TJournalEntry& entry = journal.entries[action.index];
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
            cause = folder.open(entry.folder);
            if (cause == 0) {
                cause = write(TExactTimeRequest { folder.fd(), entry.name, entry.device,
                    entry.inode, entry.writtenTime, entry.formerTime });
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
        if (!askGoOn(entry, cause)) {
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
