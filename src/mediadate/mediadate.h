// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

class TByteSource;

// The date and time a photo or video recorded, read from its own bytes.
// This reads exactly those dates and nothing else: the Exif dates of JPEG,
// TIFF and the TIFF-based raw formats, PNG, WebP and HEIF/AVIF; XMP's
// exif:DateTimeOriginal in a JPEG whose Exif holds no date; and the creation
// times of MP4/QuickTime. It reads through a TByteSource, at most
// MaxMediaReads reads and MaxMediaBytes bytes of a file, into one buffer of
// fixed size, and follows an offset only when it stays inside the file.

inline constexpr int MaxMediaReads = 48;
inline constexpr qint64 MaxMediaBytes = 1024 * 1024;
inline constexpr qint64 MediaBufferSize = 64 * 1024;

enum class TMediaFormat { Unknown, Jpeg, Tiff, Png, WebP, Heif, QuickTime };

enum class TMediaStatus {
    Found,
    NoDate, // a photo or video, but without a date it recorded, or a zero, blank or partial one
    NotMedia, // none of the formats read here
    Unreadable, // a read failed, or the structure contradicts itself
    Truncated, // the file ends inside a structure
    TooLarge, // the date lies beyond what is read of a file
};

// Where a date came from.
enum class TMediaTag {
    None,
    DateTimeOriginal,
    DateTimeDigitized,
    DateTime, // IFD0's DateTime: the last edit; read only when asked for
    XmpDateTimeOriginal,
    QuickTimeCreationDate, // Apple's com.apple.quicktime.creationdate
    MovieHeaderCreation, // mvhd's creation time, UTC
};

// A calendar date and clock time as recorded, without a zone.
struct TWallTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const TWallTime&, const TWallTime&) = default;
};

// The wall time with the offset from UTC it was recorded in, when the file
// says. With an offset it is one instant; without, it is a local time that the
// caller places in a zone.
struct TMediaTime {
    TWallTime wall;
    int nanoseconds = 0;
    std::optional<int> offsetSeconds; // east of UTC

    bool IsInstant() const { return offsetSeconds.has_value(); }
    // Seconds since 1970-01-01 00:00 UTC; only for an instant.
    qint64 UnixSeconds() const;
};

struct TMediaDate {
    TMediaStatus status = TMediaStatus::NotMedia;
    TMediaFormat format = TMediaFormat::Unknown;
    TMediaTag tag = TMediaTag::None;
    TMediaTime time; // when found
};

struct TMediaReadOptions {
    // Fall back to IFD0's DateTime, the time of the last edit, when the file
    // holds neither DateTimeOriginal nor DateTimeDigitized.
    bool allowEditTime = false;
};

TMediaDate ReadMediaDate(TByteSource& source, const TMediaReadOptions& options = {});
// size is the file's size from the caller's fstat of the descriptor, or -1.
TMediaDate ReadMediaDateOfDescriptor(
    int descriptor, qint64 size, const TMediaReadOptions& options = {});

// The names of these, as the preview shows them.
QString MediaTagName(TMediaTag tag);
QString MediaStatusText(TMediaStatus status);

// Seconds since 1970 of a wall time read as UTC; the fields must be valid.
qint64 UnixSecondsOfUtc(const TWallTime& wall);
// Whether the fields form a date of the proleptic Gregorian calendar between
// years 1 and 9999 and a time of day.
bool IsValidWallTime(const TWallTime& wall);
