// SPDX-License-Identifier: GPL-3.0-or-later
// The two display fonts and the drop-down calendar option.
#include "mainwindow/mainwindow.h"

#include <QAction>

#include "platform/widgets/fontdialog.h"
#include "settings/settings.h"

void TMainWindow::MnuOptFontFileInfoClick()
{
    if (FontDlgFileInfo->Execute())
        ApplyFileInfoFont();
}

void TMainWindow::MnuOptFontDateTimeClick()
{
    if (FontDlgDateTime->Execute())
        ApplyDateTimeFont();
}

void TMainWindow::FontDlgFileInfoApply()
{
    ApplyFileInfoFont();
}

void TMainWindow::FontDlgDateTimeApply()
{
    ApplyDateTimeFont();
}

void TMainWindow::MnuOptCalendarClick()
{
    SetDropDownCalendar(!DropDownCalendar());
    UpdateControls();
}

// The check marks show the option as it is when their menu opens.
void TMainWindow::MnuOptionsClick()
{
    MnuOptCalendar->setChecked(DropDownCalendar());
}

void TMainWindow::PopDatePopup()
{
    PopDateCalendar->setChecked(DropDownCalendar());
}
