// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include "platform/core/exceptions.h"
#include "platform/core/inifile.h"
#include "platform/widgets/cursor.h"
#include "platform/widgets/dialogs.h"

namespace {

QString& iniFileName()
{
    static QString fileName;
    return fileName;
}

bool& dropDownCalendar()
{
    static bool dropDown = false;
    return dropDown;
}

// Sections and keys in the order of the file written from scratch.
const QString PositionSection = QStringLiteral("Position");
const QString LeftKey = QStringLiteral("Left");
const QString TopKey = QStringLiteral("Top");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString DirWidthKey = QStringLiteral("DirWidth");

const QString FileInfoFontSection = QStringLiteral("FileInfoFont");
const QString DateTimeFontSection = QStringLiteral("DateTimeFont");
const QString NameKey = QStringLiteral("Name");
const QString SizeKey = QStringLiteral("Size");
const QString ColorKey = QStringLiteral("Color");
const QString BoldKey = QStringLiteral("Bold");
const QString ItalicKey = QStringLiteral("Italic");

const QString OptionsSection = QStringLiteral("Options");
const QString CalendarKey = QStringLiteral("Calendar");

// The date/time font's colour is neither chosen by the user nor stored.
enum class FontColor { Stored, NotStored };

void loadFont(
    const TIniFile& ini, const QString& section, TFontSpec& font, FontColor color, double ppi)
{
    SetFaceName(font, ini.ReadIniString(section, NameKey, font.name));
    if (const int points = ini.ReadIniInteger(section, SizeKey, PointsFromHeight(font.height, ppi));
        IsUsableFontSize(points))
        font.height = HeightFromPoints(points, ppi);
    if (color == FontColor::Stored)
        font.color = quint32(ini.ReadIniInteger(section, ColorKey, qint32(font.color)));
    const bool bold = ini.ReadIniBool(section, BoldKey, font.bold);
    const bool italic = ini.ReadIniBool(section, ItalicKey, font.italic);
    // Only bold and italic are stored; the style is rebuilt from them alone.
    font.bold = bold;
    font.italic = italic;
    font.underline = false;
    font.strikeOut = false;
}

void saveFont(
    TIniFileBatch& ini, const QString& section, const TFontSpec& font, FontColor color, double ppi)
{
    ini.WriteIniString(section, NameKey, font.name);
    ini.WriteIniInteger(section, SizeKey, PointsFromHeight(font.height, ppi));
    if (color == FontColor::Stored)
        ini.WriteIniInteger(section, ColorKey, qint32(font.color));
    ini.WriteIniBool(section, BoldKey, font.bold);
    ini.WriteIniBool(section, ItalicKey, font.italic);
}

} // namespace

QString IniFileName()
{
    return iniFileName();
}
void SetIniFileName(const QString& fileName)
{
    iniFileName() = fileName;
}
bool DropDownCalendar()
{
    return dropDownCalendar();
}
void SetDropDownCalendar(bool dropDown)
{
    dropDownCalendar() = dropDown;
}

void LoadSettings(TSettingsWindow& window)
{
    const TWaitCursor waitCursor;
    const TIniFile ini = TIniFile::Snapshot(IniFileName());
    window.SetWindowLeft(ini.ReadIniInteger(PositionSection, LeftKey, window.WindowLeft()));
    window.SetWindowTop(ini.ReadIniInteger(PositionSection, TopKey, window.WindowTop()));
    window.SetWindowWidth(ini.ReadIniInteger(PositionSection, WidthKey, window.WindowWidth()));
    window.SetWindowHeight(ini.ReadIniInteger(PositionSection, HeightKey, window.WindowHeight()));
    window.SetDirWidth(ini.ReadIniInteger(PositionSection, DirWidthKey, window.DirWidth()));

    const double ppi = window.PixelsPerInch();
    loadFont(ini, FileInfoFontSection, window.FileInfoFont(), FontColor::Stored, ppi);
    window.ApplyFileInfoFont();
    loadFont(ini, DateTimeFontSection, window.DateTimeFont(), FontColor::NotStored, ppi);
    window.ApplyDateTimeFont();

    SetDropDownCalendar(ini.ReadIniBool(OptionsSection, CalendarKey, false));
}

bool SaveSettings(TSettingsWindow& window)
{
    if (IniFileName().isEmpty())
        return true;
    // Any error, not only the layer's own, is a failed save: the user is
    // asked rather than the window closed with the settings half written.
    QString failure;
    try {
        // Leaving this block, also by an error, takes the cursor back before
        // the error box shows.
        const TWaitCursor waitCursor;
        TIniFileBatch ini(IniFileName());
        ini.WriteIniInteger(PositionSection, LeftKey, window.WindowLeft());
        ini.WriteIniInteger(PositionSection, TopKey, window.WindowTop());
        ini.WriteIniInteger(PositionSection, WidthKey, window.WindowWidth());
        ini.WriteIniInteger(PositionSection, HeightKey, window.WindowHeight());
        ini.WriteIniInteger(PositionSection, DirWidthKey, window.DirWidth());

        const double ppi = window.PixelsPerInch();
        saveFont(ini, FileInfoFontSection, window.FileInfoFont(), FontColor::Stored, ppi);
        saveFont(ini, DateTimeFontSection, window.DateTimeFont(), FontColor::NotStored, ppi);

        ini.WriteIniBool(OptionsSection, CalendarKey, DropDownCalendar());
        // One replace of the file with every key, none when it holds them all.
        ini.Commit();
        return true;
    } catch (...) {
        failure = CurrentErrorMessage();
    }
    return ConfirmError(failure);
}
