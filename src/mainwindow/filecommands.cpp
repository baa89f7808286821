// SPDX-License-Identifier: GPL-3.0-or-later
// Commands on the file list that change no file: the mask, select and
// deselect all, refresh, and the Change items that follow the button.
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QLineEdit>

#include "platform/core/guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/filelistbox.h"

void TMainWindow::ApplyFileMask()
{
    if (FileMask->text().isEmpty())
        FileMask->setText(TFileListBox::DefaultMask());
    FileListBox->SetMask(FileMask->text());
    ThrowPendingError();
    ShowTargetDateTime();
    UpdateControls();
}

void TMainWindow::FileMaskKeyUp(int key, Qt::KeyboardModifiers shift)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0)
        ApplyFileMask();
}

void TMainWindow::FileMaskExit()
{
    ApplyFileMask();
}

void TMainWindow::SetAllSelected(bool select)
{
    // The list is not repainted while the selection is set. It is not
    // hidden either: hiding the focused list would pass the focus to the
    // mask field and back, and that would apply the mask.
    FileListBox->setUpdatesEnabled(false);
    FileListBox->SetAllSelected(select);
    FileListBox->setUpdatesEnabled(true);
    FileListBox->setFocus(Qt::OtherFocusReason);
}

void TMainWindow::MnuFileSelectAllClick()
{
    SetAllSelected(true);
}

void TMainWindow::MnuFileDeselectAllClick()
{
    SetAllSelected(false);
}

void TMainWindow::MnuFileRefreshClick()
{
    FileListBox->Update();
}

void TMainWindow::MnuFileClick()
{
    MnuFileChange->setEnabled(BtnChange->isEnabled());
    MnuFileAdjustDates->setEnabled(FileListBox->Count() > 0);
    UpdateUndoItems();
}

void TMainWindow::PopFilesPopup()
{
    PopFilesChange->setEnabled(BtnChange->isEnabled());
    PopFilesAdjustDates->setEnabled(FileListBox->Count() > 0);
    UpdateUndoItems();
}
