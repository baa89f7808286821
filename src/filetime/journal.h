// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

#include <time.h>

#include <QByteArray>
#include <QList>
#include <QString>

// The undo journal of a Change: for each considered file what it was and
// what the Change writes, and how far the Change got.
//
// A Change writes its journal before any file is touched (atomically: a
// temporary file in the journal folder, written, fsync'ed, renamed, the
// folder fsync'ed), and it becomes the one Undo takes back once its walk has
// ended, so that a Change that changed nothing leaves the previous journal
// alone (the folder's rules are below). The state of each file
// is a byte of its own at the end of the file, overwritten in place: a
// one-byte write cannot tear, and the checksummed part never changes. Beside
// it the entry keeps what the Change saw of the file once it wrote it.

// The state byte of one entry. Started is written before the file is touched,
// so a kill between the two leaves no changed file marked Pending.
enum class TJournalState : quint8 {
    Pending = 0,
    Started = 1,
    Done = 2,
    Failed = 3,
    PutBack = 4, // Undo put the former time back (or found it there)
};

// What a file's status showed after the Change wrote it: its change time and,
// where the file system keeps one, its birth time, as nanoseconds since 1970
// (0: not seen). A file whose change time moved since was touched again, and
// one with another birth time was made anew, even under the same inode.
struct TSeenTimes {
    qint64 change = 0;
    qint64 birth = 0;
};

// A time as an entry keeps it: seconds and nanoseconds in 12 bytes rather
// than a timespec's 16 (a million entries are held at once by an Undo), and
// converted to and from a timespec where it is used.
class TEntryTime {
public:
    TEntryTime() = default;
    TEntryTime(const struct timespec& time)
        : m_secondsLow(quint32(quint64(time.tv_sec)))
        , m_secondsHigh(quint32(quint64(time.tv_sec) >> 32))
        , m_nanoseconds(quint32(time.tv_nsec))
    {
    }
    operator struct timespec() const
    {
        struct timespec time = {};
        time.tv_sec = time_t(qint64(quint64(m_secondsHigh) << 32 | m_secondsLow));
        time.tv_nsec = long(m_nanoseconds);
        return time;
    }

private:
    quint32 m_secondsLow = 0;
    quint32 m_secondsHigh = 0;
    quint32 m_nanoseconds = 0;
};

// What Undo's look found for an entry (undo.h).
enum class TUndoDecision : quint8;

struct TJournalEntry {
    quint64 device = 0;
    quint64 inode = 0;
    TEntryTime formerTime; // the modification time before the Change
    TEntryTime writtenTime; // the time the Change writes
    TSeenTimes seen; // after the Change wrote it
    quint32 nameAt = 0; // where its name starts in the journal's names
    quint8 type = 0; // the file's type bits (st_mode & S_IFMT) >> 12; 0: not looked at
    TJournalState state = TJournalState::Pending;
    // Set by Undo's look, kept here rather than in a list of its own beside
    // the entries; NotTouched until then. Not part of the file.
    TUndoDecision undo {};
};
static_assert(sizeof(TJournalEntry) == 64, "an entry packs into 64 bytes");

struct TJournal {
    QByteArray folder; // absolute, as bytes: the folder of every entry
    struct timespec changeTime = {}; // when the Change started (UTC instant)
    QList<TJournalEntry> entries;
    // Every entry's name, one component as bytes, each ended by a NUL (as the
    // system calls want them), in entry order: one block for all the names
    // rather than an allocation for each.
    QByteArray names;

    // The name of entry `index` (empty for an index out of range), pointing
    // into `names`: valid while the journal is unchanged.
    QByteArray NameOf(qsizetype index) const
    {
        if (index < 0 || index >= entries.size())
            return {};
        const qsizetype at = entries.at(index).nameAt;
        const qsizetype end
            = index + 1 < entries.size() ? entries.at(index + 1).nameAt : names.size();
        if (at >= end || end > names.size())
            return {};
        return QByteArray::fromRawData(names.constData() + at, end - at - 1);
    }
    // Adds an entry with that name; its nameAt is set here. Throws
    // std::length_error once the names no longer fit the entries' offsets.
    void Append(TJournalEntry entry, const QByteArray& name);
    // Room for that many entries and bytes of names, so that a big journal is
    // allocated once, at its size.
    void Reserve(qsizetype count, qsizetype nameBytes);
};

