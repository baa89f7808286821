// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/core/fontspec.h"
#include "settings/inipath.h"

// The settings module: window placement, folder pane width, the two display
// fonts and the calendar option kept between runs in the settings file.
//
// The file is read once, at the main window's first show, and written at
// every attempt to close it. Each value is applied as soon as it is read, with
// the window's current value as the default, so a missing or unreadable key
// leaves that value as it is.

// The full path of the settings file; empty until the first show sets it
// (see ResolveIniFileName).
QString IniFileName();
void SetIniFileName(const QString& fileName);

// The calendar option: true drops a month calendar down from the date
// picker. False at start.
bool DropDownCalendar();
void SetDropDownCalendar(bool dropDown);

// What the settings module reads from and gives to the main window.
class TSettingsWindow {
public:
    virtual ~TSettingsWindow() = default;

    // The window's outer bounds, in screen pixels.
    virtual int WindowLeft() const = 0;
    virtual void SetWindowLeft(int left) = 0;
    virtual int WindowTop() const = 0;
    virtual void SetWindowTop(int top) = 0;
    virtual int WindowWidth() const = 0;
    virtual void SetWindowWidth(int width) = 0;
    virtual int WindowHeight() const = 0;
    virtual void SetWindowHeight(int height) = 0;
    // The folder pane's width.
    virtual int DirWidth() const = 0;
    virtual void SetDirWidth(int width) = 0;

    // The fonts as their dialogs hold them, and the operations that give
    // them to their controls.
    virtual TFontSpec& FileInfoFont() = 0;
    virtual void ApplyFileInfoFont() = 0;
    virtual TFontSpec& DateTimeFont() = 0;
    virtual void ApplyDateTimeFont() = 0;

    // Converts the stored font sizes (points) to character heights (pixels).
    virtual double PixelsPerInch() const = 0;
};

// Reads every key and applies it, under the wait cursor. An error raised by
// the window while applying passes to the caller, the cursor already taken
// back; values applied before it stay.
void LoadSettings(TSettingsWindow& window);

// Writes every key, under the wait cursor, in one replace of the file (none
// when the file already holds every value). True when they were written, or
// when the write failed (the file then as it was) and the user answered OK
// to the error box; false when the answer was Cancel. Before any load (IniFileName() empty) there
// is no file to write: nothing is written and the answer is true.
bool SaveSettings(TSettingsWindow& window);
