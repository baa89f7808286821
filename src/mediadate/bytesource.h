// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Where the date readers take their bytes from: positioned reads of a file
// the caller has already opened and checked (the descriptor is never
// reopened by name, and its offset is left where it was), or of bytes in
// memory, which the tests and the fuzz target use.
class TByteSource {
public:
    virtual ~TByteSource() = default;

    // The size of the whole file; negative when it cannot be had.
    virtual qint64 Size() = 0;
    // Up to length bytes from offset into buffer: the number read, 0 at the
    // end, negative on a read error.
    virtual qint64 ReadAt(qint64 offset, char* buffer, qint64 length) = 0;
};

// The size may be given from the caller's own fstat of the descriptor, which
// its checked open makes anyway; when negative it is asked for here.
class TDescriptorSource final : public TByteSource {
public:
    explicit TDescriptorSource(int descriptor, qint64 size = -1)
        : descriptor_(descriptor)
        , size_(size)
    {
    }
    qint64 Size() override;
    qint64 ReadAt(qint64 offset, char* buffer, qint64 length) override;

private:
    int descriptor_;
    qint64 size_;
};

// The bytes are not copied: they must outlive the source.
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(QByteArrayView bytes)
        : bytes_(bytes)
    {
    }
    qint64 Size() override { return bytes_.size(); }
    qint64 ReadAt(qint64 offset, char* buffer, qint64 length) override;

private:
    QByteArrayView bytes_;
};
