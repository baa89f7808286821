// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The readers' one view of a file: a window of at most MediaBufferSize bytes
// over a TByteSource, moved by positioned reads that are counted against the
// per-file caps. Every access names an offset and a length in the file and
// is checked against the file's size first, so an offset read from the file
// can never lead outside it.

#include <array>
#include <cstring>

#include "mediadate/bytesource.h"
#include "mediadate/mediadate.h"

namespace mediadate_detail {

class TBoundedReader {
public:
    explicit TBoundedReader(TByteSource& source);

    qint64 FileSize() const { return size_; }
    // Why the last failed Fetch failed.
    TMediaStatus Failure() const { return failure_; }

    // A pointer to length bytes (at most MediaBufferSize) at offset, valid
    // until the next Fetch; null when they are not in the file, a read fails,
    // or a cap is reached.
    const unsigned char* Fetch(qint64 offset, qint64 length);

    bool Has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }

private:
    TByteSource& source_;
    qint64 size_ = -1;
    qint64 windowStart_ = 0;
    qint64 windowLength_ = 0;
    int reads_ = 0;
    qint64 bytesRead_ = 0;
    TMediaStatus failure_ = TMediaStatus::Unreadable;
    std::array<unsigned char, MediaBufferSize> buffer_;
};

inline quint16 Get16(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
}

inline quint32 Get32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                     : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

inline quint64 Get64(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? quint64(Get32(p, true)) << 32 | Get32(p + 4, true)
                     : quint64(Get32(p + 4, false)) << 32 | Get32(p, false);
}

inline bool SameBytes(const unsigned char* p, const char* text, size_t length)
{
    return std::memcmp(p, text, length) == 0;
}

// An Exif TIFF structure that starts at base in the file and may use the
// limit bytes from there.
TMediaDate ReadTiffDates(
    TBoundedReader& reader, qint64 base, qint64 limit, const TMediaReadOptions& options);

// The ISO base media formats: HEIF/AVIF (Exif item) and MP4/QuickTime.
TMediaDate ReadIsoMediaDate(TBoundedReader& reader, const TMediaReadOptions& options);

// "YYYY:MM:DD hh:mm:ss" of Exif (also with "-" in the date), and the
// sub-second digits and "+hh:mm" offset that go with it.
std::optional<TWallTime> ParseExifDateTime(const char* text, qsizetype length);
int ParseSubSeconds(const char* text, qsizetype length);
std::optional<int> ParseOffset(const char* text, qsizetype length);
// ISO 8601 as XMP and QuickTime write it: 2019-07-12T15:30:00[.fff][Z|+hh:mm|+hhmm].
std::optional<TMediaTime> ParseIsoDateTime(const char* text, qsizetype length);
// A date that stands for no date: an epoch of a clock that was never set.
bool IsEpochPlaceholder(const TWallTime& wall);

} // namespace mediadate_detail
