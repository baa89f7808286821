// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's file: what it keeps, what it refuses, where it lives and how
// a Change's journal takes the place of the last one.

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/journal.h"
#include "journaltesting.h"

// Lets the enum be a column of a data table, for addColumn and QFETCH.
Q_DECLARE_METATYPE(TJournalDecodeError)

namespace {
// Four entries chosen for their extremes, so that a field cut short, read with the wrong sign or
// taken for text does not survive a round trip unnoticed.
TJournal sampleJournal()
{
    TJournal journal;
    journal.changeTime = TimeOf(1766400000, 5);
    journal.folder = "/home/u/\xff\xfe folder";
    // File names are bytes, not text: a newline, an invalid UTF-8 sequence and a leading space
    // must all come through unaltered.
    const QByteArray names[] = { "plain.txt", "new\nline", "\xc3\x28 bad utf-8", " -*?;" };
    // Counts 0 to 3 and serves as both index and state. It is raised in the last use of each
    // round, so the fields above that line see the same value.
    quint8 state = 0;
    for (const QByteArray& name : names) {
        TJournalEntry entry;
        entry.device = 0xfd01;
        // Close to the top of 64 bits, which a signed or 32-bit field would spoil.
        entry.inode = 0xffffffffffffff00ull + state;
        // The file type bits moved down to fit one byte: 0x8000 >> 12 is 8.
        entry.type = quint8(S_IFREG >> 12);
        entry.seen = { -1234567890123456789LL + state, state == 1 ? 0 : 1700000000123456789LL };
        // 999999999 is the largest nanosecond count allowed, paired here with negative seconds.
        entry.formerTime = TimeOf(-86400 * 3650 + state, 999999999); // before 1970
        entry.writtenTime = TimeOf(4102444800LL, 0); // 2100
        entry.state = TJournalState(state++);
        journal.Append(entry, name);
    }
    return journal;
}

// Field by field, names included, since those are kept apart from the entries and fetched with
// NameOf. The sizes are compared first, so the loop can index both lists.
bool sameEntries(const TJournal& a, const TJournal& b)
{
    if (!SameTime(a.changeTime, b.changeTime) || a.folder != b.folder
        || a.entries.size() != b.entries.size())
        return false;
    for (int i = 0; i < a.entries.size(); ++i) {
        const TJournalEntry& x = a.entries[i];
        const TJournalEntry& y = b.entries[i];
        if (a.NameOf(i) != b.NameOf(i) || x.device != y.device || x.inode != y.inode
            || x.type != y.type || !SameTime(x.formerTime, y.formerTime)
            || !SameTime(x.writtenTime, y.writtenTime) || x.seen.change != y.seen.change
            || x.seen.birth != y.seen.birth || x.state != y.state)
            return false;
    }
    return true;
}

// Apart from the name everything is a default or plainly valid, so a refusal of the encoded
// journal points at the one thing a caller made wrong.
TJournal oneEntryJournal(const QByteArray& name)
{
    TJournal journal;
    journal.folder = "/f";
    journal.Append(TJournalEntry(), name);
    return journal;
}

// CRC-64/XZ bit by bit, as its definition reads, for the tables to be
// checked against.
quint64 crc64BitByBit(const QByteArray& bytes)
{
    // Starts from all ones and is inverted at the end, so leading zero bytes count too. Bits are
    // taken lowest first, which is why the shifts go right and the polynomial is in its reflected
    // form.
    quint64 crc = ~quint64(0);
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xC96C5795D7870F42ull : crc >> 1;
    }
    return ~crc;
}

// The width comes from the argument's type, so callers cast to the field's exact size first; the
// result is the same on a host of either byte order.
template <typename T> QByteArray littleEndian(T value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A journal's bytes with its checksum made right for what they hold.
QByteArray resealed(QByteArray bytes, qsizetype entries)
{
    // Behind the checksum each entry has a slot of 17 bytes: two times of 8 and a state of 1. With
    // four entries the checksum thus starts 4 * 17 + 8 = 76 bytes before the end.
    const qsizetype checked = bytes.size() - entries * 17 - 8;
    return bytes.replace(checked, 8, littleEndian(crc64BitByBit(bytes.left(checked))));
}
} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and every data row, so no journal
    // is carried from one to the next.
    void init();
    void cleanup();

    void encodedJournalDecodesToTheSame();
    void encodedBytesAreTheFileLayout();
    void damagedJournalIsRefused_data();
    void damagedJournalIsRefused();
    void everyTruncationAndBitFlipIsRefused();

    void statesPersistAndUndoMarksPutBack();
    void bigJournalIsWrittenAndReadInStepsThatCancel();

