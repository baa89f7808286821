// SPDX-License-Identifier: GPL-3.0-or-later
// The suggested target date/time and the enabling of the right-hand pane.
// Nothing is cached: every refresh reads the controls and the files anew.
#include "mainwindow/mainwindow.h"

#include "filetime/filetime.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "settings/settings.h"

TSetMode TMainWindow::SetMode() const
{
    return static_cast<TSetMode>(GrpSetTo->ItemIndex());
}

void TMainWindow::ShowTargetDateTime()
{
    const TSetMode mode = SetMode();
    if (mode == smSpecified)
        return;
    TDateTime value = CurrentDateTime();

    if (mode == smNoChange) {
        const int current = FileListBox->ItemIndex();
        if (FileListBox->Count() > 0 && current >= 0)
            value = UnpackFileDate(ReadFileDate(FileListBox->Item(current)));
    } else if (mode == smLowest || mode == smHighest) {
        // The scan state of this call. The selection cannot change during
        // it, so its count is taken once rather than for every item.
        const int count = FileListBox->Count();
        const bool allConsidered = FileListBox->SelCount() < 1;
        int position = 0;
        TDateTime found = 0;
        auto NextFileDate = [&]() -> bool {
            bool foundOne = false;
            while (position < count && !foundOne) {
                if (allConsidered || FileListBox->Selected(position)) {
                    found = UnpackFileDate(ReadFileDate(FileListBox->Item(position)));
                    foundOne = true;
                }
                ++position;
            }
            return foundOne;
        };
        if (NextFileDate()) {
            value = found;
            while (NextFileDate()) {
                if (mode == smLowest ? found < value : found > value)
                    value = found;
            }
        }
    }
    TimePicker->SetDateTime(value);
    DatePicker->SetDateTime(value);
}

void TMainWindow::UpdateControls()
{
    const TSetMode mode = SetMode();
    BtnChange->setEnabled(mode != smNoChange && FileListBox->Count() > 0);
    DatePicker->setEnabled(mode == smSpecified);
    TimePicker->setEnabled(mode == smSpecified);
    Timer->SetEnabled(mode == smNow);
    DatePicker->SetDateMode(DropDownCalendar() ? TDateMode::ComboBox : TDateMode::UpDown);
}

void TMainWindow::TimerTimer()
{
    // A clock that runs past the date picker's range while in Now would raise
    // the range error at every tick and stack one message box on the other;
    // the ticks then follow the time of day only and the day stays the last
    // one the picker holds. (Switching to Now with such a clock reports the
    // error once and, as the error ends that event, leaves the timer off.)
    const TDateTime now = CurrentDateTime();
    if (!DatePicker->AcceptsDay(now)) {
        TimePicker->SetDateTime(now);
        return;
    }
    ShowTargetDateTime();
}

void TMainWindow::FileListBoxChange()
{
    ShowTargetDateTime();
}

void TMainWindow::DirectoryListBoxChange()
{
    UpdateControls();
}

void TMainWindow::DriveComboBox0Change()
{
    UpdateControls();
}

void TMainWindow::GrpSetToClick()
{
    ShowTargetDateTime();
    UpdateControls();
}
