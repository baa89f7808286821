// SPDX-License-Identifier: GPL-3.0-or-later
// Undo Last Change: ask, put back each file's former time where it still is
// the file the Change wrote, report what was left alone and what failed, and
// remove the journal once nothing of it is left to undo.
#include "mainwindow/mainwindow.h"

#include <cerrno>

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

QString entryText(const TJournalEntry& entry)
{
    return QFile::decodeName(entry.name);
}
} // namespace

QString FailedFileText(const QString& text, const QString& itemText, int cause)
{
    return text.arg(itemText) + QLatin1Char('\r') + FailureReasonText(cause);
}

void TMainWindow::UpdateUndoItems()
{
    const bool undoable = JournalExists(JournalFolder());
    MnuFileUndo->setEnabled(undoable);
    PopFilesUndo->setEnabled(undoable);
}

void TMainWindow::MnuFileUndoClick()
{
    const QByteArray journalFolder = JournalFolder();
    TJournalWriter recorder;
    TJournal journal;
    QList<TUndoAction> plan;
    // The look at every file and the walk each show their progress once they
    // last; the dialog is started anew for each, and never stands over the
    // question.
    TWalkProgress progress(tr("Undo Last Change"), 0, this);
    TWalkCallbacks callbacks;
    const QString looking = tr("Looking at the files of the last change");
    callbacks.progress = [&](TWalkStage stage, int done, int, int index) {
        if (stage == TWalkStage::Preparing)
            progress.SetStage(looking);
        return progress.Step(done, [&] { return entryText(journal.entries.at(index)); });
    };
    callbacks.askGoOn = [&](int index, int cause) {
        return GoOnAfterError(FailedFileText(tr("Unable to put back date/time for\rfile %1"),
                   entryText(journal.entries.at(index)), cause))
            ? TFailureAnswer::GoOn
            : TFailureAnswer::Abort;
    };
    int count = 0;
    for (;;) {
        const int openError = recorder.OpenLast(journalFolder, journal);
        if (openError != 0) {
            if (openError != ENOENT) {
                // A journal that does not decode can never be undone; one that
                // cannot be read now may be later.
                const bool broken = openError == EBADMSG;
                ShowError(tr("The record of the last change cannot be read.\r")
                    + (broken ? tr("It is removed.") : FailureReasonText(openError)));
                if (broken)
                    RemoveJournal(journalFolder);
            }
            UpdateUndoItems();
            return;
        }
        // The reading of the journal counts toward the half second.
        progress.SetTotal(int(journal.entries.size()));
        bool cancelled = false;
        plan = PlanUndo(journal, callbacks.progress, &cancelled);
        progress.Restart(QString(), int(plan.size())); // not over the question
        if (cancelled)
            return;
        count = CountPutBack(plan);
        if (count == 0)
            break; // nothing to ask about: what is back is recorded, the rest named
        const QString written = journal.entries.isEmpty()
            ? QString()
            : instantText(journal.entries.first().writtenTime);
        const QString question = tr("Undo the last change for %1 of\r%2\rmade at %3 (to: %4)?")
                                     .arg(fileWords(count), QFile::decodeName(journal.folder),
                                         instantText(journal.changeTime), written);
        if (!Confirm(question))
            return;
        // Another program's Change may have replaced the journal while the
        // question was up: then it is that one that is asked about.
        if (recorder.IsStillLast())
            break;
    }
    progress.Restart(QString(), int(plan.size()));
    const TUndoReport report = RunUndo(journal, plan, WriteExactTimeChecked, callbacks, &recorder);
    const int finishError = recorder.Finish();

    if (count == 0 || !report.leftAlone.isEmpty()) {
        QStringList lines;
        if (count == 0)
            lines.append(tr("Nothing of the last change is left to undo."));
        if (!report.leftAlone.isEmpty())
            lines.append(tr("Left alone, as it is no longer what the change wrote:"));
        for (int i = 0; i < report.leftAlone.size() && i < ReportLines; ++i) {
            const TUndoOutcome& outcome = report.leftAlone.at(i);
            lines.append(tr("file %1: %2")
                             .arg(entryText(journal.entries.at(outcome.index)),
                                 FailureReasonText(outcome.cause)));
        }
        if (report.leftAlone.size() > ReportLines)
            lines.append(tr("and %1 more").arg(report.leftAlone.size() - ReportLines));
        ShowInformation(lines.join(QLatin1Char('\r')));
    }
    const int journalError = report.journalError != 0 ? report.journalError : finishError;
    if (report.finished() && finishError == 0) {
        RemoveJournal(journalFolder);
    } else if (journalError != 0) {
        ShowError(tr("The record of the last change could not be updated.\r")
            + FailureReasonText(journalError));
    }
    journal = TJournal();
    plan = QList<TUndoAction>();
    ReleaseFreedMemory();
    UpdateUndoItems();
    // In No Change the pickers show the focused file's time, now put back.
    ShowTargetDateTime();
}