private:
    QByteArray m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Neither "state" nor the folder in it exists yet, so a Begin that succeeds has had to make
    // both.
    m_folder = QFile::encodeName(m_dir->path()) + "/state/stampkin";
}

void TestJournal::cleanup()
{
    m_dir.reset();
}

void TestJournal::encodedJournalDecodesToTheSame()
{
    const TJournal journal = sampleJournal();
    TJournal decoded;
    QCOMPARE(DecodeJournal(EncodeJournal(journal), decoded), TJournalDecodeError::None);
    QVERIFY(sameEntries(journal, decoded));

    // An empty journal is valid. decoded still holds the four entries from above, so finding it
    // empty shows that decoding replaces what was there.
    QCOMPARE(DecodeJournal(EncodeJournal(TJournal { "/", {}, {}, {} }), decoded),
        TJournalDecodeError::None);
    QVERIFY(decoded.entries.isEmpty());
}

// Byte for byte, so that a journal written by an earlier build still
// decodes: built here field by field, its checksum by a CRC-64 of its own.
void TestJournal::encodedBytesAreTheFileLayout()
{
    // The helper is proved against the published check value first; otherwise a mistake in it
    // could be taken for one in the encoder.
    QCOMPARE(crc64BitByBit("123456789"), 0x995DC9BBDF1939FAull); // CRC-64/XZ's check value
    const auto le = [](auto value) { return littleEndian(value); };
    // Twelve bytes a time: 8 for the signed seconds and 4 for the nanoseconds.
    const auto time
        = [&](const struct timespec& t) { return le(qint64(t.tv_sec)) + le(quint32(t.tv_nsec)); };
    const TJournal journal = sampleJournal();
    QByteArray records;
    for (int i = 0; i < journal.entries.size(); ++i) {
        const TJournalEntry& entry = journal.entries[i];
        // The fixed part is 8 + 8 + 12 + 12 + 1 + 2 = 43 bytes, which puts the type at offset 40
        // of a record. With the 17-byte slot at the file's end that makes 60 bytes per entry
        // besides its name.
        records += le(entry.device) + le(entry.inode) + time(entry.formerTime)
            + time(entry.writtenTime) + le(entry.type) + le(quint16(journal.NameOf(i).size()))
            + journal.NameOf(i);
    }
    // The header takes 48 bytes: version at 8, folder length at 12, entry count at 16, length of
    // the records at 24, change time at 32 and a zero at 44. The patches in the damage table rely
    // on these offsets.
    QByteArray expected = QByteArray("SKJOURNL") + le(quint32(2))
        + le(quint32(journal.folder.size())) + le(quint64(journal.entries.size()))
        + le(quint64(records.size())) + time(journal.changeTime) + le(quint32(0)) + journal.folder
        + records;
    // The checksum covers the header, the folder and the records. The slots come after it, so a
    // state can be rewritten in place without computing it again.
    expected += le(crc64BitByBit(expected));
    for (const TJournalEntry& entry : journal.entries)
        expected += le(entry.seen.change) + le(entry.seen.birth) + char(entry.state);
    QCOMPARE(EncodeJournal(journal).toHex(), expected.toHex());

    // The folder once, and each file's record 60 bytes and its name.
    TJournal longFolder = journal;
    // A folder of 200 bytes would stand out in the size per file if each record repeated it.
    longFolder.folder = "/" + QByteArray(199, 'f');
    const qsizetype perFile
        = (EncodeJournal(longFolder).size()
              - EncodeJournal(TJournal { longFolder.folder, {}, {}, {} }).size())
        / journal.entries.size();
    qsizetype names = 0;
    for (int i = 0; i < journal.entries.size(); ++i)
        names += journal.NameOf(i).size();
    // Both sides round down alike: the names add up to 34 bytes, so the left is (4 * 60 + 34) / 4
    // = 68 and the right is 60 + 34 / 4 = 68.
    QCOMPARE(perFile, 60 + names / journal.entries.size());
}

