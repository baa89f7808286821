// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the installed desktop entry and AppStream metainfo, here for
// lupdate alone (nothing compiles this file): they are translated in the
// program's own .ts files, and the build writes each finished translation
// into the installed files (Name[de]=, <p xml:lang="de">) with
// stampkin-translate-desktop. Each is a text of stampkin.desktop.in or
// stampkin.metainfo.xml.in as the installed file has it, its blanks
// simplified; the build fails when one there has no message in a .ts file.
#pragma once

#include <QtGlobal>

[[maybe_unused]] static const char* const DesktopTexts[] = {
    // The program's name, the same in every language.
    QT_TRANSLATE_NOOP("DesktopFiles", "Stampkin"),
    //: The kind of program, as a menu shows it beside the name.
    QT_TRANSLATE_NOOP("DesktopFiles", "File Date Changer"),
    QT_TRANSLATE_NOOP("DesktopFiles", "Set the modification date of files"),
    //: Words a search in the desktop's menu finds the program by, each ending in a semicolon.
    QT_TRANSLATE_NOOP("DesktopFiles", "date;time;timestamp;modified;file;"),
    QT_TRANSLATE_NOOP("DesktopFiles",
        "Stampkin changes the last-modification date and time of files and leaves their contents "
        "alone. Browse to a folder, pick the files, choose the new date and time and apply it to "
        "all of them at once."),
    QT_TRANSLATE_NOOP("DesktopFiles", "The new date and time can be:"),
    QT_TRANSLATE_NOOP("DesktopFiles", "entered by hand,"),
    QT_TRANSLATE_NOOP(
        "DesktopFiles", "the earliest or the latest modification date among the chosen files,"),
    QT_TRANSLATE_NOOP("DesktopFiles", "the current time of the running clock."),
    QT_TRANSLATE_NOOP("DesktopFiles",
        "Every change is confirmed first, and a file that cannot be changed is reported with a "
        "choice between going on and stopping."),
    QT_TRANSLATE_NOOP(
        "DesktopFiles", "The main window with a folder's files and the new date and time"),
};
