// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files the benchmarks work on, and a main window opened over them as if
// the program had been started in their folder.

#include <memory>

#include <QString>

class TMainWindow;

// Makes count empty files in folder (which must exist and be empty) with
// names of mixed case, lengths and extensions, a quarter not ASCII, and
// modification times spread over some twenty years.
void MakeBenchFiles(const QString& folder, int count);

// The modification time that MakeBenchFiles gives its index-th file,
// seconds since 1970.
qint64 BenchFileTime(int index);

// A main window whose settings file lives in settingsFolder, opened in folder
// and shown; every dialog that nobody answers is closed at once.
std::unique_ptr<TMainWindow> OpenWindowIn(const QString& folder, const QString& settingsFolder);
