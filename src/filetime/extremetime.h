// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan of Lowest and Highest: the considered file of a listed folder with
// the earliest (or latest) modification date, the first of equal ones in
// list order. Runs on a volume's own thread (platform/core/volumework.h).

#include <atomic>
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
