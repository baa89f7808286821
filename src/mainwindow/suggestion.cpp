// SPDX-License-Identifier: GPL-3.0-or-later
// The suggested target date/time and the enabling of the right-hand pane.
// Nothing is cached: every refresh reads the controls and the files anew.
#include "mainwindow/mainwindow.h"

#include <QElapsedTimer>

#include "filetime/clock.h"
#include "filetime/extremetime.h"
#include "filetime/filetime.h"
#include "filetime/localtime.h"
#include "platform/core/folderlisting.h"
#include "platform/core/volumework.h"
#include "mainwindow/walkprogress.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "settings/settings.h"

namespace {
// A control disabled while it has the focus gives the focus to the window
// itself, where no key presses or changes anything until the user moves
// it. Qt would pass it on to the next control: after Change that is Exit,
// and the next Enter would close the program.
void setEnabledKeepingFocusSafe(QWidget* control, bool enabled)
{
    QWidget* window = control->window();
    QWidget* focus = window->focusWidget();
    if (!enabled && focus && (focus == control || control->isAncestorOf(focus)))
        window->setFocus(Qt::OtherFocusReason);
    control->setEnabled(enabled);
}
} // namespace

namespace {
constexpr std::chrono::milliseconds ScanRefreshInterval { 200 };
} // namespace

std::optional<TExtremeFile> TMainWindow::ScanForExtremeFile(bool highest)
{
    // The scan reads on the volume's own thread, from copies of the names
    // and the selection (they cannot change meanwhile: the progress dialog
    // is modal). The window waits, showing the progress once the scan lasts
    // ShowAfter, and gives up on a volume that stops answering.
    TExtremeScan scan;
    scan.folder = FileListBox->Directory();
    scan.identity = FileListBox->FolderIdentity();
    scan.names = FileListBox->Names();
    scan.highest = highest;
    const int count = int(scan.names.size());
    int considered = count;
    if (FileListBox->SelCount() > 0) {
        considered = FileListBox->SelCount();
        scan.selected.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            scan.selected[size_t(i)] = FileListBox->Selected(i);
    }
    const auto position = std::make_shared<std::atomic<int>>(0);
    TWalkProgress progress(highest ? tr("Highest") : tr("Lowest"), considered, this);
    TVolumeWait wait;
    // Often enough that the dialog comes close after ShowAfter.
    wait.interval = std::chrono::milliseconds(25);
    // Once shown, the dialog is refreshed a few times a second: a window
    // painting beside the scan takes from the memory the file system's
    // lookups need.
    QElapsedTimer sinceRefresh;
    wait.whileWaiting = [&](quint64 answers) {
        if (progress.Shown() && sinceRefresh.isValid()
            && sinceRefresh.elapsed() < ScanRefreshInterval.count())
            return true;
        sinceRefresh.start();
        // One answer opens the folder, then one for each file read.
        const int done = int(std::min<quint64>(answers > 0 ? answers - 1 : 0, quint64(considered)));
        return progress.Step(done, [&] { return FileListBox->ItemText(position->load()); });
    };
    return RunOnVolume<TExtremeFile>(
        [scan = std::move(scan), position](TVolumeWork& volume) {
            return FindExtremeFile(scan, volume, position.get());
        },
        wait);
}

TSetMode TMainWindow::SetMode() const
{
    return static_cast<TSetMode>(GrpSetTo->ItemIndex());
}

void TMainWindow::ShowTargetDateTime()
{
    const TSetMode mode = SetMode();
    const int count = FileListBox->Count();
    const Suggestion::TSource source
        = Suggestion::SourceOf(mode, count > 0 && FileListBox->ItemIndex() >= 0);
    if (source == Suggestion::TSource::Kept)
        return;
    std::optional<struct timespec> instant = CurrentInstant();
    TDateTime value = instant ? LocalDateTimeOf(instant->tv_sec, instant->tv_nsec).value_or(0.0)
                              : CurrentDateTime();

    switch (source) {
    case Suggestion::TSource::CurrentFile: {
        const std::optional<TFileTime> time = ReadFileTimesOnVolume(FileListBox->Directory(),
            FileListBox->FolderIdentity(), { FileListBox->Item(FileListBox->ItemIndex()) })
                                                  .value(0);
        instant = time ? std::optional<struct timespec>(time->instant) : std::nullopt;
        value = UnpackFileDate(time ? time->fileDate : NoFileDate);
        break;
    }
    case Suggestion::TSource::LowestFile:
    case Suggestion::TSource::HighestFile: {
        if (count == 0)
            break;
        const std::optional<TExtremeFile> found = ScanForExtremeFile(mode == smHighest);
        if (!found) {
            // Cancelled: the mode goes back to No Change, whose click shows
            // the current file's date and disables the pickers.
            GrpSetTo->SetItemIndex(smNoChange);
            return;
        }
        if (found->index >= 0) {
            value = UnpackFileDate(found->time.fileDate);
            instant = found->time.instant;
        }
        break;
    }
    case Suggestion::TSource::Kept:
    case Suggestion::TSource::Now:
        break;
    }
    TimePicker->SetDateTime(value);
    DatePicker->SetDateTime(value);
    TargetInstant = instant;
    TargetInstantRevision = DatePicker->Revision() + TimePicker->Revision();
}

void TMainWindow::UpdateControls()
{
    const TSetMode mode = SetMode();
    setEnabledKeepingFocusSafe(BtnChange, mode != smNoChange && FileListBox->Count() > 0);
    setEnabledKeepingFocusSafe(DatePicker, mode == smSpecified);
    setEnabledKeepingFocusSafe(TimePicker, mode == smSpecified);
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
    //
    // The timer runs only in Now. An error that ended a mode change before
    // UpdateControls could stop it leaves it running in another mode: its
    // tick then stops it and does nothing else, rather than repeat the
    // failed refresh (and its error box) every second.
    if (SetMode() != smNow) {
        Timer->SetEnabled(false);
        return;
    }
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
