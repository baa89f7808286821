// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts in the user's language: the program's own translation (built
// into the program, so that a copy of the executable alone has it) and Qt's
// for its own dialogs and buttons (from the system's Qt translations).

#include <QLocale>

// Replaces the installed translations with those of the first of the
// locale's languages that has one; Qt's own are looked up the same way. True
// when the program's texts are translated. Needs the application object, and
// is called again for a new one.
bool LoadTranslations(const QLocale& language);

// The languages the user reads (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), apart
// from the locale of dates and numbers (LC_TIME): no installed system locale
// is needed for a language's texts.
bool InstallTranslations();
