// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/journal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "platform/core/filenames.h"

// The file, all integers little-endian:
//   header (48 bytes): magic "SKJOURNL", u32 version, u32 length of the
//     folder, u64 entry count, u64 length of the records, i64 + u32 the
//     Change's time, u32 0
//   the folder's bytes, once for every entry
//   records: u64 device, u64 inode, i64 + u32 former time, i64 + u32 written
//     time, u8 type, u16 + bytes name (43 bytes and the name)
//   CRC-64 of header, folder and records (8 bytes)
//   one slot per entry, overwritten in place: i64 + i64 the change and birth
//     times seen after the write, u8 state (17 bytes)
// Binary with lengths rather than text, because names are any bytes but "/"
// and NUL (newlines included) and need no escaping this way; the version
// word lets a later program refuse or convert an older file.
//
// The checksum guards against accidents, not forgers: only its owner can
// write the file. A CRC-64 finds every flipped bit and every damaged run of
// up to 64 bits, and lets any other damage through with odds of 2^-64; with
// eight tables it costs about one cycle a byte, a tenth of a SHA-256 here.

namespace {
constexpr char Magic[8] = { 'S', 'K', 'J', 'O', 'U', 'R', 'N', 'L' };
constexpr quint32 Version = 2;
constexpr qsizetype HeaderSize = 48;
constexpr qsizetype RecordFixedSize = 43;
constexpr qsizetype ChecksumSize = 8;
constexpr qsizetype SlotSize = 17;
constexpr qsizetype SlotStateAt = 16;
constexpr long NanosecondsPerSecond = 1000000000;
constexpr quint8 MaxFileType = 15;
constexpr qsizetype MaxNameLength = 0xffff;

// Writes forward into a buffer already of the right size.
class TWriter {
public:
    explicit TWriter(char* data)
        : m_position(data)
    {
    }
    template <typename T> void put(T value)
    {
        qToLittleEndian(value, m_position);
        m_position += sizeof(T);
    }
    void putRaw(const char* bytes, size_t size)
    {
        std::memcpy(m_position, bytes, size);
        m_position += size;
    }
    template <typename Length> void putBytes(const QByteArray& bytes)
    {
        put<Length>(static_cast<Length>(bytes.size()));
        putRaw(bytes.constData(), size_t(bytes.size()));
    }
    void putTime(const struct timespec& time)
    {
        put<qint64>(time.tv_sec);
        put<quint32>(static_cast<quint32>(time.tv_nsec));
    }
    void skip(qsizetype size) { m_position += size; }
    char* position() const { return m_position; }

private:
    char* m_position;
};

// CRC-64 with the ECMA-182 polynomial, bit-reflected, as XZ uses it: the
// first table is the byte-wise one, each further one a byte later, so that
// eight bytes go through eight lookups at once.
struct TCrcTables {
    quint64 table[8][256];
};

constexpr TCrcTables makeCrcTables()
{
    constexpr quint64 Polynomial = 0xC96C5795D7870F42ull;
    TCrcTables tables {};
    for (int byte = 0; byte < 256; ++byte) {
        quint64 crc = quint64(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (crc >> 1) ^ Polynomial : crc >> 1;
        tables.table[0][byte] = crc;
    }
    for (int k = 1; k < 8; ++k) {
        for (int byte = 0; byte < 256; ++byte) {
            const quint64 previous = tables.table[k - 1][byte];
            tables.table[k][byte] = (previous >> 8) ^ tables.table[0][previous & 0xff];
        }
    }
    return tables;
}

constexpr TCrcTables CrcTables = makeCrcTables();

// Goes on from a running state (start with ~0, end with ~state).
quint64 crc64Update(quint64 crc, const char* data, qsizetype size)
{
    const auto& t = CrcTables.table;
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    while (size >= 8) {
        crc ^= qFromLittleEndian<quint64>(bytes);
        crc = t[7][crc & 0xff] ^ t[6][(crc >> 8) & 0xff] ^ t[5][(crc >> 16) & 0xff]
            ^ t[4][(crc >> 24) & 0xff] ^ t[3][(crc >> 32) & 0xff] ^ t[2][(crc >> 40) & 0xff]
            ^ t[1][(crc >> 48) & 0xff] ^ t[0][crc >> 56];
        bytes += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = t[0][(crc ^ *bytes++) & 0xff] ^ (crc >> 8);
    return crc;
}

quint64 crc64(const char* data, qsizetype size)
{
    return ~crc64Update(~quint64(0), data, size);
}

// Reads forward through the records; every read checks the bounds first.
class TReader {
public:
    TReader(const char* data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }
    template <typename T> bool get(T& value)
    {
        if (m_size - m_position < qsizetype(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_data + m_position);
        m_position += sizeof(T);
        return true;
    }
    // The bytes stay where they are: the caller keeps the data alive.
    template <typename Length> bool getBytes(QByteArray& bytes)
    {
        Length length = 0;
        if (!get(length) || m_size - m_position < qsizetype(length))
            return false;
        bytes = QByteArray::fromRawData(m_data + m_position, qsizetype(length));
        m_position += qsizetype(length);
        return true;
    }
    bool getTime(struct timespec& time)
    {
        qint64 seconds = 0;
        quint32 nanoseconds = 0;
        if (!get(seconds) || !get(nanoseconds) || nanoseconds >= NanosecondsPerSecond)
            return false;
        time.tv_sec = static_cast<time_t>(seconds);
        time.tv_nsec = static_cast<long>(nanoseconds);
        return true;
    }
    bool atEnd() const { return m_position == m_size; }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
};

bool isValidFolder(const QByteArray& folder)
{
    return folder.startsWith('/') && !folder.contains('\0');
}

bool isValidName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/')
        && !name.contains('\0');
}

bool isValidState(quint8 state)
{
    return state <= quint8(TJournalState::PutBack);
}

} // namespace

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

quint64 JournalChecksum(const char* data, qsizetype size)
{
    return crc64(data, size);
}

void TJournal::Append(TJournalEntry entry, const QByteArray& name)
{
    if (names.size() > qsizetype(std::numeric_limits<quint32>::max()) - name.size())
        throw std::length_error("journal names beyond 4 GiB");
    entry.nameAt = quint32(names.size());
    names.append(name);
    names.append('\0');
    entries.append(entry);
}

void TJournal::Reserve(qsizetype count, qsizetype nameBytes)
{
    entries.reserve(count);
    names.reserve(nameBytes + count);
}

namespace {
// From the names as NameOf gives them, so that the header says what the
// records hold whatever the block holds beside them.
qsizetype recordsSizeOf(const TJournal& journal)
{
    const qsizetype count = journal.entries.size();
    qsizetype size = count * RecordFixedSize;
    for (qsizetype i = 0; i < count; ++i)
        size += journal.NameOf(i).size();
    return size;
}
} // namespace

qsizetype EncodedJournalSize(const TJournal& journal)
{
    return HeaderSize + journal.folder.size() + recordsSizeOf(journal) + ChecksumSize
        + journal.entries.size() * SlotSize;
}

int EncodeJournalTo(const TJournal& journal, const TJournalSink& sink,
    const TJournalProgress& progress, bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
    const qsizetype count = journal.entries.size();
    const qsizetype recordsSize = recordsSizeOf(journal);
    // A window at a time: the file is never in memory whole, and the
    // progress is asked between windows.
    constexpr qsizetype Window = qsizetype(1) << 20;
    QByteArray buffer(Window + RecordFixedSize + MaxNameLength, Qt::Uninitialized);
    TWriter writer(buffer.data());
    quint64 crc = ~quint64(0);
    bool checksummed = true;
    const auto flush = [&]() {
        const qsizetype size = writer.position() - buffer.constData();
        if (checksummed)
            crc = crc64Update(crc, buffer.constData(), size);
        writer = TWriter(buffer.data());
        return size > 0 ? sink(buffer.constData(), size) : 0;
    };
    const auto stopped = [&](qsizetype done) {
        if (!progress || progress(int(done), int(count)))
            return false;
        if (cancelled != nullptr)
            *cancelled = true;
        return true;
    };
    if (stopped(0))
        return 0;

    writer.putRaw(Magic, sizeof Magic);
    writer.put<quint32>(Version);
    writer.put<quint32>(quint32(journal.folder.size()));
    writer.put<quint64>(quint64(count));
    writer.put<quint64>(quint64(recordsSize));
    writer.putTime(journal.changeTime);
    writer.put<quint32>(0);
    if (const int error = flush())
        return error;
    crc = crc64Update(crc, journal.folder.constData(), journal.folder.size());
    if (const int error = sink(journal.folder.constData(), journal.folder.size()))
        return error;
    for (qsizetype i = 0; i < count; ++i) {
        const TJournalEntry& entry = journal.entries.at(i);
        writer.put<quint64>(entry.device);
        writer.put<quint64>(entry.inode);
        writer.putTime(entry.formerTime);
        writer.putTime(entry.writtenTime);
        writer.put<quint8>(entry.type);
        writer.putBytes<quint16>(journal.NameOf(i));
        if (writer.position() - buffer.constData() >= Window) {
            if (const int error = flush())
                return error;
            if (stopped(i + 1))
                return 0;
        }
    }
    if (const int error = flush())
        return error;
    checksummed = false;
    writer.put<quint64>(~crc);
    for (qsizetype i = 0; i < count; ++i) {
        const TJournalEntry& entry = journal.entries.at(i);
        writer.put<qint64>(entry.seen.change);
        writer.put<qint64>(entry.seen.birth);
        writer.put<quint8>(quint8(entry.state));
        if (writer.position() - buffer.constData() >= Window) {
            if (const int error = flush())
                return error;
        }
    }
    return flush();
}

QByteArray EncodeJournal(const TJournal& journal)
{
    QByteArray out;
    out.reserve(EncodedJournalSize(journal));
    EncodeJournalTo(journal, [&out](const char* data, qsizetype size) {
        out.append(data, size);
        return 0;
    });
    return out;
}

namespace {
// Where a decoder takes the file's bytes from: copies size bytes at offset
// into data, and gives 0, or -1 when they are not all there.
using TByteSource = std::function<int(quint64 offset, char* data, qsizetype size)>;

// Reads a part of the file front to back through a window of fixed size, so
// that a journal of a million files is never in memory whole; with a
// checksum given, every byte read goes through it on the way.
class TSequentialReader {
public:
    static constexpr qsizetype Window = qsizetype(1) << 20;

    TSequentialReader(const TByteSource& source, quint64 start, quint64 end, quint64* crc = nullptr)
        : m_source(source)
        , m_next(start)
        , m_end(end)
        , m_crc(crc)
    {
    }
    // The next size bytes (at most a window), or null past the end or when
    // the source fails.
    const char* next(qsizetype size)
    {
        if (m_buffer.size() - m_at < size) {
            const qsizetype kept = m_buffer.size() - m_at;
            const qsizetype fresh = qsizetype(std::min<quint64>(m_end - m_next, quint64(Window)));
            if (size > Window || kept + fresh < size)
                return nullptr;
            // The same two windows' room every time: nothing allocated per window.
            if (m_spare.size() < kept + fresh)
                m_spare.resize(Window * 2);
            std::memmove(m_spare.data(), m_buffer.constData() + m_at, size_t(kept));
            if (fresh > 0 && m_source(m_next, m_spare.data() + kept, fresh) != 0)
                return nullptr;
            if (m_crc != nullptr)
                *m_crc = crc64Update(*m_crc, m_spare.constData() + kept, fresh);
            m_next += quint64(fresh);
            std::swap(m_buffer, m_spare);
            m_buffer.resize(kept + fresh);
            m_at = 0;
        }
        const char* data = m_buffer.constData() + m_at;
        m_at += size;
        return data;
    }
    // The rest, read through to the end (for the checksum); false when the
    // source fails.
    bool skipToEnd()
    {
        m_at = m_buffer.size();
        while (m_next < m_end) {
            const qsizetype size = qsizetype(std::min<quint64>(m_end - m_next, quint64(Window)));
            if (next(size) == nullptr)
                return false;
        }
        m_at = m_buffer.size();
        return true;
    }
    bool atEnd() const { return m_at == m_buffer.size() && m_next == m_end; }

private:
    const TByteSource& m_source;
    quint64 m_next;
    quint64 m_end;
    quint64* m_crc;
    QByteArray m_buffer;
    QByteArray m_spare;
    qsizetype m_at = 0;
};

// How often a decoder asks its progress, in entries.
constexpr int ProgressEvery = 4096;

// The one decoder, in one pass over the file: the header and the sizes
// first, then the fields as they come, the checksum taken over the same
// bytes on the way. A damaged file is refused as a checksum mismatch
// whatever its fields read as; a field out of range only counts once the
// checksum holds.
TJournalDecodeError decodeFrom(const TByteSource& source, quint64 fileSize, TJournal& journal,
    const TJournalProgress& progress, bool& cancelled)
{
    journal = TJournal();
    cancelled = false;
    char head[HeaderSize];
    const qsizetype headSize = qsizetype(std::min<quint64>(fileSize, HeaderSize));
    if (source(0, head, headSize) != 0)
        return TJournalDecodeError::Truncated;
    if (headSize < qsizetype(sizeof Magic))
        return TJournalDecodeError::Truncated;
    if (std::memcmp(head, Magic, sizeof Magic) != 0)
        return TJournalDecodeError::NotAJournal;
    if (headSize < HeaderSize)
        return TJournalDecodeError::Truncated;

    TReader header(head + sizeof Magic, HeaderSize - qsizetype(sizeof Magic));
    quint32 version = 0, folderSize = 0, reserved = 0;
    quint64 count = 0, recordsSize = 0;
    TJournal decoded;
    header.get(version);
    if (version != Version)
        return TJournalDecodeError::UnknownVersion;
    header.get(folderSize);
    header.get(count);
    header.get(recordsSize);
    if (!header.getTime(decoded.changeTime) || !header.get(reserved) || reserved != 0)
        return TJournalDecodeError::BadField;
    // Bounds before any sum, so that no huge count can overflow or allocate.
    const quint64 available = fileSize - HeaderSize;
    if (folderSize > available || recordsSize > available - folderSize
        || count > recordsSize / RecordFixedSize)
        return TJournalDecodeError::Truncated;
    const quint64 checked = quint64(HeaderSize) + folderSize + recordsSize;
    if (checked + ChecksumSize + count * SlotSize != fileSize)
        return TJournalDecodeError::Truncated;
    const int total = int(count);
    const auto stopped = [&](int done) {
        cancelled = progress && !progress(done, total);
        return cancelled;
    };
    if (stopped(0))
        return TJournalDecodeError::None;

    quint64 crc = ~quint64(0);
    TSequentialReader part(source, 0, checked, &crc);
    if (part.next(HeaderSize) == nullptr)
        return TJournalDecodeError::Truncated;
    decoded.folder.resize(qsizetype(folderSize));
    for (qsizetype at = 0; at < decoded.folder.size();) {
        const qsizetype size = std::min(decoded.folder.size() - at, TSequentialReader::Window);
        const char* bytes = part.next(size);
        if (bytes == nullptr)
            return TJournalDecodeError::Truncated;
        std::memcpy(decoded.folder.data() + at, bytes, size_t(size));
        at += size;
    }
    TJournalDecodeError fieldError
        = isValidFolder(decoded.folder) ? TJournalDecodeError::None : TJournalDecodeError::BadField;

    // The names go into the journal's one block, at the size the header
    // gives (each with its NUL in place of its length word).
    decoded.names.resize(qsizetype(recordsSize - count * RecordFixedSize + count));
    char* stored = decoded.names.data();
    const char* namesEnd = stored + decoded.names.size();
    decoded.entries.resize(qsizetype(count));
    for (int i = 0; i < total && fieldError == TJournalDecodeError::None; ++i) {
        if (i % ProgressEvery == 0 && i > 0 && stopped(i))
            return TJournalDecodeError::None;
        TJournalEntry& entry = decoded.entries[i];
        const char* fixed = part.next(RecordFixedSize);
        TReader record(fixed, fixed != nullptr ? RecordFixedSize : 0);
        quint16 nameSize = 0;
        struct timespec former = {}, written = {};
        if (!record.get(entry.device) || !record.get(entry.inode) || !record.getTime(former)
            || !record.getTime(written) || !record.get(entry.type) || !record.get(nameSize)
            || entry.type > MaxFileType || namesEnd - stored < qsizetype(nameSize) + 1) {
            fieldError = TJournalDecodeError::BadField;
            break;
        }
        entry.formerTime = former;
        entry.writtenTime = written;
        const char* name = part.next(nameSize);
        if (name == nullptr) {
            fieldError = TJournalDecodeError::BadField;
            break;
        }
        std::memcpy(stored, name, nameSize);
        stored[nameSize] = '\0';
        entry.nameAt = quint32(stored - decoded.names.constData());
        if (!isValidName(QByteArray::fromRawData(stored, nameSize)))
            fieldError = TJournalDecodeError::BadField;
        stored += nameSize + 1;
    }
    // Bytes after the last record belong to no entry: not a journal we wrote.
    if (fieldError == TJournalDecodeError::None && !part.atEnd())
        fieldError = TJournalDecodeError::BadField;
    if (!part.skipToEnd())
        return TJournalDecodeError::Truncated;
    char sum[ChecksumSize];
    if (source(checked, sum, ChecksumSize) != 0)
        return TJournalDecodeError::Truncated;
    if (~crc != qFromLittleEndian<quint64>(sum))
        return TJournalDecodeError::ChecksumMismatch;
    if (fieldError != TJournalDecodeError::None)
        return fieldError;

    TSequentialReader slotsPart(source, checked + ChecksumSize, fileSize);
    for (int i = 0; i < total; ++i) {
        if (i % ProgressEvery == 0 && i > 0 && stopped(total))
            return TJournalDecodeError::None;
        TJournalEntry& entry = decoded.entries[i];
        const char* slot = slotsPart.next(SlotSize);
        quint8 state = 0;
        TReader reader(slot, slot != nullptr ? SlotSize : 0);
        if (!reader.get(entry.seen.change) || !reader.get(entry.seen.birth) || !reader.get(state)
            || !isValidState(state))
            return TJournalDecodeError::BadField;
        entry.state = TJournalState(state);
    }
    journal = std::move(decoded);
    return TJournalDecodeError::None;
}

TByteSource sourceOf(const QByteArray& bytes)
{
    return [&bytes](quint64 offset, char* data, qsizetype size) {
        if (offset > quint64(bytes.size()) || quint64(size) > quint64(bytes.size()) - offset)
            return -1;
        std::memcpy(data, bytes.constData() + offset, size_t(size));
        return 0;
    };
}

// pread, for a file that may shrink under us; errno is kept for the caller.
TByteSource sourceOf(int fd, int& error)
{
    return [fd, &error](quint64 offset, char* data, qsizetype size) {
        while (size > 0) {
            const ssize_t got = ::pread(fd, data, size_t(size), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got < 0 && error == 0)
                    error = errno;
                return -1;
            }
            data += got;
            size -= got;
            offset += quint64(got);
        }
        return 0;
    };
}
} // namespace

TJournalDecodeError DecodeJournal(const QByteArray& bytes, TJournal& journal)
{
    bool cancelled = false;
    return decodeFrom(sourceOf(bytes), quint64(bytes.size()), journal, {}, cancelled);
}

int DecodeJournalFile(int fd, quint64 size, TJournal& journal, TJournalDecodeError& decodeError,
    const TJournalProgress& progress)
{
    int error = 0;
    bool cancelled = false;
    decodeError = decodeFrom(sourceOf(fd, error), size, journal, progress, cancelled);
    if (error != 0 || cancelled) {
        journal = TJournal();
        decodeError = TJournalDecodeError::None;
        return cancelled ? ECANCELED : error;
    }
    return 0;
}

int TJournalWriter::checkEncodable(const TJournal& journal)
{
    if (!isValidFolder(journal.folder))
        return EINVAL;
    for (qsizetype i = 0; i < journal.entries.size(); ++i) {
        if (journal.NameOf(i).size() > MaxNameLength)
            return ENAMETOOLONG; // no file system here makes such names
    }
    return 0;
}

void TJournalWriter::openSlots(qsizetype fileSize)
{
    m_slotsOffset = quint64(fileSize - qsizetype(m_count) * SlotSize);
    m_lastSync = std::chrono::steady_clock::now();
    mapSlots(quint64(fileSize));
}

int TJournalWriter::writeSlotBytes(int index, int at, const char* bytes, int size)
{
    const quint64 offset = quint64(index) * SlotSize + quint64(at);
    if (m_slots != nullptr) {
        std::memcpy(m_slots + offset, bytes, size_t(size));
        return 0;
    }
    ssize_t written;
    do
        written = ::pwrite(m_fd, bytes, size_t(size), off_t(m_slotsOffset + offset));
    while (written < 0 && errno == EINTR);
    if (written != size)
        return written < 0 ? errno : EIO;
    return 0;
}

int TJournalWriter::SetState(int index, TJournalState state)
{
    if (m_fd < 0 || index < 0 || index >= m_count)
        return EINVAL;
    const char byte = char(state);
    if (const int error = writeSlotBytes(index, int(SlotStateAt), &byte, 1))
        return error;
    // The clock is read every few states: a file takes microseconds, so the
    // interval is still kept to within a fraction of a millisecond.
    if ((++m_statesSinceClock & 63) == 0
        && std::chrono::steady_clock::now() - m_lastSync >= SyncInterval)
        return Sync();
    return 0;
}

int TJournalWriter::SetDone(int index, const TSeenTimes& seen)
{
    if (m_fd < 0 || index < 0 || index >= m_count)
        return EINVAL;
    char bytes[SlotStateAt];
    qToLittleEndian(seen.change, bytes);
    qToLittleEndian(seen.birth, bytes + 8);
    if (const int error = writeSlotBytes(index, 0, bytes, int(SlotStateAt)))
        return error;
    // Another reader of the mapping sees the times before the state.
    std::atomic_thread_fence(std::memory_order_release);
    return SetState(index, TJournalState::Done);
}

// Whether one of the files is marked Done: in the mapping, or read back
// from the file in one go where there is none.
bool TJournalWriter::anyStateDone() const
{
    const qsizetype size = qsizetype(m_count) * SlotSize;
    QByteArray read;
    const char* slotBytes = m_slots;
    int count = m_count;
    if (slotBytes == nullptr) {
        read.resize(size);
        qsizetype have = 0;
        while (have < size) {
            const ssize_t got = ::pread(m_fd, read.data() + have, size_t(size - have),
                off_t(m_slotsOffset + quint64(have)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            have += got;
        }
        slotBytes = read.constData();
        count = int(have / SlotSize);
    }
    for (int i = 0; i < count; ++i) {
        if (slotBytes[qsizetype(i) * SlotSize + SlotStateAt] == char(TJournalState::Done))
            return true;
    }
    return false;
}

// The slots are a shared mapping of the file when the system allows:
// a store there is in the page cache at once, as a write would be, for a
// fraction of a system call's cost, which a Change pays twice per file.
void TJournalWriter::mapSlots(quint64 fileSize)
{
    if (m_count == 0)
        return;
    const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    const quint64 start = m_slotsOffset / page * page;
    m_mapLength = size_t(fileSize - start);
    void* map
        = ::mmap(nullptr, m_mapLength, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, off_t(start));
    if (map == MAP_FAILED)
        return; // pwrite then
    m_map = map;
    m_slots = static_cast<char*>(map) + (m_slotsOffset - start);
}

int TJournalWriter::Sync()
{
    if (m_fd < 0)
        return 0;
    m_lastSync = std::chrono::steady_clock::now();
    // The slots' pages are the file's own page cache: fdatasync writes them
    // as it writes what pwrite put there (an msync would sync twice).
    if (::fdatasync(m_fd) != 0)
        return errno;
    // Written, they need not stay in this program's memory: a walk of a
    // million files would otherwise keep every page of its slots. The page
    // cache keeps them, and a later store maps them in again.
    if (m_map != nullptr)
        ::madvise(m_map, m_mapLength, MADV_DONTNEED);
    return 0;
}
