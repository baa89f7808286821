// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/journal.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
// About ten million files of long names; a larger file is not read at all.
constexpr off_t MaxJournalSize = off_t(1) << 30;

const char* const LastName = "last-change.journal";
const char* const NextName = "next-change.journal";
const char* const TemporaryPattern = ".next-change.XXXXXX";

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

QByteArray pathIn(const QByteArray& folder, const char* name)
{
    return JoinPath(folder, name);
}

int writeAllOrErrno(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// Opens a journal file and learns its size; fd stays -1 on failure.
int openFile(const QByteArray& path, int flags, int& fd, quint64& size)
{
    do
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    struct stat info;
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && !S_ISREG(info.st_mode))
        error = EINVAL;
    else if (error == 0 && info.st_size > MaxJournalSize)
        error = EFBIG; // not ours: no Change writes that much
    if (error != 0) {
        ::close(fd);
        fd = -1;
        return error;
    }
    size = quint64(info.st_size);
    return 0;
}

int readFile(const QByteArray& path, int flags, int& fd, QByteArray& contents)
{
    quint64 size = 0;
    int error = openFile(path, flags, fd, size);
    if (error != 0)
        return error;
    contents.resize(qsizetype(size));
    qsizetype have = 0;
    while (have < contents.size()) {
        const ssize_t got
            = ::pread(fd, contents.data() + have, size_t(contents.size() - have), have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            if (error != 0) {
                ::close(fd);
                fd = -1;
                return error;
            }
            break; // shrank while reading: decoding finds it truncated
        }
        have += got;
    }
    contents.truncate(have);
    return 0;
}

int syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Parents too, each new one 0700; an existing one is left as it is.
int makeFolder(const QByteArray& folder)
{
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            return 0;
    }
}

int renameSynced(const QByteArray& folder, const char* from, const char* to)
{
    if (::rename(pathIn(folder, from).constData(), pathIn(folder, to).constData()) != 0)
        return errno;
    return syncFolder(folder);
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

QByteArray EncodeJournal(const TJournal& journal)
{
    // Sized first and filled in place: a Change of many files journals
    // megabytes, which growing by appends would copy again and again.
    qsizetype recordsSize = 0;
    for (const TJournalEntry& entry : journal.entries)
        recordsSize += RecordFixedSize + entry.name.size();
    const qsizetype count = journal.entries.size();
    const qsizetype checked = HeaderSize + journal.folder.size() + recordsSize;
    QByteArray out(checked + ChecksumSize + count * SlotSize, Qt::Uninitialized);
    TWriter writer(out.data());
    writer.putRaw(Magic, sizeof Magic);
    writer.put<quint32>(Version);
    writer.put<quint32>(quint32(journal.folder.size()));
    writer.put<quint64>(quint64(count));
    writer.put<quint64>(quint64(recordsSize));
    writer.putTime(journal.changeTime);
    writer.put<quint32>(0);
    writer.putRaw(journal.folder.constData(), size_t(journal.folder.size()));
    for (const TJournalEntry& entry : journal.entries) {
        writer.put<quint64>(entry.device);
        writer.put<quint64>(entry.inode);
        writer.putTime(entry.formerTime);
        writer.putTime(entry.writtenTime);
        writer.put<quint8>(entry.type);
        writer.putBytes<quint16>(entry.name);
    }
    writer.put<quint64>(crc64(out.constData(), checked));
    for (const TJournalEntry& entry : journal.entries) {
        writer.put<qint64>(entry.seen.change);
        writer.put<qint64>(entry.seen.birth);
        writer.put<quint8>(quint8(entry.state));
    }
    return out;
}

namespace {
// Where a decoder takes the file's bytes from: copies size bytes at offset
// into data, and gives 0, or -1 when they are not all there.
using TByteSource = std::function<int(quint64 offset, char* data, qsizetype size)>;

// Reads a part of the file front to back through a window of fixed size, so
// that a journal of a million files is never in memory whole.
class TSequentialReader {
public:
    static constexpr qsizetype Window = qsizetype(1) << 20;

    TSequentialReader(const TByteSource& source, quint64 start, quint64 end)
        : m_source(source)
        , m_next(start)
        , m_end(end)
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
            QByteArray buffer(kept + fresh, Qt::Uninitialized);
            std::memcpy(buffer.data(), m_buffer.constData() + m_at, size_t(kept));
            if (fresh > 0 && m_source(m_next, buffer.data() + kept, fresh) != 0)
                return nullptr;
            m_next += quint64(fresh);
            m_buffer = std::move(buffer);
            m_at = 0;
        }
        const char* data = m_buffer.constData() + m_at;
        m_at += size;
        return data;
    }
    bool atEnd() const { return m_at == m_buffer.size() && m_next == m_end; }

private:
    const TByteSource& m_source;
    quint64 m_next;
    quint64 m_end;
    QByteArray m_buffer;
    qsizetype m_at = 0;
};

