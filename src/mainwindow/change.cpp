// SPDX-License-Identifier: GPL-3.0-or-later
// The Change command: confirm, pack the target once, set it on every
// considered file in list order, report each failure, back to No Change.
#include "mainwindow/mainwindow.h"

#include <QCoreApplication>

#include <cerrno>

#include "filetime/filetime.h"
#include "filetime/localtime.h"
#include "mainwindow/logic/changewords.h"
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
    const TModalResult answer
        = MessageDlg(question, TMsgDlgType::Confirmation, { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel },
            TMsgDlgBtn::OK, TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel);
    if (answer == mrOk) {
        // Only the values at the moment of confirming are written; the
        // instant is fixed before the walk.
        const TDateTime confirmed = CombineDateTime(DatePicker->DateTime(), TimePicker->DateTime());
        const TFileDate fileDate = PackFileDate(confirmed);
        std::optional<struct timespec> time = knownInstant(fileDate);
        if (!time)
            time = InstantOfFileDate(fileDate);
        // Taken back before every message box.
        TWaitCursor cursor;
        // One folder for the whole walk, checked to be the one listed; the
        // names are opened relative to it.
        const TOpenFolder folder(FileListBox->Directory(), FileListBox->FolderIdentity());
        const int count = FileListBox->Count();
        for (int i = 0; i < count; ++i) {
            if (selectedCount > 0 && !FileListBox->Selected(i))
                continue;
            int cause = 0;
            if (ChangeFileDate(folder.Descriptor(), FileListBox->Item(i), time, cause))
                continue;
            cursor.Hide();
            const TModalResult go = MessageDlg(
                tr("Unable to change date/time for\rfile %1").arg(FileListBox->ItemText(i)),
                TMsgDlgType::Error, { TMsgDlgBtn::OK, TMsgDlgBtn::Abort }, TMsgDlgBtn::OK,
                TMsgDlgBtn::OK, TMsgDlgBtn::Abort);
            if (go != mrOk)
                break;
            cursor.Show();
        }
    }
    GrpSetTo->SetItemIndex(smNoChange);
}

bool TMainWindow::ChangeFileDate(
    int folder, const QByteArray& fileName, const std::optional<struct timespec>& time, int& cause)
{
    if (!time) {
        cause = EINVAL;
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