void TestJournal::damagedJournalIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TJournalDecodeError>("error");

    const QByteArray good = EncodeJournal(sampleJournal());
    // Overwrites bytes without changing the length or the checksum. Rows that expect another error
    // than ChecksumMismatch therefore also fix the order of the checks.
    const auto patched = [&](qsizetype at, QByteArray with) {
        QByteArray bytes = good;
        return bytes.replace(at, with.size(), with);
    };
    const auto bad = TJournalDecodeError::BadField;
    QTest::newRow("empty") << QByteArray() << TJournalDecodeError::Truncated;
    QTest::newRow("other file") << QByteArray("hello, this is some text file\n")
                                << TJournalDecodeError::NotAJournal;
    // One byte short of the 48-byte header.
    QTest::newRow("header cut") << good.left(47) << TJournalDecodeError::Truncated;
    // The versions on either side of the current 2 are refused, and as unknown instead of damaged,
    // although the checksum no longer fits either.
    QTest::newRow("version 1") << patched(8, QByteArray("\1", 1))
                               << TJournalDecodeError::UnknownVersion;
    QTest::newRow("version 3") << patched(8, QByteArray("\3", 1))
                               << TJournalDecodeError::UnknownVersion;
    QTest::newRow("one byte more") << good + 'x' << TJournalDecodeError::Truncated;
    QTest::newRow("last state cut") << good.chopped(1) << TJournalDecodeError::Truncated;
    // The count becomes 2^60 - 1. Times 17 bytes that passes 2^64, and a plain 64-bit product
    // would wrap round to 2^60 - 17, so the size check has to cope with overflow.
    QTest::newRow("huge count") << patched(16, QByteArray("\xff\xff\xff\xff\xff\xff\xff\x0f", 8))
                                << TJournalDecodeError::Truncated;
    QTest::newRow("huge records") << patched(24, QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff", 8))
                                  << TJournalDecodeError::Truncated;
    // Offset 60 falls within the folder's 17 bytes, which start at 48; its "o" becomes an "X".
    QTest::newRow("record changed") << patched(60, "X") << TJournalDecodeError::ChecksumMismatch;
    // The file's last byte is the last entry's state. Slots lie outside the checksum, so a bad
    // state has to be caught by its value; one slot of 17 bytes earlier is the state of the entry
    // before.
    QTest::newRow("unknown state") << patched(good.size() - 1, "\x05") << bad;
    QTest::newRow("state of another entry") << patched(good.size() - 1 - 17, "\xff") << bad;

    // Bytes after the last record, counted in the header's length and the
    // checksum made right: no entry holds them, so the file is not ours.
    {
        const qsizetype entries = sampleJournal().entries.size();
        const qsizetype recordsEnd = good.size() - entries * 17 - 8;
        QByteArray longer = good;
        longer.insert(recordsEnd, "tail");
        // The 4 is the length of "tail". The header must count the added bytes, or the sizes would
        // not add up and the row would end as Truncated.
        const quint64 recordsSize = qFromLittleEndian<quint64>(good.constData() + 24) + 4;
        longer.replace(24, 8, littleEndian(recordsSize));
        QTest::newRow("bytes after the last record") << resealed(longer, entries) << bad;
        // The same bytes as a changed record: the checksum alone refuses it.
        QByteArray flipped = good;
        // Turns the closing ";" (0x3B) into 0x1B, still a legal byte in a name, so no field check
        // objects.
        flipped[recordsEnd - 1] = char(flipped[recordsEnd - 1] ^ 0x20);
        QTest::newRow("last name changed") << flipped << TJournalDecodeError::ChecksumMismatch;
        // 48 for the header, 17 for the folder and 40 into the first record is that record's type.
        // 0x10 is the first value that does not fit the four type bits.
        QTest::newRow("type out of range")
            << resealed(patched(48 + sampleJournal().folder.size() + 40, "\x10"), entries) << bad;
    }

    // Checksummed as written, so only the field checks can refuse them.
    TJournal journal = oneEntryJournal("a/b");
    QTest::newRow("slash in name") << EncodeJournal(journal) << bad;
    QTest::newRow("empty name") << EncodeJournal(oneEntryJournal("")) << bad;
    QTest::newRow("dot dot") << EncodeJournal(oneEntryJournal("..")) << bad;
    // The length is given because a bare literal would end at the NUL and leave the harmless name
    // "a".
    QTest::newRow("nul in name") << EncodeJournal(oneEntryJournal(QByteArray("a\0b", 3))) << bad;
    journal = oneEntryJournal("a");
    journal.folder = "relative";
    QTest::newRow("relative folder") << EncodeJournal(journal) << bad;
    journal = oneEntryJournal("a");
    // One above the largest valid count of nanoseconds, 999999999.
    journal.entries[0].formerTime = TimeOf(0, 1000000000);
    QTest::newRow("nanoseconds") << EncodeJournal(journal) << bad;
    journal = oneEntryJournal("a");
    journal.changeTime.tv_nsec = -1;
    QTest::newRow("change time") << EncodeJournal(journal) << bad;
}

