// SPDX-License-Identifier: GPL-3.0-or-later
// The Change command: confirm (the question, changequestion.cpp), pack the
// target once, journal the walk for Undo, set the target on every considered
// file in list order, report each failure with its reason,
// back to No Change.
#include "mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "filetime/change.h"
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
#include "platform/core/ioerror.h"
#include "platform/core/volumework.h"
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
    if (Confirm(changeQuestion(selectedCount), changeDetails(selectedCount))) {
        changeConsideredFiles(selectedCount);
        ReleaseFreedMemory();
    }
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
    // Without a selection every listed name, shared with the list rather
    // than copied one by one.
    const int count = FileListBox->Count();
    QList<int> considered;
    QList<QByteArray> names;
    considered.reserve(selectedCount == 0 ? count : selectedCount);
    for (int i = 0; i < count; ++i) {
        if (selectedCount == 0 || FileListBox->Selected(i)) {
            considered.append(i);
            if (selectedCount > 0)
                names.append(FileListBox->Item(i));
        }
    }
    TChangePlan plan = SameInstantPlan(FileListBox->Directory(), folder.Descriptor(),
        selectedCount == 0 ? FileListBox->Names() : names, time);
    names.clear();

    runChangePlan(std::move(plan), considered, tr("Change Date/Time"), cursor);
}

TChangeReport TMainWindow::runChangePlan(
    TChangePlan plan, const QList<int>& considered, const QString& title, TWaitCursor& cursor)
{
    TWalkProgress progress(title, int(considered.size()), this);
    // The journal's look at every file comes first, under a line of its own.
    const QString preparing = tr("Recording the change for Undo");
    progress.SetStage(preparing);
    const QByteArray journalFolder = JournalFolder();
    const auto nameOf = [&](int index) {
        return index >= 0 ? FileListBox->ItemText(considered.at(index)) : QString();
    };
    const auto goOnWithoutJournal = [&](int error) {
        cursor.Hide();
        const QString where = journalFolder.isEmpty()
            ? QString()
            : QFile::decodeName(journalFolder) + QLatin1Char('\r');
        const bool goOn = Confirm(tr("This change could not be undone: its record cannot be kept "
                                     "in\r%1%2\rUndo Last Change will not be available for it.\r"
                                     "Change anyway?")
                                      .arg(where, JournalReasonText(error)));
        cursor.Show();
        return goOn;
    };
    const QString failedText = tr("Unable to change date/time for\rfile %1");
    const auto askGoOn = [&](int index, int cause) {
        cursor.Hide();
        const bool goOn = GoOnAfterError(FailedFileText(failedText, nameOf(index), cause));
        cursor.Show();
        return goOn ? TFailureAnswer::GoOn : TFailureAnswer::Abort;
    };

    // The walk runs on a thread of its own under the volume's time limit
    // (volumework.h), owning the plan and a copy of the folder's descriptor;
    // its questions come here, and its progress is read here.
    const auto walk = std::make_shared<TWalkState>();
    // The journal's writing counts its entries, under a line of its own.
    const QString recording = tr("Saving the record for Undo");
    TWalkStage shownStage = TWalkStage::Preparing;
    walk->windowStep = [&](TWalkStage stage, int done, int total, int index) {
        if (stage != shownStage) {
            shownStage = stage;
            progress.SetStage(stage == TWalkStage::Recording ? recording : QString());
            progress.SetTotal(stage == TWalkStage::Recording ? total : int(considered.size()));
        }
        return progress.Step(done, [&] { return nameOf(index); });
    };
    const int folderFd = plan.folderFd;
    auto owned = std::make_shared<TChangePlan>(std::move(plan));
    owned->folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (owned->folderFd < 0)
        RaiseInOutError(errno);
    const auto report = std::make_shared<TChangeReport>();
    const std::function<bool(int)> windowJournalQuestion = goOnWithoutJournal;
    const std::function<TFailureAnswer(int, int)> windowFailureQuestion = askGoOn;
    const auto work = [walk, owned, report, journalFolder, &windowJournalQuestion,
                          &windowFailureQuestion](TVolumeWork& volume) {
        const TFolderDescriptorGuard folderGuard { owned->folderFd };
        TChangeCallbacks callbacks;
        callbacks.progress = [&](TWalkStage stage, int done, int total, int index) {
            return walk->Step(volume, stage, done, total, index);
        };
        callbacks.journalWork = [&](bool journal) { volume.SetAway(journal); };
        // A window that gave up no longer answers: nothing more is written.
        callbacks.goOnWithoutJournal = [&](int error) {
            bool goOn = false;
            volume.OnCallerThread([&] { goOn = windowJournalQuestion(error); });
            return goOn;
        };
        callbacks.askGoOn = [&](int index, int cause) {
            TFailureAnswer answer = TFailureAnswer::Abort;
            volume.OnCallerThread([&] { answer = windowFailureQuestion(index, cause); });
            return answer;
        };
        *report = RunChange(*owned, journalFolder, callbacks);
    };
    try {
        RunOnVolumeAside(work);
    } catch (const EInOutError&) {
        // Left behind on a volume that stopped answering: the file it waits
        // on is named, and the walk's journal stays locked by its thread
        // until the call returns (or the program ends, and the next start
        // recovers it as that of a killed Change).
        const int index = walk->index.load();
        if (index < 0)
            throw;
        cursor.Hide();
        ShowError(FailedFileText(failedText, nameOf(index), ETIMEDOUT));
        cursor.Show();
        TChangeReport abandoned;
        abandoned.aborted = true;
        abandoned.failed.append({ index, ETIMEDOUT });
        return abandoned;
    }
    return std::move(*report);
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
