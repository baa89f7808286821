// SPDX-License-Identifier: GPL-3.0-or-later
// The journal folder: which journal is the last, who may remove which, and
// what is refused there (journal.h says the rules).
#include "filetime/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include "filetime/failurereason.h"
#include "platform/core/programfolders.h"

namespace {
// About ten million files of long names; a larger file is not read at all.
constexpr off_t MaxJournalSize = off_t(1) << 30;

const char NextPrefix[] = "next-change-";
const char LastPrefix[] = "last-change-";
const char JournalSuffix[] = ".journal";
const char TemporaryPrefix[] = ".next-change.";
const char RefusedSuffix[] = ".refused";
constexpr int SequenceDigits = 20; // every quint64

QByteArray journalName(const char* prefix, quint64 sequence)
{
    return prefix + QByteArray::number(sequence).rightJustified(SequenceDigits, '0')
        + JournalSuffix;
}

std::optional<quint64> sequenceOf(const QByteArray& name, const char* prefix)
{
    const qsizetype prefixSize = qsizetype(std::strlen(prefix));
    if (name.size() != prefixSize + SequenceDigits + qsizetype(sizeof JournalSuffix - 1)
        || !name.startsWith(prefix) || !name.endsWith(JournalSuffix))
        return std::nullopt;
    const QByteArray digits = name.mid(prefixSize, SequenceDigits);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const quint64 sequence = digits.toULongLong(&ok);
    return ok ? std::optional<quint64>(sequence) : std::nullopt;
}

// The user's own, as ssh asks of its files: owned by the effective user and
// writable by nobody else.
int ownership(const struct stat& info)
{
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return causeJournalNotOwn;
    return 0;
}

int closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return saved;
}

int syncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0 ? 0 : errno;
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