void TestJournal::damagedJournalIsRefused()
{
    // The journal starts out filled, so the last check proves that a refused decode leaves no old
    // or half-read entries behind for a caller to act on.
    QFETCH(QByteArray, bytes);
    QFETCH(TJournalDecodeError, error);
    TJournal journal = sampleJournal();
    QCOMPARE(DecodeJournal(bytes, journal), error);
    QVERIFY(journal.entries.isEmpty());
}

// A crash can leave any prefix, a disk any flipped bit: none may decode.
void TestJournal::everyTruncationAndBitFlipIsRefused()
{
    const QByteArray good = EncodeJournal(sampleJournal());
    // Four slots make 68 bytes. A flipped bit there can give another valid state or time, which
    // decodes, so the second loop stops short of them.
    const qsizetype slotBytes
        = sampleJournal().entries.size() * 17; // not checksummed: written in place
    TJournal journal;
    for (qsizetype size = 0; size < good.size(); ++size)
        QVERIFY2(DecodeJournal(good.left(size), journal) != TJournalDecodeError::None,
            qPrintable(QString::number(size)));
    // Runs over the header, folder, records and the checksum itself. A CRC notices any single
    // flipped bit, so no position may be an exception.
    for (qsizetype at = 0; at < good.size() - slotBytes; ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ (1 << bit));
            QVERIFY2(DecodeJournal(bytes, journal) != TJournalDecodeError::None,
                qPrintable(QString("byte %1 bit %2").arg(at).arg(bit)));
        }
    }
}

void TestJournal::statesPersistAndUndoMarksPutBack()
{
    TJournal journal = sampleJournal();
    for (TJournalEntry& entry : journal.entries)
        entry.state = TJournalState::Pending;
    {
        // The writer goes out of scope without Finish, as in a run that was broken off. The states
        // set so far must be in the file all the same.
        TJournalWriter writer;
        QCOMPARE(writer.Begin(m_folder, journal), 0);
        QCOMPARE(writer.SetState(0, TJournalState::Done), 0);
        QCOMPARE(writer.SetState(3, TJournalState::Failed), 0);
        // The sample has entries 0 to 3, so 4 is the first index past the end. It and -1 are
        // refused with EINVAL.
        QCOMPARE(writer.SetState(4, TJournalState::Done), EINVAL);
        QCOMPARE(writer.SetState(-1, TJournalState::Done), EINVAL);
    }
    TJournal opened;
    {
        TJournalWriter undo;
        // Loads the last journal into opened and keeps it open for writing, so the undo marks
        // entries in the same file that the Change wrote.
        QCOMPARE(undo.OpenLast(m_folder, opened), 0);
        QCOMPARE(opened.entries[0].state, TJournalState::Done);
        QCOMPARE(opened.entries[1].state, TJournalState::Pending);
        QCOMPARE(opened.entries[3].state, TJournalState::Failed);
        QCOMPARE(undo.SetState(0, TJournalState::PutBack), 0);
        QCOMPARE(undo.Finish(), 0);
    }
    const TJournalLoad load = LoadJournal(m_folder);
    QVERIFY(load.ok());
    QCOMPARE(load.journal.entries[0].state, TJournalState::PutBack);
    QCOMPARE(load.journal.entries[3].state, TJournalState::Failed);

    QCOMPARE(RemoveJournal(m_folder, load.file), 0);
    QVERIFY(!JournalExists(m_folder));
    // Removing a journal that is already gone counts as success, so a repeated removal needs no
    // special case.
    QCOMPARE(RemoveJournal(m_folder, load.file), 0);
    QCOMPARE(LoadJournal(m_folder).error, ENOENT);
}

