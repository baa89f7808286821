// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>

// Reading folders for the file controls, on raw bytes through SystemCalls().
// Every failure throws EInOutError with the program's message for its errno;
// EINTR is retried.

#include <sys/types.h>

// The program's current folder is a path it holds, not the process's current
// directory: a directory held open would keep its volume busy (a USB stick
// could not be ejected). The process's own current directory moves to "/"
// the first time a folder is entered.

// Makes folder (relative ones from the current folder) the current folder,
// as the system resolves it (links followed), once it has been entered. A
// folder that does not let itself be entered within FolderAnswerTime (a
// network or FUSE volume whose server does not answer) raises the error of
// a drive that is not ready.
inline constexpr std::chrono::milliseconds FolderAnswerTime { 1000 };
void ChangeDirectory(const QByteArray& folder);
QByteArray CurrentDirectory();

// The folder a listing read, as device and inode: a later command checks
// that its path still leads there.
struct TFolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool IsKnown() const { return device != 0 || inode != 0; }
    friend bool operator==(const TFolderIdentity&, const TFolderIdentity&) = default;
};

// Whether the volume a folder was read on (device) has gone from under its
// path, as when a stick is pulled: the nearest folder of the path that is
// still there lies on another device. A folder removed from a volume that is
// still mounted has not.
bool VolumeLeftPath(const QByteArray& folder, dev_t device);

// A listed folder opened for one command. Throws EInOutError when it cannot be
// opened, or when its path leads to another folder than the identity (a
// folder on another device, such as the mount point left by an unmounted
// volume, is a drive that is not ready; a folder replaced on the same one is
// not found). A folder gone with its volume is a drive that is not ready
// too. An unknown identity is not checked. Closed when destroyed.
class TOpenFolder {
public:
    TOpenFolder(const QByteArray& path, const TFolderIdentity& expected);
    ~TOpenFolder();
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// Puts the current directory back after a change of folder that failed
// half-way. A folder gone meanwhile leaves it where it is: the change's own
// error is the one to report.
void RestoreDirectory(const QByteArray& folder) noexcept;

// The folder the controls start in: the process's current folder, or the
// root when that folder has been removed (the controls must not fail to be
// created).
QByteArray StartFolder();

// Once a read has added this many names, the next one shows the wait cursor.
inline constexpr int QuickReadLimit = 100;

// The files of folder that the mask lists, sorted ignoring case: regular
// files and links to them, hidden names (a leading ".") left out, a name
// listed once for each pattern it matches. onManyNames runs once, as the
// name after QuickReadLimit is added.
// identity, when given, receives the folder that was read.
QList<QByteArray> ReadFileNames(const QByteArray& folder, const QString& mask,
    const std::function<void()>& onManyNames = {}, TFolderIdentity* identity = nullptr);

// The subfolders of folder (links to folders included), hidden ones left
// out, in the same order.
QList<QByteArray> ReadSubfolderNames(const QByteArray& folder);
