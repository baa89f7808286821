// SPDX-License-Identifier: GPL-3.0-or-later
// Undo Last Change: ask, put back each file's former time where it still is
// the file the Change wrote, report what was left alone and what failed, and
// remove the journal once nothing of it is left to undo.
#include "mainwindow/mainwindow.h"

#include <cerrno>
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QFile>

#include "filetime/failurereason.h"
#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "filetime/localtime.h"
#include "filetime/undo.h"
#include "mainwindow/filewrites.h"
#include "mainwindow/walkprogress.h"
#include "platform/core/exceptions.h"
#include "platform/core/volumework.h"
#include "platform/widgets/dialogs.h"

namespace {
// The most lines one report box lists.
constexpr int ReportLines = 20;

QString instantText(const struct timespec& instant)
{
    const std::optional<TDateTime> local = LocalDateTimeOf(instant.tv_sec, 0);
    return local ? DateToText(*local) + QLatin1Char(' ') + TimeToText(*local) : QString();
}

QString fileWords(int count)
{
    return count == 1 ? QCoreApplication::translate("TMainWindow", "1 file")
                      : QCoreApplication::translate("TMainWindow", "%1 files").arg(count);
}

} // namespace

QString FailedFileText(const QString& text, const QString& itemText, int cause)
{
    return text.arg(itemText) + QLatin1Char('\r') + FailureReasonText(cause);
}

void TMainWindow::UpdateUndoItems()
{
    // A journal folder that is not used says why in the items' tips (the
    // menus show them on disabled items too).
    const TJournalPresence found = FindJournal(JournalFolder());
    const bool undoable = found.present;
    const QString why = found.refusal != 0
        ? tr("Undo is not available: %1").arg(JournalReasonText(found.refusal))
        : QString();
    for (QAction* item : { MnuFileUndo, PopFilesUndo }) {
        item->setEnabled(undoable);
        item->setToolTip(why);
        item->setStatusTip(why);
    }
}

