// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the times of a listed folder's files on the volume's own thread,
// under its time limit (platform/core/volumework.h): the scan of Lowest and
// Highest, and the times of a few files (the focused one, the details).

#include <atomic>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>

#include "filetime/filetime.h"
#include "platform/core/folderlisting.h"

class TVolumeWork;

struct TExtremeScan {
    QByteArray folder; // the listed folder, which must still be identity
    TFolderIdentity identity;
    QList<QByteArray> names; // the list's names, in list order
    std::vector<bool> selected; // empty: every name is considered
    bool highest = false;
};

struct TExtremeFile {
    int index = -1; // in names; -1 when no file is considered
    TFileTime time;
};

// Opens the folder once and reads each considered file's time once. Throws
// EInOutError when the folder cannot be opened or is another one, and
// EConvertError "Invalid argument to date encode" for a considered file
// whose date cannot be read (as UnpackFileDate does for it). position
// follows the index being read, for a progress display. Ends early,
// with index -1, once volume.Stopped().
TExtremeFile FindExtremeFile(
    const TExtremeScan& scan, TVolumeWork& volume, std::atomic<int>* position = nullptr);

// The times of names in a listed folder, which must still be identity (each
// nullopt where ReadFileTimeAt gives none), read aside under the time limit.
// Throws EInOutError when the folder cannot be opened, is another one, or
// stops answering (a drive that is not ready).
QList<std::optional<TFileTime>> ReadFileTimesOnVolume(
    const QByteArray& folder, const TFolderIdentity& identity, const QList<QByteArray>& names);