// The one decoder: the header and the sizes first, then the checksum over
// everything it covers, and only then the fields, read a window at a time.
TJournalDecodeError decodeFrom(const TByteSource& source, quint64 fileSize, TJournal& journal)
{
    journal = TJournal();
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

    quint64 crc = ~quint64(0);
    {
        TSequentialReader all(source, 0, checked);
        for (quint64 left = checked; left > 0;) {
            const qsizetype size
                = qsizetype(std::min<quint64>(left, quint64(TSequentialReader::Window)));
            const char* data = all.next(size);
            if (data == nullptr)
                return TJournalDecodeError::Truncated;
            crc = crc64Update(crc, data, size);
            left -= quint64(size);
        }
    }
    char sum[ChecksumSize];
    if (source(checked, sum, ChecksumSize) != 0)
        return TJournalDecodeError::Truncated;
    if (~crc != qFromLittleEndian<quint64>(sum))
        return TJournalDecodeError::ChecksumMismatch;

    decoded.folder.resize(qsizetype(folderSize));
    if (source(HeaderSize, decoded.folder.data(), qsizetype(folderSize)) != 0)
        return TJournalDecodeError::Truncated;
    if (!isValidFolder(decoded.folder))
        return TJournalDecodeError::BadField;

    // The names, each ended by a NUL as the system calls want them, in one
    // block that the journal keeps: one allocation for the whole file rather
    // than one per name. The entries' names point into it.
    decoded.storage.resize(qsizetype(recordsSize - count * RecordFixedSize + count));
    char* stored = decoded.storage.data();
    const char* storageEnd = stored + decoded.storage.size();
    decoded.entries.resize(qsizetype(count));
    TSequentialReader records(source, HeaderSize + folderSize, checked);
    for (TJournalEntry& entry : decoded.entries) {
        const char* fixed = records.next(RecordFixedSize);
        if (fixed == nullptr)
            return TJournalDecodeError::BadField;
        TReader record(fixed, RecordFixedSize);
        quint16 nameSize = 0;
        if (!record.get(entry.device) || !record.get(entry.inode)
            || !record.getTime(entry.formerTime) || !record.getTime(entry.writtenTime)
            || !record.get(entry.type) || !record.get(nameSize) || entry.type > MaxFileType
            || storageEnd - stored < qsizetype(nameSize) + 1)
            return TJournalDecodeError::BadField;
        const char* name = records.next(nameSize);
        if (name == nullptr)
            return TJournalDecodeError::BadField;
        std::memcpy(stored, name, nameSize);
        stored[nameSize] = '\0';
        entry.name = QByteArray::fromRawData(stored, nameSize);
        stored += nameSize + 1;
        if (!isValidName(entry.name))
            return TJournalDecodeError::BadField;
    }
    // Bytes after the last record belong to no entry: not a journal we wrote.
    if (!records.atEnd())
        return TJournalDecodeError::BadField;
    TSequentialReader slotsPart(source, checked + ChecksumSize, fileSize);
    for (TJournalEntry& entry : decoded.entries) {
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

// Decodes an open journal file of the given size: 0, the errno of reading,
// or EBADMSG with `decodeError` saying why it was refused.
int decodeFile(int fd, quint64 size, TJournal& journal, TJournalDecodeError& decodeError)
{
    int error = 0;
    decodeError = decodeFrom(sourceOf(fd, error), size, journal);
    if (error != 0) {
        journal = TJournal();
        return error;
    }
    return decodeError == TJournalDecodeError::None ? 0 : EBADMSG;
}
} // namespace

TJournalDecodeError DecodeJournal(const QByteArray& bytes, TJournal& journal)
{
    return decodeFrom(sourceOf(bytes), quint64(bytes.size()), journal);
}

QByteArray JournalFolder()
{
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    if (stateHome.startsWith('/'))
        return stateHome + "/stampkin";
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        home = QFile::encodeName(QDir::homePath());
    return home + "/.local/state/stampkin";
}

void RecoverJournal(const QByteArray& folder)
{
    int fd = -1;
    QByteArray contents;
    if (readFile(pathIn(folder, NextName), O_RDONLY, fd, contents) != 0)
        return;
    // A writer holds its next journal locked: that Change is still running
    // (in this program or in another instance of it).
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (inUse)
        return;
    TJournal journal;
    bool touched = false;
    if (DecodeJournal(contents, journal) == TJournalDecodeError::None) {
        for (const TJournalEntry& entry : journal.entries)
            touched = touched || entry.state != TJournalState::Pending;
    }
    if (touched)
        renameSynced(folder, NextName, LastName);
    else if (::unlink(pathIn(folder, NextName).constData()) == 0)
        syncFolder(folder);
}

TJournalLoad LoadJournal(const QByteArray& folder)
{
    RecoverJournal(folder);
    TJournalLoad load;
    int fd = -1;
    quint64 size = 0;
    load.error = openFile(pathIn(folder, LastName), O_RDONLY, fd, size);
    if (load.error != 0)
        return load;
    const int error = decodeFile(fd, size, load.journal, load.decodeError);
    ::close(fd);
    if (error != EBADMSG)
        load.error = error;
    return load;
}

bool JournalExists(const QByteArray& folder)
{
    RecoverJournal(folder);
    struct stat info;
    return ::lstat(pathIn(folder, LastName).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

int RemoveJournal(const QByteArray& folder)
{
    if (::unlink(pathIn(folder, LastName).constData()) != 0)
        return errno == ENOENT ? 0 : errno;
    return syncFolder(folder);
}

TJournalWriter::~TJournalWriter()
{
    Finish();
}

int TJournalWriter::Begin(const QByteArray& folder, const TJournal& journal)
{
    Finish();
    if (!isValidFolder(journal.folder))
        return EINVAL;
    for (const TJournalEntry& entry : journal.entries) {
        if (entry.name.size() > MaxNameLength)
            return ENAMETOOLONG; // no file system here makes such names
    }
    if (const int error = makeFolder(folder))
        return error;
    RecoverJournal(folder);

    QByteArray temporary = pathIn(folder, TemporaryPattern);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    const QByteArray contents = EncodeJournal(journal);
    int error = ::fchmod(fd, 0600) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (error == 0)
        error = writeAllOrErrno(fd, contents.constData(), contents.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), pathIn(folder, NextName).constData()) != 0)
        error = errno;
    if (error == 0)
        error = syncFolder(folder);
    if (error != 0) {
        ::close(fd);
        ::unlink(temporary.constData());
        ::unlink(pathIn(folder, NextName).constData());
        return error;
    }
    m_fd = fd;
    m_folder = folder;
    m_count = int(journal.entries.size());
    m_slotsOffset = quint64(contents.size() - m_count * SlotSize);
    m_isNext = true;
    m_lastSync = std::chrono::steady_clock::now();
    mapSlots(quint64(contents.size()));
    return 0;
}

int TJournalWriter::OpenLast(const QByteArray& folder, TJournal& journal)
{
    Finish();
    RecoverJournal(folder);
    int fd = -1;
    quint64 size = 0;
    if (const int error = openFile(pathIn(folder, LastName), O_RDWR, fd, size))
        return error;
    TJournalDecodeError decodeError = TJournalDecodeError::None;
    if (const int error = decodeFile(fd, size, journal, decodeError)) {
        ::close(fd);
        return error;
    }
    m_fd = fd;
    m_folder = folder;
    m_count = int(journal.entries.size());
    m_slotsOffset = size - quint64(m_count) * SlotSize;
    m_isNext = false;
    m_lastSync = std::chrono::steady_clock::now();
    mapSlots(size);
    return 0;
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
    if (state == TJournalState::Done && m_isNext)
        return promote();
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

bool TJournalWriter::IsStillLast() const
{
    struct stat opened { };
    struct stat last { };
    return m_fd >= 0 && !m_isNext && ::fstat(m_fd, &opened) == 0
        && ::lstat(pathIn(m_folder, LastName).constData(), &last) == 0
        && opened.st_dev == last.st_dev && opened.st_ino == last.st_ino;
}

// The first file is done: from here the last journal must be this one. Its
// contents are on disk since Begin; its slots need not be before the move:
// should the system go down before they are, the moved journal names that
// file Pending, and Undo puts back a Pending file that holds the written time.
int TJournalWriter::promote()
{
    if (const int error = renameSynced(m_folder, NextName, LastName))
        return error;
    m_isNext = false;
    return 0;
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

int TJournalWriter::Finish()
{
    if (m_fd < 0)
        return 0;
    int error = Sync();
    if (m_map != nullptr)
        ::munmap(m_map, m_mapLength);
    m_map = nullptr;
    m_slots = nullptr;
    ::close(m_fd);
    m_fd = -1;
    if (m_isNext) {
        m_isNext = false;
        const int removeError
            = ::unlink(pathIn(m_folder, NextName).constData()) == 0 ? syncFolder(m_folder) : errno;
        if (error == 0)
            error = removeError;
    }
    return error;
}
