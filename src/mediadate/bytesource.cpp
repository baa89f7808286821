// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediadate/bytesource.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Serves positioned reads from an open descriptor or from bytes in memory under one rule: a short
// count means that the end was met or a later read failed, and -1 that nothing was read.
qint64 TDescriptorSource::Size()
{
    if (size_ >= 0)
        return size_;
    struct stat info { };
    if (::fstat(descriptor_, &info) != 0)
        return -1;
    return info.st_size;
}

qint64 TDescriptorSource::ReadAt(qint64 offset, char* buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got
            = ::pread(descriptor_, buffer + done, size_t(length - done), offset + done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read are handed over in spite of the error, which the caller then sees
            // only as a short count.
            return done > 0 ? done : -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

qint64 TMemorySource::ReadAt(qint64 offset, char* buffer, qint64 length)
{
    if (offset < 0 || length < 0)
        return -1;
    if (offset >= bytes_.size())
        return 0;
    // With 10 bytes, offset 8 and length 5, 2 bytes are copied.
    const qint64 count = qMin(length, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, size_t(count));
    return count;
}
