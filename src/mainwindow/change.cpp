// SPDX-License-Identifier: GPL-3.0-or-later
// The Change command: confirm (the details list each file's time before and
// after), pack the target once, journal the walk for Undo, set the target on
// every considered file in list order, report each failure with its reason,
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
#include "filetime/extremetime.h"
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

namespace {

// The line a typed local time adds to the question when the clock shows it
// twice or never.
QString typedTimeNote(TFileDate fileDate)
{
    switch (KindOfFileDate(fileDate)) {
    case TLocalTimeKind::Twice:
        return QCoreApplication::translate(
            "TMainWindow", "\rThis time occurs twice; the first is used.");
    case TLocalTimeKind::Never: {
        const std::optional<struct timespec> instant = InstantOfFileDate(fileDate);
        const std::optional<TDateTime> written
            = instant ? LocalDateTimeOf(instant->tv_sec, 0) : std::nullopt;
        if (!written)
            return {};
        return QCoreApplication::translate("TMainWindow", "\rThis time does not exist; %1 is used.")
            .arg(TimeToText(*written));
    }
    case TLocalTimeKind::Once:
        break;
    }
    return {};
}

} // namespace

void TMainWindow::MnuFileChangeClick()
{
    if (FileListBox->Count() == 0 || SetMode() == smNoChange)
        return;

    const int selectedCount = FileListBox->SelCount();
    const TDateTime shown = CombineDateTime(DatePicker->DateTime(), TimePicker->DateTime());
    const TFileDate shownDate = PackFileDate(shown);
    const std::optional<struct timespec> known = knownInstant(shownDate);
    QString question = ChangeWords::Question(
        selectedCount, DateToText(DatePicker->DateTime()), TimeToText(TimePicker->DateTime()));
    if (!known)
        question += typedTimeNote(shownDate);
    const std::optional<struct timespec> shownInstant
        = known ? known : InstantOfFileDate(shownDate);
    const TModalResult answer = MessageDlg(question, TMsgDlgType::Confirmation,
        { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel }, TMsgDlgBtn::OK, TMsgDlgBtn::Cancel,
        TMsgDlgBtn::Cancel, changeDetails(selectedCount, shownDate, shownInstant));
    if (answer == mrOk)
        changeConsideredFiles(selectedCount);
    GrpSetTo->SetItemIndex(smNoChange);
    UpdateUndoItems();
}

QString TMainWindow::changeDetails(
    int selectedCount, TFileDate target, const std::optional<struct timespec>& instant) const
{
    const QString targetText = target == 0 ? tr("(cannot be written)")
                                           : DateToText(UnpackFileDate(target)) + QLatin1Char(' ')
            + TimeToText(UnpackFileDate(target));
    // Read through the folder the walk will write, checked to be the one
    // listed, under the volume's time limit. A folder that fails, or a volume
    // that does not answer within it, gives no details: the walk reports it
    // once the question is answered, as it would without them.
    QList<int> shown;
    int more = 0;
    const int count = FileListBox->Count();
    for (int i = 0; i < count; ++i) {
        if (selectedCount > 0 && !FileListBox->Selected(i))
            continue;
        if (shown.size() == DetailLines)
            ++more;
        else
            shown.append(i);
    }
    QList<QByteArray> names;
    for (const int i : shown)
        names.append(FileListBox->Item(i));
    QList<std::optional<TFileTime>> times;
    try {
        times = ReadFileTimesOnVolume(
            FileListBox->Directory(), FileListBox->FolderIdentity(), names);
    } catch (const Exception&) {
        return QString();
    }
    // Files of one folder often share their times: each is worded once.
    QHash<TFileDate, QString> worded;
    QStringList lines;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        const std::optional<TFileTime>& now = times[k];
        QString current = tr("(no date)");
        if (now) {
            auto known = worded.constFind(now->fileDate);
            if (known == worded.constEnd()) {
                const TDateTime value = UnpackFileDate(now->fileDate);
                known = worded.insert(
                    now->fileDate, DateToText(value) + QLatin1Char(' ') + TimeToText(value));
            }
            current = *known;
        }
        const bool same = now && instant && SameTime(now->instant, *instant);
        lines.append(same ? tr("%1: %2 (no change)").arg(FileListBox->ItemText(i), current)
                          : tr("%1: %2 -> %3").arg(FileListBox->ItemText(i), current, targetText));
    }
    if (more > 0)
        lines.append(tr("and %1 more files").arg(more));
    return lines.join(QLatin1Char('\n'));
}

void TMainWindow::changeConsideredFiles(int selectedCount)
{
    // Only the values at the moment of confirming are written; the instant
    // is fixed before the walk.
    const TDateTime confirmed = CombineDateTime(DatePicker->DateTime(), TimePicker->DateTime());
    const TFileDate fileDate = PackFileDate(confirmed);
    std::optional<struct timespec> time = knownInstant(fileDate);
    if (!time)
        time = InstantOfFileDate(fileDate);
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
            if (MessageDlg(tr("This change could not be undone:\r%1\rChange anyway?")
                               .arg(FailureReasonText(error)),
                    TMsgDlgType::Confirmation, { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel },
                    TMsgDlgBtn::OK, TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel)
                != mrOk)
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
        const TModalResult go = MessageDlg(
            FailedFileText(tr("Unable to change date/time for\rfile %1"), FileListBox->ItemText(i),
                ReportedCause(cause, folder.Descriptor(), FileListBox->Item(i))),
            TMsgDlgType::Error, { TMsgDlgBtn::OK, TMsgDlgBtn::Abort }, TMsgDlgBtn::OK,
            TMsgDlgBtn::OK, TMsgDlgBtn::Abort);
        if (go != mrOk)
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
