// SPDX-License-Identifier: GPL-3.0-or-later
// The Change command: confirm (the question, changequestion.cpp), pack the
// target once, journal the walk for Undo, set the target on every considered
// file in list order, report each failure with its reason,
// back to No Change.
#include "mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

#include "filetime/clock.h"
#include "filetime/failurereason.h"
#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "filetime/localtime.h"
#include "mainwindow/logic/changewords.h"
#include "mainwindow/filewrites.h"
#include "mainwindow/walkprogress.h"
#include "platform/core/exceptions.h"
#include "platform/core/folderlisting.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/cursor.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

void TMainWindow::MnuFileChangeClick()
{
    if (FileListBox->Count() == 0 || SetMode() == smNoChange)
        return;

    const int selectedCount = FileListBox->SelCount();
    if (Confirm(changeQuestion(selectedCount), changeDetails(selectedCount)))
        changeConsideredFiles(selectedCount);
    GrpSetTo->SetItemIndex(smNoChange);
    UpdateUndoItems();
}

void TMainWindow::changeConsideredFiles(int selectedCount)
{
    // Only the values at the moment of confirming are written; the instant
    // is fixed before the walk.
    const std::optional<struct timespec> time = writtenInstant();
    // Taken back before every message box.
    TWaitCursor cursor;
    // One folder for the whole walk, checked to be the one listed; the names
    // are opened relative to it.
    const TOpenFolder folder(FileListBox->Directory(), FileListBox->FolderIdentity());
    const int count = FileListBox->Count();
    QList<int> considered;
    for (int i = 0; i < count; ++i) {
        if (selectedCount == 0 || FileListBox->Selected(i))
            considered.append(i);
    }

    // The journal is on disk before the first file is touched; a target
    // that cannot be written changes no file and needs none.
    TJournalWriter journal;
    bool journaled = false;
    if (time) {
        const int error
            = journal.Begin(JournalFolder(), journalOf(folder.Descriptor(), considered, *time));
        journaled = error == 0;
        if (!journaled) {
            cursor.Hide();
            if (!Confirm(tr("This change could not be undone:\r%1\rChange anyway?")
                             .arg(FailureReasonText(error))))
                return;
            cursor.Show();
        }
    }
    const auto mark = [&](int entry, TJournalState state) {
        if (journaled)
            journal.SetState(entry, state);
    };

    TWalkProgress progress(tr("Change Date/Time"), int(considered.size()), this);
    for (int k = 0; k < considered.size(); ++k) {
        const int i = considered.at(k);
        if (!progress.Step(k, [&] { return FileListBox->ItemText(i); }))
            break;
        int cause = 0;
        mark(k, TJournalState::Started);
        if (ChangeFileDate(folder.Descriptor(), FileListBox->Item(i), time, cause)) {
            mark(k, TJournalState::Done);
            continue;
        }
        mark(k, TJournalState::Failed);
        cursor.Hide();
        if (!GoOnAfterError(FailedFileText(tr("Unable to change date/time for\rfile %1"),
                FileListBox->ItemText(i),
                ReportedCause(cause, folder.Descriptor(), FileListBox->Item(i)))))
            break;
        cursor.Show();
    }
}

TJournal TMainWindow::journalOf(
    int folder, const QList<int>& considered, const struct timespec& time) const
{
    TJournal journal;
    journal.changeTime = CurrentInstant().value_or(time);
    journal.entries.reserve(considered.size());
    const QByteArray path = FileListBox->Directory();
    for (const int i : considered) {
        TJournalEntry entry;
        entry.folder = path;
        entry.name = FileListBox->Item(i);
        // A file that cannot be looked at now fails the walk too; its entry
        // matches no file, so Undo leaves whatever is there alone.
        struct stat info { };
        if (::fstatat(folder, entry.name.constData(), &info, 0) == 0) {
            entry.device = quint64(info.st_dev);
            entry.inode = quint64(info.st_ino);
            entry.formerTime = info.st_mtim;
        }
        entry.writtenTime = time;
        journal.entries.append(entry);
    }
    return journal;
}

bool TMainWindow::ChangeFileDate(
    int folder, const QByteArray& fileName, const std::optional<struct timespec>& time, int& cause)
{
    if (!time) {
        cause = causeDateNotWritable;
        return false;
    }
    const TOpenFile file = OpenFileForTimeAt(folder, fileName, cause);
    if (file.handle <= 0)
        return false;
    cause = SetModificationTime(file, *time);
    CloseFileHandle(file.handle);
    return cause == 0;
}

std::optional<struct timespec> TMainWindow::knownInstant(TFileDate shownDate) const
{
    // Neither picker changed since the instant was shown; a file date out of
    // range is never written, whatever its instant.
    if (!TargetInstant || shownDate == 0
        || DatePicker->Revision() + TimePicker->Revision() != TargetInstantRevision)
        return std::nullopt;
    return TwoSecondInstant(*TargetInstant);
}