void TMainWindow::MnuFileUndoClick()
{
    const QByteArray journalFolder = JournalFolder();
    // Shared with the reading, the look and the walk, which run on threads of
    // their own under the volume's time limit: one left behind keeps what it
    // uses.
    const auto recorder = std::make_shared<TJournalWriter>();
    const auto journal = std::make_shared<TJournal>();
    auto plan = std::make_shared<TUndoPlan>();
    // The reading of the journal, the look at every file and the walk each
    // show their progress once they last; the dialog is started anew for the
    // walk, and never stands over the question.
    TWalkProgress progress(tr("Undo Last Change"), 0, this);
    const QString reading = tr("Reading the record of the last change");
    const QString looking = tr("Looking at the files of the last change");
    const QString failedText = tr("Unable to put back date/time for\rfile %1");
    const auto nameOf = [&](int index) {
        return index >= 0 ? QFile::decodeName(journal->NameOf(index)) : QString();
    };
    const std::function<TFailureAnswer(int, int)> askGoOn = [&](int index, int cause) {
        return GoOnAfterError(FailedFileText(failedText, nameOf(index), cause))
            ? TFailureAnswer::GoOn
            : TFailureAnswer::Abort;
    };
    // A work left behind on a volume that stopped answering: the file it
    // waits on is named. Its journal stays with its thread, locked, until
    // the call returns; a later Undo does the rest.
    const auto abandoned = [&](const TWalkState& walk) {
        const int index = walk.index.load();
        if (index < 0)
            throw;
        ShowError(FailedFileText(failedText, nameOf(index), ETIMEDOUT));
        UpdateUndoItems();
    };
    int count = 0;
    for (;;) {
        const auto look = std::make_shared<TWalkState>();
        look->windowStep = [&](TWalkStage stage, int done, int total, int index) {
            progress.SetStage(stage == TWalkStage::Reading ? reading : looking);
            progress.SetTotal(total);
            return progress.Step(done, [&] { return nameOf(index); });
        };
        const auto openError = std::make_shared<int>(0);
        const auto looked = std::make_shared<TUndoPlan>();
        try {
            RunOnVolumeAside(
                [look, journal, recorder, journalFolder, openError, looked](TVolumeWork& volume) {
                    // The journal is on the user's own disk, not on the files'
                    // volume: its reading is no silence of that volume.
                    volume.SetAway(true);
                    *openError
                        = recorder->OpenLast(journalFolder, *journal, [&](int done, int total) {
                              return look->Step(volume, TWalkStage::Reading, done, total, -1);
                          });
                    volume.SetAway(false);
                    if (*openError != 0)
                        return;
                    *looked
                        = PlanUndo(*journal, [&](TWalkStage stage, int done, int total, int index) {
                              return look->Step(volume, stage, done, total, index);
                          });
                },
                {});
        } catch (const EInOutError&) {
            abandoned(*look);
            return;
        }
        // Neither over the question nor over a box saying why there is none.
        progress.Restart(QString(), looked->actions);
        if (*openError == ECANCELED)
            return; // nothing read, nothing changed
        if (*openError != 0) {
            if (*openError != ENOENT) {
                // A journal that does not decode can never be undone; one that
                // cannot be read now may be later, and is kept.
                const bool broken = *openError == EBADMSG;
                QString text = tr("The record of the last change cannot be read.\r")
                    + (broken ? tr("It is removed.") : JournalReasonText(*openError));
                if (recorder->SetAside())
                    text += QLatin1Char('\r')
                        + tr("It is set aside as %1.refused.")
                              .arg(QFile::decodeName(recorder->FileName()));
                ShowError(text);
                if (broken)
                    RemoveJournal(journalFolder, recorder->FileName());
            }
            UpdateUndoItems();
            return;
        }
        plan = looked;
        if (plan->cancelled)
            return;
        count = plan->putBack;
        if (count == 0)
            break; // nothing to ask about: what is back is recorded, the rest named
        const QString written = journal->entries.isEmpty()
            ? QString()
            : instantText(journal->entries.first().writtenTime);
        const QString question = tr("Undo the last change for %1 of\r%2\rmade at %3 (to: %4)?")
                                     .arg(fileWords(count), QFile::decodeName(journal->folder),
                                         instantText(journal->changeTime), written);
        if (!Confirm(question))
            return;
        // Another program's Change may have replaced the journal while the
        // question was up: then it is that one that is asked about.
        if (recorder->IsStillLast())
            break;
    }
    progress.Restart(QString(), plan->actions);
    const auto walk = std::make_shared<TWalkState>();
    walk->windowStep = [&](TWalkStage, int done, int, int index) {
        return progress.Step(done, [&] { return nameOf(index); });
    };
    const auto report = std::make_shared<TUndoReport>();
    try {
        RunOnVolumeAside(
            [walk, journal, plan, recorder, report, &askGoOn](TVolumeWork& volume) {
                TWalkCallbacks callbacks;
                callbacks.progress = [&](TWalkStage stage, int done, int total, int index) {
                    return walk->Step(volume, stage, done, total, index);
                };
                callbacks.journalWork = [&](bool away) { volume.SetAway(away); };
                // A window that gave up no longer answers: nothing more is put back.
                callbacks.askGoOn = [&](int index, int cause) {
                    TFailureAnswer answer = TFailureAnswer::Abort;
                    volume.OnCallerThread([&] { answer = askGoOn(index, cause); });
                    return answer;
                };
                *report = RunUndo(*journal, *plan, WriteExactTimeChecked, callbacks, recorder.get());
                volume.SetAway(true);
                // Ended here, so that the journal is unlocked before the window
                // removes it.
                const int finishError = recorder->Finish();
                if (report->journalError == 0)
                    report->journalError = finishError;
            },
            {});
    } catch (const EInOutError&) {
        abandoned(*walk);
        return;
    }

    if (count == 0 || !report->leftAlone.isEmpty()) {
        QStringList lines;
        if (count == 0)
            lines.append(tr("Nothing of the last change is left to undo."));
        if (!report->leftAlone.isEmpty())
            lines.append(tr("Left alone, as it is no longer what the change wrote:"));
        for (int i = 0; i < report->leftAlone.size() && i < ReportLines; ++i) {
            const TUndoOutcome& outcome = report->leftAlone.at(i);
            lines.append(
                tr("file %1: %2").arg(nameOf(outcome.index), FailureReasonText(outcome.cause)));
        }
        if (report->leftAlone.size() > ReportLines)
            lines.append(tr("and %1 more").arg(report->leftAlone.size() - ReportLines));
        ShowInformation(lines.join(QLatin1Char('\r')));
    }
    if (report->finished()) {
        RemoveJournal(journalFolder, recorder->FileName());
    } else if (report->journalError != 0) {
        ShowError(tr("The record of the last change could not be updated.\r")
            + FailureReasonText(report->journalError));
    }
    *journal = TJournal();
    *plan = TUndoPlan();
    ReleaseFreedMemory();
    UpdateUndoItems();
    // In No Change the pickers show the focused file's time, now put back.
    ShowTargetDateTime();
}
