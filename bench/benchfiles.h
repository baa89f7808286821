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

// A fresh folder on tmpfs, for the biggest folders: a tmpfs of its own
// mounted at path when the bench runs as root, else a folder in /dev/shm
// when that is tmpfs, else path itself (on the work folder's file system).
// Unmounted or removed when destroyed.
class TTmpfsFolder {
public:
    explicit TTmpfsFolder(const QString& path);
    ~TTmpfsFolder();
    TTmpfsFolder(const TTmpfsFolder&) = delete;
    TTmpfsFolder& operator=(const TTmpfsFolder&) = delete;
    QString Path() const { return m_path; }
    bool OnTmpfs() const { return m_onTmpfs; }
    // "on tmpfs (its own)", "on tmpfs (/dev/shm)" or where else it is.
    QString Where() const;

private:
    QString m_path;
    bool m_mounted = false;
    bool m_onTmpfs = false;
    bool m_removeWhenDone = false;
};

// The modification time that MakeBenchFiles gives its index-th file,
// seconds since 1970.
qint64 BenchFileTime(int index);

// A main window whose settings file lives in settingsFolder, opened in folder
// and shown; every dialog that nobody answers is closed at once.
std::unique_ptr<TMainWindow> OpenWindowIn(const QString& folder, const QString& settingsFolder);