// Seconds and nanoseconds both equal.
bool SameTime(const struct timespec& a, const struct timespec& b);

// The whole file for a journal, and back. Decoding refuses anything that is
// not exactly a journal of this version: wrong magic or version, a size that
// does not add up, a checksum that differs, a field out of range or an
// unknown state byte. A refused journal is never undone.
QByteArray EncodeJournal(const TJournal& journal);
// How far the reading or writing of a journal got, in entries, asked every
// few thousand entries; false stops it, as the user's Cancel does.
using TJournalProgress = std::function<bool(int done, int total)>;
// Where an encoder puts the file's bytes, in order: 0, or an errno that ends it.
using TJournalSink = std::function<int(const char* data, qsizetype size)>;
// The same bytes as EncodeJournal, a window at a time: 0, or the sink's
// errno; `cancelled` is set when the progress stopped it.
int EncodeJournalTo(const TJournal& journal, const TJournalSink& sink,
    const TJournalProgress& progress = {}, bool* cancelled = nullptr);
qsizetype EncodedJournalSize(const TJournal& journal);
enum class TJournalDecodeError {
    None,
    NotAJournal, // magic
    UnknownVersion,
    Truncated, // or longer than its header says
    ChecksumMismatch,
    BadField, // a length, a name, nanoseconds or a state byte out of range
};
TJournalDecodeError DecodeJournal(const QByteArray& bytes, TJournal& journal);
// Decodes an open journal file of that size, read once, a window at a time:
// 0 with decodeError saying whether it was refused, the errno of reading, or
// ECANCELED when the progress stopped it (the journal is then empty).
int DecodeJournalFile(int fd, quint64 size, TJournal& journal, TJournalDecodeError& decodeError,
    const TJournalProgress& progress = {});
// The checksum a journal carries after its records (CRC-64/XZ).
quint64 JournalChecksum(const char* data, qsizetype size);

// The journal folder (programfolders.h): $XDG_STATE_HOME/stampkin, or
// ~/.local/state/stampkin. Not created; empty when there is none.
QByteArray JournalFolder();

// The folder and the journals in it (journalfolder.cpp).
//
// Each Change has a journal of its own, named with a sequence number: while
// its walk runs, "next-change-<n>.journal", held under an exclusive flock by
// its writer; once the walk has ended and changed at least one file,
// "last-change-<m>.journal", m above every number in the folder. The journal
// Undo takes back is the last one with the highest number whose file is not
// locked: the Change whose walk ended most recently. Names are only ever made
// with rename-without-replace, so no program replaces another's journal, and
// a journal is removed only by whoever holds its lock.
//
// The folder and every journal in it must belong to the user running the
// program and be writable by nobody else; otherwise nothing there is read or
// written, and the refusal is the cause causeJournalNotOwn. Journal files are
// opened without blocking and without following a link, and anything but a
// regular file of at most the size limit is refused and set aside (renamed to
// "<name>.refused"), so that it is not met again.
//
// Causes, besides errno values, for the folder as a whole:
inline constexpr int causeJournalNotOwn = -20; // another user's, or others may write it
inline constexpr int causeNoJournalFolder = -21; // no absolute HOME and no XDG_STATE_HOME

// The reason a journal folder or journal is not used, in words: one
// translated sentence, naming the errno groups of the journal's start
// (permission, read-only volume, full disk, quota) in their own words.
QString JournalReasonText(int cause);

struct TJournalLoad {
    int error = 0; // errno or cause of reading; ENOENT when there is no journal
    TJournalDecodeError decodeError = TJournalDecodeError::None;
    TJournal journal; // empty unless both are clear
    QByteArray file; // the journal's name in the folder, when there was one
    bool setAside = false; // refused for what it is, and renamed aside
    bool ok() const { return error == 0 && decodeError == TJournalDecodeError::None; }
    // A journal that does not decode can never be undone and may go; one
    // that cannot be read now (permissions, an I/O error) may be later.
    bool broken() const { return error == 0 && decodeError != TJournalDecodeError::None; }
};

// A next journal left by a Change that was killed (its lock is gone with its
// process) is made the last one when one of its files was started, the older
// last ones going, and removed otherwise; a running Change's journal is left
// alone. Load, Find, a writer's Begin and the end of a walk do this first,
// so the numbers follow the order in which walks ended.
void RecoverJournal(const QByteArray& folder);
TJournalLoad LoadJournal(const QByteArray& folder);

