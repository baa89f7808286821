// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <optional>

#include <QByteArray>
#include <QLocale>
#include <QString>

#include "filetime/localtime.h"
#include "platform/core/datetime.h"

// A file's last-modification time as a packed local date and time, two-second
// resolution: year - 1980 in bits 31-25, month 24-21, day 20-16, hour 15-11,
// minute 10-5, seconds / 2 in 4-0. -1 ("no file date") and 0 ("cannot be
// packed") have a month outside 1-12 and are never valid dates.
using TFileDate = qint32;

inline constexpr TFileDate NoFileDate = -1;
inline constexpr int FirstFileDateYear = 1980;
inline constexpr int LastReadableYear = 2107;
inline constexpr int LastWritableYear = 2099;

// The modification time of a file, or -1 when there is none: a missing name,
// a folder, or a local year outside 1980-2107. The name is the bytes the
// system gave (a full path, or a name relative to the current folder); a
// symbolic link gives its target's time. An odd second reads as the even
// second below it. Never raises.
TFileDate ReadFileDate(const QByteArray& fileName);

// Raises EConvertError "Invalid argument to date encode" when the date fields
// are impossible, otherwise "Invalid argument to time encode" when the time
// fields are.
TDateTime UnpackFileDate(TFileDate fileDate);

// Rounds the value to whole milliseconds (halves to even), then drops the
// milliseconds and takes an odd second down to the even one. 0 when the year
// lies outside 1980-2099.
TFileDate PackFileDate(TDateTime value);

// An existing regular file opened for writing its time, locked against every
// other opener; -1 when it is missing, not a regular file, without any write
// permission bit (even for root), not writable, or locked by someone else.
// Never creates or truncates. Every handle above 0 is open; -1 is not.
int OpenFileForWrite(const QByteArray& path);

// Sets only the modification time of an open file (access time, creation
// time and contents untouched). 0 on success; otherwise an errno value:
// EINVAL for a file date that is not a valid date and time, the system's
// error, or ERANGE when the file kept a time other than the one set (a file
// system that cannot hold it).
int WriteFileDate(int handle, TFileDate fileDate);

// The checked open and time write, relative to a folder descriptor, for
// every caller that must learn why a file failed (Change, a later undo).
// Each failure gives an errno-like cause: the system's own, or
//   EISDIR / EINVAL  a folder / another kind of entry that is not a file,
//   EROFS            no write permission bit at all (read-only, even for root),
//   EWOULDBLOCK      another process holds a flock or a fcntl/lockf lock,
//   ERANGE           the file kept another time than the one set (its former
//                    time has been put back),
//   EOVERFLOW        a local date without an instant.
// What a look at a file found (a statx of its path, which gives the birth
// time where the file system keeps one, or an fstat of an open file, which
// does not); error is 0 or the errno of the look.
struct TFileStatus {
    int error = 0;
    quint64 device = 0;
    quint64 inode = 0;
    quint8 type = 0; // (st_mode & S_IFMT) >> 12
    struct timespec modificationTime { };
    qint64 changeTime = 0; // nanoseconds since 1970
    qint64 birthTime = 0; // nanoseconds since 1970; 0 where the file system keeps none

    static TFileStatus FromStat(const struct stat& info);
    static TFileStatus Failed(int error);
};

// Nanoseconds since 1970, or 0 beyond the range of 64 bits.
qint64 NanosecondsOf(const struct timespec& time);

// The status of name relative to folder (links followed), as statx gives it.
TFileStatus StatusAt(int folder, const QByteArray& name);

struct TOpenFile {
    int handle = -1; // above 0 when open
    struct timespec formerTime { }; // the modification time when opened
    TFileStatus status; // of the file opened
};

// Opens name (bytes, relative to folder; AT_FDCWD or a full path also work)
// for writing its time: O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, never
// created or truncated, then checks its type and write bits and takes both a
// flock and an open-file-description write lock. handle stays -1 on failure.
TOpenFile OpenFileForTimeAt(int folder, const QByteArray& name, int& cause);

// Sets the modification time (exactly, nanoseconds included; the access time
// untouched), reads it back (into `after` when given) and, when the file kept
// another time, puts back file.formerTime and gives ERANGE. 0 on success.
int SetModificationTime(
    const TOpenFile& file, const struct timespec& time, TFileStatus* after = nullptr);

// The instant a file date is written as: its local time by UnixSecondsOf.
std::optional<struct timespec> InstantOfFileDate(TFileDate fileDate);

// The modification time of name relative to folder (links followed), and the
// file date it reads as; nullopt when ReadFileDate would give -1.
struct TFileTime {
    struct timespec instant { };
    TFileDate fileDate = NoFileDate;
};
std::optional<TFileTime> ReadFileTimeAt(int folder, const QByteArray& name);
// The same for a modification time already read.
std::optional<TFileTime> FileTimeOfInstant(const struct timespec& instant);

// Whether a valid file date's local time is shown once, twice or never.
TLocalTimeKind KindOfFileDate(TFileDate fileDate);

// An instant as it is written: to two seconds, as a file date holds it.
struct timespec TwoSecondInstant(const struct timespec& instant);

// Closes a handle above 0; errors are ignored.
void CloseFileHandle(int handle);

// Local time now, from the clock in filetime/clock.h.
TDateTime CurrentDateTime();

// The day of date with the time of day of time: both are cut to their whole
// days as 32-bit integers, toward zero.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

// The date in the locale's short date format, the year always with four digits.
QString DateToText(TDateTime value, const QLocale& locale = QLocale::system());

// Hours, minutes and seconds with the locale's time separator, its leading
// zero rule for the hours and, on a 12-hour clock, its AM/PM designator on the
// side the locale puts it.
QString TimeToText(TDateTime value, const QLocale& locale = QLocale::system());

// The time of day of an instant as the file holds it: TimeToText of its
// whole second, then, where there is one, the fraction of the second after
// the locale's decimal point without trailing zeros ("09:09:09.9"); empty
// when the instant has no local time.
QString ExactTimeToText(const struct timespec& instant, const QLocale& locale = QLocale::system());

// Test seam: the call that sets the times of an open file. A test puts in one
// that keeps another time, as a file system with a narrower range does.
namespace FileTimeTestHooks {
using SetTimesFunction = int (*)(int fd, const struct timespec times[2]);
void SetTimesFunctionForTest(SetTimesFunction setTimes);
void ResetTimesFunction();
} // namespace FileTimeTestHooks
