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

#include <sys/stat.h>
#include <sys/types.h>

// The program's current folder is a path it holds, not the process's current
// directory: a directory held open would keep its volume busy (a USB stick
// could not be ejected). The process's own current directory moves to "/"
// the first time a folder is entered.

// Every read of a folder below runs under the time limit of
// platform/core/volumework.h: a volume that stops answering (a network or
// FUSE volume whose server hangs) raises the error of a drive that is not
// ready once it has been silent for VolumeAnswerTime.

// Makes folder (relative ones from the current folder) the current folder,
// as the system resolves it (links followed), once it has been entered.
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

// stat (links followed) of a path given from outside (the command line, a
// drop) under the time limit: 0 or the errno value, ETIMEDOUT when its
// volume did not answer in time. Goes through SystemCalls().Stat.
int StatOnVolume(const QByteArray& path, struct stat& info);

// The same for many paths in one work, as a long command line gives them:
// errors[i] and infos[i] for paths[i]. A path whose volume does not answer
// gets ETIMEDOUT, and so does every later path on that volume (by mount
// point) without being tried; the other paths are still read.
void StatPathsOnVolume(
    const QList<QByteArray>& paths, QList<int>& errors, QList<struct stat>& infos);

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

// Both from one reading of the folder: what the folder list and the file
// list show of it.
struct TFolderListing {
    QByteArray folder;
    QString mask;
    QList<QByteArray> files;
    QList<QByteArray> subfolders;
    TFolderIdentity identity;
};
TFolderListing ReadFolderListing(
    const QByteArray& folder, const QString& mask, const std::function<void()>& onManyNames = {});
