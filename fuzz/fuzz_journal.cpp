// SPDX-License-Identifier: GPL-3.0-or-later
// The undo journal's decoder, on a file that anything may have damaged. Each
// input is decoded as it is, and again with its checksum made right, so that
// the field checks behind the checksum are reached too. A journal that
// decodes must encode to exactly the same bytes: the format has one spelling
// per journal, so anything else was accepted by mistake.

#include <QtEndian>

#include "filetime/journal.h"
#include "fuzzcheck.h"

namespace {
constexpr qsizetype HeaderSize = 48;
constexpr qsizetype ChecksumSize = 8;

void decodeAndCheck(const QByteArray& bytes)
{
    TJournal journal;
    if (DecodeJournal(bytes, journal) == TJournalDecodeError::None)
        FUZZ_CHECK(EncodeJournal(journal) == bytes);
    else
        FUZZ_CHECK(journal.entries.isEmpty());
}

// Puts the right checksum where the header's folder and record lengths say
// it goes.
QByteArray resealed(QByteArray bytes)
{
    if (bytes.size() < HeaderSize + ChecksumSize)
        return bytes;
    const quint64 folderSize = qFromLittleEndian<quint32>(bytes.constData() + 12);
    const quint64 recordsSize = qFromLittleEndian<quint64>(bytes.constData() + 24);
    const quint64 room = quint64(bytes.size() - HeaderSize - ChecksumSize);
    if (folderSize > room || recordsSize > room - folderSize)
        return bytes;
    const qsizetype checked = HeaderSize + qsizetype(folderSize + recordsSize);
    QByteArray sum(ChecksumSize, Qt::Uninitialized);
    qToLittleEndian(JournalChecksum(bytes.constData(), checked), sum.data());
    return bytes.replace(checked, ChecksumSize, sum);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    decodeAndCheck(bytes);
    decodeAndCheck(resealed(bytes));
    return 0;
}
