// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The input/output errors of the file controls. The number is the program's
// own (2 "File not found", 21 a drive that is not ready, ...), translated from
// the system's errno so that the messages read the same on every system.
inline constexpr int ioFileNotFound = 2;
inline constexpr int ioInvalidFilename = 3;
inline constexpr int ioTooManyOpenFiles = 4;
inline constexpr int ioAccessDenied = 5;
inline constexpr int ioDriveNotReady = 21;
inline constexpr int ioReadBeyondEnd = 100;
inline constexpr int ioDiskFull = 101;
inline constexpr int ioInvalidNumericInput = 106;

class EInOutError;

// Every way a volume can be there but unreachable: the errno values that
// count as a drive that is not ready (ioDriveNotReady), so that the
// application's recovery puts the drive box back.
bool IsDriveNotReadyErrno(int systemError);

// The text of one of the program's numbers: its own text where it has one,
// otherwise "I/O error " and the number.
QString InOutErrorMessage(int code);

// The error for a failed system call. An errno without a number of the
// program's own keeps its value and is always "I/O error <errno>", even where
// that value happens to be one of the numbers above (ENETDOWN is 100).
EInOutError InOutErrorFromErrno(int systemError);

// Throws InOutErrorFromErrno. Never called with EINTR: the callers retry it.
[[noreturn]] void RaiseInOutError(int systemError);
