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
    const int count = FileListBox->Count();
    QList<int> considered;
    QList<QByteArray> names;
    for (int i = 0; i < count; ++i) {
        if (selectedCount == 0 || FileListBox->Selected(i)) {
            considered.append(i);
            names.append(FileListBox->Item(i));
        }
    }
    const TChangePlan plan
        = SameInstantPlan(FileListBox->Directory(), folder.Descriptor(), names, time);
    names.clear();

    runChangePlan(plan, considered, tr("Change Date/Time"), cursor);
}

TChangeReport TMainWindow::runChangePlan(const TChangePlan& plan, const QList<int>& considered,
    const QString& title, TWaitCursor& cursor)
{
    TWalkProgress progress(title, int(considered.size()), this);
    TChangeCallbacks callbacks;
    // The journal's look at every file comes first, under a line of its own.
    const QString preparing = tr("Recording the change for Undo");
    progress.SetStage(preparing);
    TWalkStage shownStage = TWalkStage::Preparing;
    callbacks.progress = [&](TWalkStage stage, int done, int, int index) {
        if (stage != shownStage) {
            shownStage = stage;
            progress.SetStage(QString());
        }
        return progress.Step(done, [&] { return FileListBox->ItemText(considered.at(index)); });
    };
    const QByteArray journalFolder = JournalFolder();
    callbacks.goOnWithoutJournal = [&](int error) {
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
    callbacks.askGoOn = [&](int index, int cause) {
        cursor.Hide();
        const bool goOn = GoOnAfterError(FailedFileText(
            tr("Unable to change date/time for\rfile %1"), FileListBox->ItemText(considered.at(index)),
            cause));
        cursor.Show();
        return goOn ? TFailureAnswer::GoOn : TFailureAnswer::Abort;
    };
    return RunChange(plan, journalFolder, callbacks);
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