// Whether Undo has something to do or to say: a last journal is there
// (which Load may still refuse), or the folder is refused with a cause.
struct TJournalPresence {
    bool present = false;
    int refusal = 0; // a cause why the folder is not used; 0 when it is
};
TJournalPresence FindJournal(const QByteArray& folder);
bool JournalExists(const QByteArray& folder); // FindJournal(folder).present

// Removes the named journal unless another program holds it. 0, or the
// errno of removing; a journal that is gone is not an error.
int RemoveJournal(const QByteArray& folder, const QByteArray& file);
// Removes every journal whose walk has ended (and the leftovers of killed
// ones), so that Undo takes back nothing made before: for a Change that
// goes ahead without a journal of its own. A running Change's journal stays.
// 0, or the first errno or cause.
int DropJournals(const QByteArray& folder);

// An open journal whose state bytes are updated as the files are done.
class TJournalWriter {
public:
    TJournalWriter() = default;
    ~TJournalWriter(); // Finish()
    TJournalWriter(const TJournalWriter&) = delete;
    TJournalWriter& operator=(const TJournalWriter&) = delete;

    // For a Change: writes the journal as a next one, durably, before any
    // file is touched, and holds it locked until Finish. Also removes the
    // temporary files of killed Changes. 0, an errno or a cause, or
    // ECANCELED when the progress stopped it; on failure or a Cancel its
    // file is removed unnamed, and the last journal stays the last.
    int Begin(
        const QByteArray& folder, const TJournal& journal, const TJournalProgress& progress = {});
    // For an Undo: opens the last journal, which must decode, to mark entries
    // PutBack, and holds it locked until Finish. 0, an errno or a cause,
    // EWOULDBLOCK while another program undoes it, EBADMSG for a journal
    // that does not decode, or ECANCELED when the progress stopped the
    // reading (the journal is left as it was, and closed).
    int OpenLast(
        const QByteArray& folder, TJournal& journal, const TJournalProgress& progress = {});
    // The journal's name in its folder (kept after Finish, and after an
    // OpenLast that failed on it), and whether that failure set it aside.
    const QByteArray& FileName() const { return m_name; }
    bool SetAside() const { return m_setAside; }

    // Overwrites one entry's state byte. 0 or an errno. The byte is in the
    // page cache at once, so a kill of the program
    // never loses it; it reaches the disk with the next Sync. A Change marks
    // each file Started, writes its time, then marks it Done.
    int SetState(int index, TJournalState state);
    // Done, with what the read-back saw: the times first, then the state
    // byte, so that a kill between them leaves the file Started.
    int SetDone(int index, const TSeenTimes& seen);
    // Whether the journal opened by OpenLast is still the last one (another
    // program's Change may have replaced it meanwhile).
    bool IsStillLast() const;
    // fdatasync. The writer also syncs on its own once SyncInterval has
    // passed since the last sync: the times it records sit in the page cache
    // just as long (the file system commits them every few seconds), and a
    // sync per file would cost more than the Change itself.
    int Sync();
    // Syncs and closes. A Change one of whose files was done becomes the
    // last journal and removes the older ones that no program holds; one
    // none of whose files was done removes its journal, so the last one stays
    // as it was. 0 or the first errno.
    int Finish();

    static constexpr std::chrono::milliseconds SyncInterval { 200 };

private:
    int promote();
    static int checkEncodable(const TJournal& journal);
    bool anyStateDone() const;
    // m_count set: the slots of a journal file of that size, mapped.
    void openSlots(qsizetype fileSize);
    void mapSlots(quint64 fileSize);
    int writeSlotBytes(int index, int at, const char* bytes, int size);

    int m_fd = -1;
    int m_folderFd = -1; // the checked folder the journal is in
    QByteArray m_name;
    bool m_setAside = false;
    void* m_map = nullptr;
    size_t m_mapLength = 0;
    char* m_slots = nullptr; // inside m_map; null: pwrite each slot
    QByteArray m_folder;
    quint64 m_slotsOffset = 0;
    int m_count = 0;
    bool m_isNext = false; // a Change's journal not moved into place yet
    std::chrono::steady_clock::time_point m_lastSync;
    unsigned m_statesSinceClock = 0;
};
