// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include <time.h>

#include <QByteArray>
#include <QList>

// The undo journal of the last Change: for each considered file what it was
// and what the Change writes, and how far the Change got.
//
// One file, "last-change.journal", in the journal folder. A Change writes its
// journal under "next-change.journal" first (atomically: a temporary file in
// the same folder, written, fsync'ed, renamed, the folder fsync'ed), and moves
// it over the last one once its first file is done, so that a Change that
// changed nothing leaves the previous journal alone. The state of each file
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

struct TJournalEntry {
    QByteArray name; // one component, as bytes, in the journal's folder; ends in a NUL
    quint64 device = 0;
    quint64 inode = 0;
    struct timespec formerTime = {}; // the modification time before the Change
    struct timespec writtenTime = {}; // the time the Change writes
    TSeenTimes seen; // after the Change wrote it
    quint8 type = 0; // the file's type bits (st_mode & S_IFMT) >> 12; 0: not looked at
    TJournalState state = TJournalState::Pending;
};

struct TJournal {
    QByteArray folder; // absolute, as bytes: the folder of every entry
    struct timespec changeTime = {}; // when the Change started (UTC instant)
    QList<TJournalEntry> entries;
    // The names of a decoded journal, which its entries point into.
    QByteArray storage;
};

// Seconds and nanoseconds both equal.
bool SameTime(const struct timespec& a, const struct timespec& b);

// The whole file for a journal, and back. Decoding refuses anything that is
// not exactly a journal of this version: wrong magic or version, a size that
// does not add up, a checksum that differs, a field out of range or an
// unknown state byte. A refused journal is never undone.
QByteArray EncodeJournal(const TJournal& journal);
enum class TJournalDecodeError {
    None,
    NotAJournal, // magic
    UnknownVersion,
    Truncated, // or longer than its header says
    ChecksumMismatch,
    BadField, // a length, a name, nanoseconds or a state byte out of range
};
TJournalDecodeError DecodeJournal(const QByteArray& bytes, TJournal& journal);
// The checksum a journal carries after its records (CRC-64/XZ).
quint64 JournalChecksum(const char* data, qsizetype size);

// $XDG_STATE_HOME/stampkin, or ~/.local/state/stampkin when XDG_STATE_HOME is
// unset, empty or relative (as the base directory rules ask). Not created.
QByteArray JournalFolder();

// The journal folder is created (mode 0700, parents too) by the writer. Every
// function that takes a folder uses the journal's two names inside it.
struct TJournalLoad {
    int error = 0; // errno of reading; ENOENT when there is no journal
    TJournalDecodeError decodeError = TJournalDecodeError::None;
    TJournal journal; // empty unless both are clear
    bool ok() const { return error == 0 && decodeError == TJournalDecodeError::None; }
};

// A "next" journal left by a Change that was killed before it moved it into
// place is moved now when one of its files was started, and removed otherwise.
// A next journal whose writer is still open (it holds it locked) is left
// alone. Load and Exists do this first; Exists only stats the last journal,
// which Load may still refuse.
void RecoverJournal(const QByteArray& folder);
TJournalLoad LoadJournal(const QByteArray& folder);
bool JournalExists(const QByteArray& folder);
// 0, or the errno of removing; no journal is not an error.
int RemoveJournal(const QByteArray& folder);

// An open journal whose state bytes are updated as the files are done.
class TJournalWriter {
public:
    TJournalWriter() = default;
    ~TJournalWriter(); // Finish()
    TJournalWriter(const TJournalWriter&) = delete;
    TJournalWriter& operator=(const TJournalWriter&) = delete;

    // For a Change: writes the journal as the next one, durably, before any
    // file is touched. 0 or an errno; on failure nothing is left behind.
    int Begin(const QByteArray& folder, const TJournal& journal);
    // For an Undo: opens the last journal, which must decode, to mark entries
    // PutBack. 0, an errno, or EBADMSG for a journal that does not decode.
    int OpenLast(const QByteArray& folder, TJournal& journal);

    // Overwrites one entry's state byte. The first Done of a Change moves its
    // journal into place (and syncs the folder) before it returns. 0 or an
    // errno. The byte is in the page cache at once, so a kill of the program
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
    // Syncs and closes. A Change none of whose files was done removes its
    // next journal, so the last one stays as it was. 0 or the first errno.
    int Finish();

    static constexpr std::chrono::milliseconds SyncInterval { 200 };

private:
    int promote();
    void mapSlots(quint64 fileSize);
    int writeSlotBytes(int index, int at, const char* bytes, int size);

    int m_fd = -1;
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
