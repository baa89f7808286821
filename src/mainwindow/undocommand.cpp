// SPDX-License-Identifier: GPL-3.0-or-later
// Undo Last Change: ask, put back each file's former time where it still is
// the file the Change wrote, report what was left alone and what failed, and
// remove the journal once nothing of it is left to undo.
#include "mainwindow/mainwindow.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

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
// A cause of our own for a walk the user cancelled in its progress dialog.
constexpr int causeCancelled = ECANCELED;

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

int ReportedCause(int cause, int folder, const QByteArray& name)
{
    if (cause == EISDIR || cause == EINVAL || cause == ENXIO) {
        struct stat info { };
        if (::fstatat(folder, name.constData(), &info, 0) == 0 && !S_ISREG(info.st_mode))
            return causeNotRegularFile;
    }
    if (cause == EROFS) {
        struct statvfs volume { };
        if (folder >= 0 && ::fstatvfs(folder, &volume) == 0 && (volume.f_flag & ST_RDONLY) == 0)
            return causeMarkedReadOnly;
    }
    return cause;
}

QString FailedFileText(const QString& text, const QString& itemText, int cause)
{
    return text.arg(itemText) + QLatin1Char('\r') + FailureReasonText(cause);
}

int WriteExactTimeChecked(const TExactTimeRequest& request)
{
    int cause = 0;
    const TOpenFile file = OpenFileForTimeAt(request.folderFd, request.name, cause);
    if (file.handle <= 0)
        return ReportedCause(cause, request.folderFd, request.name);
    struct stat opened { };
    cause = ::fstat(file.handle, &opened) == 0 ? CheckOpenedFile(request, opened) : errno;
    if (cause == 0)
        cause = SetModificationTime(file, request.time);
    CloseFileHandle(file.handle);
    return cause;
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
    const TJournalLoad load = LoadJournal(journalFolder);
    if (!load.ok()) {
        if (load.error != ENOENT) {
            // A journal that does not decode can never be undone; one that
            // cannot be read now may be later.
            const bool broken = load.error == 0;
            ShowError(tr("The record of the last change cannot be read.\r")
                + (broken ? tr("It is removed.") : FailureReasonText(load.error)));
            if (broken)
                RemoveJournal(journalFolder);
        }
        UpdateUndoItems();
        return;
    }

    const TJournal& last = load.journal;
    const int count = CountPutBack(PlanUndo(last));
    const QByteArray folder = last.entries.isEmpty() ? QByteArray() : last.entries.first().folder;
    const QString written
        = last.entries.isEmpty() ? QString() : instantText(last.entries.first().writtenTime);
    const QString question = tr("Undo the last change for %1 of\r%2\rmade at %3 (to: %4)?")
                                 .arg(fileWords(count), QFile::decodeName(folder),
                                     instantText(last.changeTime), written);
    if (!Confirm(question))
        return;

    TJournalWriter recorder;
    TJournal journal;
    const int openError = recorder.OpenLast(journalFolder, journal);
    if (openError != 0) {
        ShowError(
            tr("The record of the last change cannot be read.\r") + FailureReasonText(openError));
        UpdateUndoItems();
        return;
    }
    // The plan of the journal as opened: another program may have changed a
    // file since the question.
    const QList<TUndoAction> plan = PlanUndo(journal);
    TWalkProgress progress(tr("Undo Last Change"), int(plan.size()), this);
    int done = 0;
    const auto write = [&](const TExactTimeRequest& request) {
        if (!progress.Step(done++, [&] { return QFile::decodeName(request.name); }))
            return causeCancelled;
        return WriteExactTimeChecked(request);
    };
    const auto askGoOn = [](const TJournalEntry& entry, int cause) {
        if (cause == causeCancelled)
            return false;
        return GoOnAfterError(FailedFileText(
            QCoreApplication::translate("TMainWindow", "Unable to put back date/time for\rfile %1"),
            entryText(entry), cause));
    };
    const TUndoReport report = RunUndo(journal, plan, write, askGoOn, &recorder);
    const int finishError = recorder.Finish();

    if (!report.leftAlone.isEmpty()) {
        QString text = tr("Left alone, as it is no longer what the change wrote:");
        for (int i = 0; i < report.leftAlone.size() && i < ReportLines; ++i) {
            const TUndoOutcome& outcome = report.leftAlone.at(i);
            text += QLatin1Char('\r')
                + tr("file %1: %2")
                      .arg(entryText(journal.entries.at(outcome.index)),
                          FailureReasonText(outcome.cause));
        }
        if (report.leftAlone.size() > ReportLines)
            text
                += QLatin1Char('\r') + tr("and %1 more").arg(report.leftAlone.size() - ReportLines);
        ShowInformation(text);
    }
    const int journalError = report.journalError != 0 ? report.journalError : finishError;
    if (report.finished() && finishError == 0) {
        RemoveJournal(journalFolder);
    } else if (journalError != 0) {
        ShowError(tr("The record of the last change could not be updated.\r")
            + FailureReasonText(journalError));
    }
    UpdateUndoItems();
    // In No Change the pickers show the focused file's time, now put back.
    ShowTargetDateTime();
}
