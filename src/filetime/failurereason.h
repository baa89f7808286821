// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why one file could not be changed or put back. A cause is an errno value
// (above 0) or one of the program's own causes below, which are negative so
// that they never meet an errno value; 0 is success.
inline constexpr int causeMarkedReadOnly = -1; // no write permission bit at all
inline constexpr int causeLockedByOther = -2; // flock or OFD lock held elsewhere
inline constexpr int causeNotRegularFile = -3;
inline constexpr int causeReadBackDiffered = -4; // the file system kept another time
inline constexpr int causeVolumeNotReady = -5;
inline constexpr int causeChangedSince = -6; // Undo: the time is no longer the one written
inline constexpr int causeReplaced = -7; // Undo: another file under the same name
inline constexpr int causeDateNotWritable = -8; // the target has no time a file can hold
inline constexpr int causeNoNewTime = -9; // a plan of one time per file gave it none

// The reason in words, one English sentence for a line of its own in a
// message, translatable in the context "FailureReason". An errno outside the
// program's groups reads as the system's English description and its number.
QString FailureReasonText(int cause);
