// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediadate/boundedreader.h"

namespace mediadate_detail {

namespace {
// The first read takes what serves a JPEG whole; later ones follow an offset
// and take less.
constexpr qint64 LaterReadSize = 16 * 1024;
} // namespace

TBoundedReader::TBoundedReader(TByteSource& source)
    : source_(source)
    , size_(source.Size())
{
}

const unsigned char* TBoundedReader::Fetch(qint64 offset, qint64 length)
{
    if (size_ < 0) {
        failure_ = TMediaStatus::Unreadable;
        return nullptr;
    }
    if (length > MediaBufferSize || !Has(offset, length)) {
        failure_ = length > MediaBufferSize ? TMediaStatus::TooLarge : TMediaStatus::Truncated;
        return nullptr;
    }
    if (offset >= windowStart_ && offset - windowStart_ <= windowLength_ - length)
        return buffer_.data() + (offset - windowStart_);

    qint64 want = qMax(length, reads_ == 0 ? MediaBufferSize : LaterReadSize);
    want = qMin(want, size_ - offset);
    want = qMin(want, MaxMediaBytes - bytesRead_);
    if (reads_ >= MaxMediaReads || want < length) {
        failure_ = TMediaStatus::TooLarge;
        return nullptr;
    }
    ++reads_;
    bytesRead_ += want;
    const qint64 got = source_.ReadAt(offset, reinterpret_cast<char*>(buffer_.data()), want);
    if (got < 0) {
        windowLength_ = 0;
        failure_ = TMediaStatus::Unreadable;
        return nullptr;
    }
    windowStart_ = offset;
    windowLength_ = got;
    if (got < length) {
        // The file is shorter than its size said: it shrank while being read.
        failure_ = TMediaStatus::Truncated;
        return nullptr;
    }
    return buffer_.data();
}

} // namespace mediadate_detail
