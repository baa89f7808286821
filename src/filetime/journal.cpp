// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/journal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>


#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include "platform/core/filenames.h"

// The file, all integers little-endian:
//   header (48 bytes): magic "SKJOURNL", u32 version, u32 0, u64 entry count,
//     u64 length of the records, i64 + u32 the Change's time, u32 0
//   records: u64 device, u64 inode, i64 + u32 former time, i64 + u32 written
//     time, u32 + bytes folder, u32 + bytes name
//   SHA-256 of header and records (32 bytes)
//   one state byte per entry
// Binary with lengths rather than text, because names are any bytes but "/"
// and NUL (newlines included) and need no escaping this way; the version
// word lets a later program refuse or convert an older file.

namespace {
constexpr char Magic[8] = { 'S', 'K', 'J', 'O', 'U', 'R', 'N', 'L' };
constexpr quint32 Version = 1;
constexpr qsizetype HeaderSize = 48;
constexpr qsizetype RecordFixedSize = 48;
constexpr qsizetype ChecksumSize = 32;
constexpr long NanosecondsPerSecond = 1000000000;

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
    void putBytes(const QByteArray& bytes)
    {
        put<quint32>(static_cast<quint32>(bytes.size()));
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

void sha256(const char* data, qsizetype size, char* digest)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(data, size));
    const QByteArray result = hash.result();
    std::memcpy(digest, result.constData(), size_t(result.size()));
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
    bool getBytes(QByteArray& bytes)
    {
        quint32 length = 0;
        if (!get(length) || m_size - m_position < qsizetype(length))
            return false;
        bytes = QByteArray(m_data + m_position, length);
        m_position += length;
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

QByteArray EncodeJournal(const TJournal& journal)
{
    // Sized first and filled in place: a Change of many files journals
    // megabytes, which growing by appends would copy again and again.
    qsizetype recordsSize = 0;
    for (const TJournalEntry& entry : journal.entries)
        recordsSize += RecordFixedSize + entry.folder.size() + entry.name.size();
    const qsizetype count = journal.entries.size();
    QByteArray out(HeaderSize + recordsSize + ChecksumSize + count, Qt::Uninitialized);
    TWriter writer(out.data());
    writer.putRaw(Magic, sizeof Magic);
    writer.put<quint32>(Version);
    writer.put<quint32>(0);
    writer.put<quint64>(quint64(count));
    writer.put<quint64>(quint64(recordsSize));
    writer.putTime(journal.changeTime);
    writer.put<quint32>(0);
    for (const TJournalEntry& entry : journal.entries) {
        writer.put<quint64>(entry.device);
        writer.put<quint64>(entry.inode);
        writer.putTime(entry.formerTime);
        writer.putTime(entry.writtenTime);
        writer.putBytes(entry.folder);
        writer.putBytes(entry.name);
    }
    sha256(out.constData(), HeaderSize + recordsSize, writer.position());
    writer.skip(ChecksumSize);
    for (const TJournalEntry& entry : journal.entries)
        writer.put<quint8>(quint8(entry.state));
    return out;
}

TJournalDecodeError DecodeJournal(const QByteArray& bytes, TJournal& journal)
{
    journal = TJournal();
    if (bytes.size() < qsizetype(sizeof Magic))
        return TJournalDecodeError::Truncated;
    if (std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return TJournalDecodeError::NotAJournal;
    if (bytes.size() < HeaderSize)
        return TJournalDecodeError::Truncated;

    TReader header(bytes.constData() + sizeof Magic, HeaderSize - qsizetype(sizeof Magic));
    quint32 version = 0, reserved = 0, reservedEnd = 0;
    quint64 count = 0, recordsSize = 0;
    TJournal decoded;
    header.get(version);
    if (version != Version)
        return TJournalDecodeError::UnknownVersion;
    header.get(reserved);
    header.get(count);
    header.get(recordsSize);
    if (!header.getTime(decoded.changeTime) || !header.get(reservedEnd) || reserved != 0
        || reservedEnd != 0)
        return TJournalDecodeError::BadField;
    // Bounds before any sum, so that no huge count can overflow or allocate.
    const quint64 available = quint64(bytes.size() - HeaderSize);
    if (recordsSize > available || count > recordsSize / RecordFixedSize)
        return TJournalDecodeError::Truncated;
    if (quint64(HeaderSize) + recordsSize + ChecksumSize + count != quint64(bytes.size()))
        return TJournalDecodeError::Truncated;

    const qsizetype checked = HeaderSize + qsizetype(recordsSize);
    char digest[ChecksumSize];
    sha256(bytes.constData(), checked, digest);
    if (std::memcmp(digest, bytes.constData() + checked, ChecksumSize) != 0)
        return TJournalDecodeError::ChecksumMismatch;

    TReader records(bytes.constData() + HeaderSize, qsizetype(recordsSize));
    const char* states = bytes.constData() + checked + ChecksumSize;
    decoded.entries.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        TJournalEntry entry;
        if (!records.get(entry.device) || !records.get(entry.inode)
            || !records.getTime(entry.formerTime) || !records.getTime(entry.writtenTime)
            || !records.getBytes(entry.folder) || !records.getBytes(entry.name)
            || !isValidFolder(entry.folder) || !isValidName(entry.name)
            || !isValidState(quint8(states[i])))
            return TJournalDecodeError::BadField;
        entry.state = TJournalState(quint8(states[i]));
        decoded.entries.append(std::move(entry));
    }
    if (!records.atEnd())
        return TJournalDecodeError::BadField;
    journal = std::move(decoded);
    return TJournalDecodeError::None;
}

int TJournalWriter::SetState(int index, TJournalState state)
{
    if (m_fd < 0 || index < 0 || index >= m_count)
        return EINVAL;
    const char byte = char(state);
    if (m_states != nullptr) {
        m_states[index] = byte;
    } else {
        ssize_t written;
        do
            written = ::pwrite(m_fd, &byte, 1, off_t(m_flagsOffset + quint64(index)));
        while (written < 0 && errno == EINTR);
        if (written != 1)
            return written < 0 ? errno : EIO;
    }
    if (std::chrono::steady_clock::now() - m_lastSync >= SyncInterval)
        return Sync();
    return 0;
}

// Whether one of the files is marked Done, read back from the file: the
// states as they are now, whichever way they were written.
bool TJournalWriter::anyStateDone() const
{
    QByteArray states(m_count, char(TJournalState::Pending));
    qsizetype have = 0;
    while (have < states.size()) {
        const ssize_t got = ::pread(m_fd, states.data() + have, size_t(states.size() - have),
            off_t(m_flagsOffset + quint64(have)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += got;
    }
    return states.contains(char(TJournalState::Done));
}

// The state bytes are a shared mapping of the file when the system allows:
// a store there is in the page cache at once, as a write would be, for a
// fraction of a system call's cost, which a Change pays twice per file.
void TJournalWriter::mapStates(quint64 fileSize)
{
    if (m_count == 0)
        return;
    const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    const quint64 start = m_flagsOffset / page * page;
    m_mapLength = size_t(fileSize - start);
    void* map
        = ::mmap(nullptr, m_mapLength, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, off_t(start));
    if (map == MAP_FAILED)
        return; // pwrite then
    m_map = map;
    m_states = static_cast<char*>(map) + (m_flagsOffset - start);
}

int TJournalWriter::Sync()
{
    if (m_fd < 0)
        return 0;
    m_lastSync = std::chrono::steady_clock::now();
    if (m_map != nullptr && ::msync(m_map, m_mapLength, MS_SYNC) != 0)
        return errno;
    return ::fdatasync(m_fd) == 0 ? 0 : errno;
}