// The journal folder, open and checked; every name is then used relative to
// it, so that what was checked is what is used.
class TFolder {
public:
    explicit TFolder(const QByteArray& path)
    {
        if (path.isEmpty()) {
            m_error = causeNoJournalFolder;
            return;
        }
        do
            m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat info { };
        m_error = ::fstat(m_fd, &info) == 0 ? ownership(info) : errno;
        if (m_error != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    int Error() const { return m_error; }
    int Fd() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
    int m_error = 0;
};

struct TListing {
    QList<quint64> next; // each sorted, highest first
    QList<quint64> last;
    QList<QByteArray> temporary;
    quint64 highest = 0;
};

TListing listFolder(int folderFd)
{
    TListing listing;
    const int fd = ::dup(folderFd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return listing;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (const std::optional<quint64> next = sequenceOf(name, NextPrefix)) {
            listing.next.append(*next);
            listing.highest = std::max(listing.highest, *next);
        } else if (const std::optional<quint64> last = sequenceOf(name, LastPrefix)) {
            listing.last.append(*last);
            listing.highest = std::max(listing.highest, *last);
        } else if (name.startsWith(TemporaryPrefix)) {
            listing.temporary.append(name);
        }
    }
    ::closedir(dir);
    std::sort(listing.next.begin(), listing.next.end(), std::greater<>());
    std::sort(listing.last.begin(), listing.last.end(), std::greater<>());
    return listing;
}

// Opens a journal without blocking (a FIFO or a device never waits for a
// peer) and without following a link, checked on the descriptor to be a
// regular file of the user's own within the size limit. 0, an errno, or
// causeNotRegularFile or causeJournalNotOwn; EFBIG for a file too large.
int openJournal(int folderFd, const QByteArray& name, int access, int& fd, struct stat& info)
{
    fd = -1;
    // What is not a regular file is not even opened: opening some devices
    // does something.
    if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return causeNotRegularFile;
    do
        fd = ::openat(
            folderFd, name.constData(), access | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ELOOP ? causeNotRegularFile : errno;
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && !S_ISREG(info.st_mode))
        error = causeNotRegularFile;
    if (error == 0)
        error = ownership(info);
    if (error == 0 && info.st_size > MaxJournalSize)
        error = EFBIG; // not ours: no Change writes that much
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

// Refused for what it is rather than for what it says: met again and again
// otherwise, as it never goes away on its own.
bool isSetAside(int error)
{
    return error == causeNotRegularFile || error == causeJournalNotOwn || error == EFBIG;
}

void setAside(int folderFd, const QByteArray& name)
{
    if (::renameat(folderFd, name.constData(), folderFd, (name + RefusedSuffix).constData()) == 0)
        syncFolder(folderFd);
}

// Reads and decodes an open journal of that size. 0, or the errno of
// reading (decodeError is then None).
int decodeOpen(int fd, quint64 size, TJournal& journal, TJournalDecodeError& decodeError,
    const TJournalProgress& progress = {})
{
    return DecodeJournalFile(fd, size, journal, decodeError, progress);
}

// Whether the name still is the file open at fd: names are never replaced,
// but one may have been removed and made anew since it was opened.
bool stillNamed(int folderFd, const QByteArray& name, int fd)
{
    struct stat named {
    }, opened {};
    return ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino;
}

// Removes a regular file of the folder that no program holds locked; the
// lock is taken for the removal, so no writer can be using it meanwhile.
// Where the folder does not let it go (permissions), a journal that must
// not be undone is emptied instead, which leaves it one that never decodes.
// 0, EWOULDBLOCK when it is held, or an errno; a name that is gone is 0.
int removeUnheld(int folderFd, const QByteArray& name, bool emptyWhenKept = false)
{
    int fd = -1;
    struct stat info { };
    int error = openJournal(folderFd, name, emptyWhenKept ? O_RDWR : O_RDONLY, fd, info);
    if (error == ENOENT)
        return 0;
    if (error != 0 && isSetAside(error)) {
        // Not a journal of ours to read; its name may still go.
        return ::unlinkat(folderFd, name.constData(), 0) == 0 || errno == ENOENT ? 0 : errno;
    }
    if (error != 0)
        return error;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    else if (stillNamed(folderFd, name, fd) && ::unlinkat(folderFd, name.constData(), 0) != 0)
        error = errno;
    if (emptyWhenKept && (error == EACCES || error == EPERM))
        error = ::ftruncate(fd, 0) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Renames without replacing anything: a name that is taken stays with its
// file. Falls back to a hard link where the file system lacks the flag, and
// to a checked rename where it has no hard links either.
int renameNoReplace(int folderFd, const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(folderFd, from.constData(), folderFd, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::linkat(folderFd, from.constData(), folderFd, to.constData(), 0) == 0) {
        ::unlinkat(folderFd, from.constData(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    struct stat taken { };
    if (::fstatat(folderFd, to.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folderFd, from.constData(), folderFd, to.constData()) == 0 ? 0 : errno;
}

// Gives the file a name with a sequence above every one in the folder.
int renameToNewSequence(int folderFd, const QByteArray& from, const char* prefix, QByteArray& to)
{
    quint64 sequence = listFolder(folderFd).highest + 1;
    for (int attempt = 0; attempt < 1000; ++attempt, ++sequence) {
        const QByteArray name = journalName(prefix, sequence);
        const int error = renameNoReplace(folderFd, from, name);
        if (error == 0)
            to = name; // only then: a name taken is another program's journal
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

bool anyTouched(const TJournal& journal)
{
    return std::any_of(journal.entries.begin(), journal.entries.end(),
        [](const TJournalEntry& entry) { return entry.state != TJournalState::Pending; });
}

// Removes every last journal numbered below `sequence` that no program
// holds: an Undo takes back one Change only.
void removeOlder(int folderFd, quint64 sequence)
{
    for (const quint64 older : listFolder(folderFd).last) {
        if (older < sequence)
            removeUnheld(folderFd, journalName(LastPrefix, older));
    }
}

// The next journals whose Change was killed: made last when one of their
// files was started, removed otherwise (or when they do not decode). Every
// walk that ends recovers first, so the numbers follow the order in which
// the walks ended, a kill being an end: a killed walk found now ended after
// every last journal there, and those go.
void recover(int folderFd)
{
    const TListing listing = listFolder(folderFd);
    bool changed = false;
    quint64 newest = 0;
    // Oldest first, so that the newest killed Change ends highest.
    for (auto it = listing.next.crbegin(); it != listing.next.crend(); ++it) {
        const QByteArray name = journalName(NextPrefix, *it);
        int fd = -1;
        struct stat info { };
        const int error = openJournal(folderFd, name, O_RDONLY, fd, info);
        if (error != 0) {
            if (isSetAside(error)) {
                setAside(folderFd, name);
                changed = true;
            }
            continue; // kept: it may be readable later
        }
        // Its writer holds it: that Change is still running, here or in
        // another program.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(folderFd, name, fd)) {
            ::close(fd);
            continue;
        }
        TJournal journal;
        TJournalDecodeError decodeError = TJournalDecodeError::None;
        if (decodeOpen(fd, quint64(info.st_size), journal, decodeError) != 0) {
            ::close(fd);
            continue;
        }
        QByteArray last;
        if (decodeError != TJournalDecodeError::None || !anyTouched(journal))
            ::unlinkat(folderFd, name.constData(), 0);
        else if (renameToNewSequence(folderFd, name, LastPrefix, last) == 0)
            newest = *sequenceOf(last, LastPrefix); // otherwise kept for a later try
        changed = true;
        ::close(fd); // the lock goes only once the name has
    }
    if (newest != 0)
        removeOlder(folderFd, newest);
    if (changed)
        syncFolder(folderFd);
}

// The temporary files of a Change's start killed before it named its
// journal. One being written now is locked by its writer.
void removeLeftovers(int folderFd, const TListing& listing)
{
    bool removed = false;
    for (const QByteArray& name : listing.temporary)
        removed = removeUnheld(folderFd, name) == 0 || removed;
    if (removed)
        syncFolder(folderFd);
}

// The last journal opened, its lock taken (shared to read, to be left alone
// while an Undo elsewhere holds it; exclusive to write).
struct TOpenedLast {
    int error = ENOENT;
    bool setAside = false;
    QByteArray name;
    int fd = -1;
    quint64 size = 0;
};

TOpenedLast openLast(int folderFd, int access, int lock)
{
    TOpenedLast opened;
    recover(folderFd);
    for (const quint64 sequence : listFolder(folderFd).last) {
        opened.name = journalName(LastPrefix, sequence);
        struct stat info { };
        opened.error = openJournal(folderFd, opened.name, access, opened.fd, info);
        if (opened.error == ENOENT)
            continue; // removed by another program since the listing
        if (opened.error != 0) {
            if (isSetAside(opened.error)) {
                setAside(folderFd, opened.name);
                opened.setAside = true;
            }
            return opened;
        }
        if (::flock(opened.fd, lock | LOCK_NB) != 0) {
            opened.error = errno; // EWOULDBLOCK: an Undo in another program
        } else {
            opened.size = quint64(info.st_size);
            // Older ones, left by an Undo that held them while a walk ended,
            // are superseded: Undo takes back one Change only.
            removeOlder(folderFd, sequence);
        }
        if (opened.error != 0) {
            ::close(opened.fd);
            opened.fd = -1;
        }
        return opened;
    }
    opened.name.clear();
    opened.error = ENOENT;
    return opened;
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

// Writes a journal into a new file a window at a time. Each part is handed
// to the disk as soon as it is written and waited for one part later, so
// that the fsync at the end has little left to do: on a slow disk the wait
// is spread over the writing, between the progress's questions, rather than
// spent in one call at its end. The fsync is what counts; a file system
// that cannot start its writes early is only slower to sync.
class TJournalFileSink {
public:
    explicit TJournalFileSink(int fd)
        : m_fd(fd)
    {
    }
    int operator()(const char* data, qsizetype size)
    {
        if (const int error = writeAllOrErrno(m_fd, data, size))
            return error;
        m_written += quint64(size);
        if (m_written - m_started >= Part) {
            if (m_started > m_waited)
                ::sync_file_range(m_fd, off_t(m_waited), off_t(m_started - m_waited),
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE
                        | SYNC_FILE_RANGE_WAIT_AFTER);
            ::sync_file_range(
                m_fd, off_t(m_started), off_t(m_written - m_started), SYNC_FILE_RANGE_WRITE);
            m_waited = m_started;
            m_started = m_written;
        }
        return 0;
    }

private:
    static constexpr quint64 Part = quint64(8) << 20;
    int m_fd;
    quint64 m_written = 0;
    quint64 m_started = 0; // written back from here on, not waited for
    quint64 m_waited = 0; // on the disk up to here
};

// A new temporary file, locked before anything is written to it, so that no
// leftover sweep in another program takes it away.
int createTemporary(int folderFd, QByteArray& name, int& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryPrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        do
            fd = ::openat(folderFd, name.constData(),
                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(folderFd, name, fd))
            return ::fchmod(fd, 0600) == 0 ? 0 : closeKeepingErrno(fd);
        ::close(fd); // swept between its making and its lock: another one
    }
    return EEXIST;
}
} // namespace

QByteArray JournalFolder()
{
    return StateFolder();
}

QString JournalReasonText(int cause)
{
    const char* source = nullptr;
    switch (cause) {
    case causeJournalNotOwn:
        source = QT_TRANSLATE_NOOP(
            "Journal", "It belongs to another user, or other users can write to it.");
        break;
    case causeNoJournalFolder:
        source = QT_TRANSLATE_NOOP(
            "Journal", "There is no folder for it: HOME is not set to an absolute path.");
        break;
    case EACCES:
    case EPERM:
        source = QT_TRANSLATE_NOOP("Journal", "The folder's permissions do not allow it.");
        break;
    case EROFS:
        source = QT_TRANSLATE_NOOP("Journal", "The folder is on a read-only volume.");
        break;
    case ENOSPC:
        source = QT_TRANSLATE_NOOP("Journal", "The disk is full.");
        break;
    case EDQUOT:
        source = QT_TRANSLATE_NOOP("Journal", "The disk quota is used up.");
        break;
    case ENOENT:
    case ENOTDIR:
        source = QT_TRANSLATE_NOOP("Journal", "A folder on its path is missing or not a folder.");
        break;
    case EFBIG:
        source = QT_TRANSLATE_NOOP("Journal", "It is larger than any record of a change.");
        break;
    case EWOULDBLOCK:
        source = QT_TRANSLATE_NOOP("Journal", "Another program is using it.");
        break;
    case causeNotRegularFile:
        source = QT_TRANSLATE_NOOP("Journal", "It is not a regular file.");
        break;
    default:
        return FailureReasonText(cause);
    }
    return QCoreApplication::translate("Journal", source);
}

void RecoverJournal(const QByteArray& folder)
{
    const TFolder opened(folder);
    if (opened.Error() == 0)
        recover(opened.Fd());
}

TJournalLoad LoadJournal(const QByteArray& folder)
{
    TJournalLoad load;
    const TFolder opened(folder);
    if (opened.Error() != 0) {
        load.error = opened.Error();
        return load;
    }
    TOpenedLast last = openLast(opened.Fd(), O_RDONLY, LOCK_SH);
    load.error = last.error;
    load.file = last.name;
    load.setAside = last.setAside;
    if (last.fd >= 0) {
        load.error = decodeOpen(last.fd, last.size, load.journal, load.decodeError);
        ::close(last.fd);
    }
    return load;
}

TJournalPresence FindJournal(const QByteArray& folder)
{
    TJournalPresence presence;
    const TFolder opened(folder);
    if (opened.Error() != 0) {
        // No folder yet is no journal; one that cannot be used says why.
        const int error = opened.Error();
        if (error != ENOENT && error != causeNoJournalFolder)
            presence.refusal = error;
        return presence;
    }
    recover(opened.Fd());
    presence.present = !listFolder(opened.Fd()).last.isEmpty();
    return presence;
}

bool JournalExists(const QByteArray& folder)
{
    return FindJournal(folder).present;
}

int RemoveJournal(const QByteArray& folder, const QByteArray& file)
{
    if (!sequenceOf(file, LastPrefix))
        return file.isEmpty() ? 0 : EINVAL;
    const TFolder opened(folder);
    if (opened.Error() != 0)
        return opened.Error() == ENOENT ? 0 : opened.Error();
    if (const int error = removeUnheld(opened.Fd(), file))
        return error;
    return syncFolder(opened.Fd());
}

int DropJournals(const QByteArray& folder)
{
    const TFolder opened(folder);
    if (opened.Error() != 0)
        return opened.Error() == ENOENT ? 0 : opened.Error();
    const TListing listing = listFolder(opened.Fd());
    int first = 0;
    const auto drop = [&](const QByteArray& name) {
        const int error = removeUnheld(opened.Fd(), name, true);
        if (first == 0 && error != EWOULDBLOCK)
            first = error;
    };
    for (const quint64 sequence : listing.last)
        drop(journalName(LastPrefix, sequence));
    for (const quint64 sequence : listing.next)
        drop(journalName(NextPrefix, sequence));
    for (const QByteArray& name : listing.temporary)
        drop(name);
    const int syncError = syncFolder(opened.Fd());
    return first != 0 ? first : syncError;
}

TJournalWriter::~TJournalWriter()
{
    Finish();
}

int TJournalWriter::Begin(
    const QByteArray& folder, const TJournal& journal, const TJournalProgress& progress)
{
    Finish();
    if (folder.isEmpty())
        return causeNoJournalFolder;
    if (const int error = checkEncodable(journal))
        return error;
    if (const int error = makeFolder(folder))
        return error;
    TFolder opened(folder);
    if (opened.Error() != 0)
        return opened.Error();
    const int folderFd = opened.Fd();
    removeLeftovers(folderFd, listFolder(folderFd));
    recover(folderFd);

    QByteArray temporary;
    int fd = -1;
    if (const int error = createTemporary(folderFd, temporary, fd))
        return error;
    bool cancelled = false;
    int error = EncodeJournalTo(journal, TJournalFileSink(fd), progress, &cancelled);
    if (error == 0 && cancelled)
        error = ECANCELED;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    QByteArray name;
    if (error == 0)
        error = renameToNewSequence(folderFd, temporary, NextPrefix, name);
    if (error == 0)
        error = syncFolder(folderFd);
    if (error != 0) {
        // Removed while still locked: nobody else ever sees it as a Change.
        ::unlinkat(folderFd, temporary.constData(), 0);
        if (!name.isEmpty())
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
        return error;
    }
    m_fd = fd;
    m_folderFd = opened.Release();
    m_folder = folder;
    m_name = name;
    m_count = int(journal.entries.size());
    m_isNext = true;
    struct stat written { };
    openSlots(::fstat(fd, &written) == 0 ? qsizetype(written.st_size) : EncodedJournalSize(journal));
    return 0;
}

int TJournalWriter::OpenLast(
    const QByteArray& folder, TJournal& journal, const TJournalProgress& progress)
{
    Finish();
    m_name.clear();
    m_setAside = false;
    TFolder opened(folder);
    if (opened.Error() != 0)
        return opened.Error();
    TOpenedLast last = openLast(opened.Fd(), O_RDWR, LOCK_EX);
    m_name = last.name;
    m_setAside = last.setAside;
    if (last.error != 0)
        return last.error;
    TJournalDecodeError decodeError = TJournalDecodeError::None;
    int error = decodeOpen(last.fd, last.size, journal, decodeError, progress);
    if (error == 0 && decodeError != TJournalDecodeError::None)
        error = EBADMSG;
    if (error != 0) {
        ::close(last.fd);
        return error;
    }
    m_fd = last.fd;
    m_folderFd = opened.Release();
    m_folder = folder;
    m_name = last.name;
    m_count = int(journal.entries.size());
    m_isNext = false;
    openSlots(qsizetype(last.size));
    return 0;
}

bool TJournalWriter::IsStillLast() const
{
    if (m_fd < 0 || m_isNext)
        return false;
    const QList<quint64> last = listFolder(m_folderFd).last;
    return !last.isEmpty() && journalName(LastPrefix, last.first()) == m_name
        && stillNamed(m_folderFd, m_name, m_fd);
}

// The walk has ended and changed a file: its journal becomes the last, and
// the older last ones (no program holding them) go, so that Undo takes back
// this Change and nothing before it. Walks killed before this one ended are
// recovered first, so that they count as older. Done while the lock is
// still held.
int TJournalWriter::promote()
{
    recover(m_folderFd);
    QByteArray last;
    if (const int error = renameToNewSequence(m_folderFd, m_name, LastPrefix, last))
        return error;
    m_name = last;
    removeOlder(m_folderFd, *sequenceOf(last, LastPrefix));
    return syncFolder(m_folderFd);
}

int TJournalWriter::Finish()
{
    if (m_fd < 0)
        return 0;
    int error = Sync();
    const bool anyDone = m_isNext && anyStateDone();
    if (m_map != nullptr)
        ::munmap(m_map, m_mapLength);
    m_map = nullptr;
    m_slots = nullptr;
    if (m_isNext) {
        m_isNext = false;
        int moveError = 0;
        if (anyDone)
            moveError = promote();
        else
            moveError = ::unlinkat(m_folderFd, m_name.constData(), 0) == 0 ? syncFolder(m_folderFd)
                                                                           : errno;
        if (error == 0)
            error = moveError;
    }
    ::close(m_fd);
    m_fd = -1;
    ::close(m_folderFd);
    m_folderFd = -1;
    return error;
}