// A journal of megabytes is written and read a window at a time, its
// progress asked between windows: the entries come back whole across the
// windows' edges, and a Cancel of either, midway, leaves the folder's
// journals as they were (and the last one unlocked).
void TestJournal::bigJournalIsWrittenAndReadInStepsThatCancel()
{
    constexpr int Count = 40000; // about 4 MB of records
    TJournal big;
    big.folder = "/big";
    for (int i = 0; i < Count; ++i) {
        TJournalEntry entry;
        entry.inode = quint64(i);
        entry.formerTime = TimeOf(i, i);
        entry.state = TJournalState::Done;
        // Runs of 0 to 96 "x" vary the record length, so that window edges fall at many different
        // places within a record. The number at the end keeps the names unique.
        big.Append(entry, "file-" + QByteArray(i % 97, 'x') + QByteArray::number(i));
    }
    QList<int> steps;
    // Returning false cancels, so a wrong total would make Begin or OpenLast answer ECANCELED and
    // fail the test there.
    const auto counting = [&](int done, int total) {
        steps.append(done);
        return total == Count;
    };
    {
        TJournalWriter writer;
        QCOMPARE(writer.Begin(m_folder, big, counting), 0);
        QCOMPARE(writer.Finish(), 0);
    }
    // Progress is asked before a window and not after the last one: it starts at 0, never goes
    // back and never reaches Count.
    QVERIFY2(steps.size() >= 4 && steps.first() == 0 && std::is_sorted(steps.begin(), steps.end())
            && steps.last() < Count,
        qPrintable(QString::number(steps.size())));
    const QDir folder(QFile::decodeName(m_folder));
    // Hidden files are listed too, so a temporary file with a leading dot left by a writer would
    // be counted.
    const QStringList journals = folder.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(journals.size(), 1);

    TJournal other = big;
    other.folder = "/other";
    int calls = 0;
    {
        TJournalWriter writer;
        // The first two calls return true and the third false, which stops the writing midway.
        QCOMPARE(writer.Begin(m_folder, other, [&](int, int) { return ++calls < 3; }), ECANCELED);
    }
    QCOMPARE(calls, 3); // two windows were written
    // The same single name as before: the old journal was not replaced and nothing of the
    // cancelled one remains.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), journals);

    steps.clear();
    TJournal read;
    {
        TJournalWriter undo;
        QCOMPARE(undo.OpenLast(m_folder, read, counting), 0);
    }
    QVERIFY(sameEntries(big, read));
    // 40000 / 4096 is 9 in whole numbers, so reading must ask at least nine times.
    QVERIFY(steps.size() >= Count / 4096 && steps.first() == 0);

    calls = 0;
    {
        TJournalWriter undo;
        QCOMPARE(undo.OpenLast(m_folder, read, [&](int, int) { return ++calls < 3; }), ECANCELED);
        // read was full from the load before, so a cancelled one has to clear it and not leave
        // entries that look valid.
        QVERIFY(read.entries.isEmpty());
    }
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), journals);
    // After both cancels the journal still decodes to every entry of the first one, so its content
    // was untouched and not just its name.
    const TJournalLoad load = LoadJournal(m_folder);
    QVERIFY(load.ok());
    QVERIFY(sameEntries(big, load.journal));
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
