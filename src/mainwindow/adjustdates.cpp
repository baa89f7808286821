// SPDX-License-Identifier: GPL-3.0-or-later
// Adjust Dates: the dialog plans a time of its own for each considered file
// (the selection, or every listed file); OK walks that plan as Change walks
// its own, journaled for Undo, and names the files left alone in one box.
#include "mainwindow/mainwindow.h"

#include <QDialog>

#include "adjustdates/adjustdatesdialog.h"
#include "filetime/change.h"
#include "filetime/failurereason.h"
#include "platform/core/folderlisting.h"
#include "platform/widgets/cursor.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

namespace {
// As many files left alone as the box names one by one.
constexpr int LeftAloneLines = 20;
} // namespace

void TMainWindow::MnuFileAdjustDatesClick()
{
    const int count = FileListBox->Count();
    if (count == 0)
        return;
    const int selectedCount = FileListBox->SelCount();
    QList<int> considered;
    QList<TAdjustInput> files;
    for (int i = 0; i < count; ++i) {
        if (selectedCount == 0 || FileListBox->Selected(i)) {
            considered.append(i);
            files.append({ FileListBox->Item(i), std::nullopt });
        }
    }
    TAdjustDatesDialog dialog(FileListBox->Directory(), files, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QList<TAdjustEntry>& entries = dialog.Plan();

    TChangeReport report;
    {
        TWaitCursor cursor;
        const TOpenFolder folder(FileListBox->Directory(), FileListBox->FolderIdentity());
        report = runChangePlan(ChangePlanOf(FileListBox->Directory(), folder.Descriptor(), entries),
            considered, tr("Adjust Dates"), cursor);
    }
    // The files left alone, with the preview's reasons, in one box.
    if (!report.aborted && !report.cancelled && !report.leftAlone.isEmpty()) {
        QStringList lines { tr("Left alone:") };
        for (int i = 0; i < report.leftAlone.size() && i < LeftAloneLines; ++i) {
            const int index = report.leftAlone.at(i).index;
            lines.append(tr("file %1: %2")
                             .arg(FileListBox->ItemText(considered.at(index)),
                                 LeftAloneText(entries.at(index))));
        }
        if (report.leftAlone.size() > LeftAloneLines)
            lines.append(tr("and %1 more").arg(report.leftAlone.size() - LeftAloneLines));
        ShowInformation(lines.join(QLatin1Char('\r')));
    }
    ReleaseFreedMemory();
    UpdateUndoItems();
    ShowTargetDateTime();
}
