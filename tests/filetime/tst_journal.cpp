// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's file: what it keeps, what it refuses, where it lives and how
// a Change's journal takes the place of the last one.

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

Q_DECLARE_METATYPE(TJournalDecodeError)

namespace {
TJournal sampleJournal()
{
    TJournal journal;
    journal.changeTime = TimeOf(1766400000, 5);
    const QByteArray folder = "/home/u/\xff\xfe folder";
    const QByteArray names[] = { "plain.txt", "new\nline", "\xc3\x28 bad utf-8", " -*?;" };
    quint8 state = 0;
    for (const QByteArray& name : names) {
        TJournalEntry entry;
        entry.folder = folder;
        entry.name = name;
        entry.device = 0xfd01;
        entry.inode = 0xffffffffffffff00ull + state;
        entry.formerTime = TimeOf(-86400 * 3650 + state, 999999999); // before 1970
        entry.writtenTime = TimeOf(4102444800LL, 0); // 2100
        entry.state = TJournalState(state++);
        journal.entries.append(entry);
    }
    return journal;
}

bool sameEntries(const TJournal& a, const TJournal& b)
{
    if (!SameTime(a.changeTime, b.changeTime) || a.entries.size() != b.entries.size())
        return false;
    for (int i = 0; i < a.entries.size(); ++i) {
        const TJournalEntry& x = a.entries[i];
        const TJournalEntry& y = b.entries[i];
        if (x.folder != y.folder || x.name != y.name || x.device != y.device || x.inode != y.inode
            || !SameTime(x.formerTime, y.formerTime) || !SameTime(x.writtenTime, y.writtenTime)
            || x.state != y.state)
            return false;
    }
    return true;
}

TJournal oneEntryJournal(const QByteArray& name)
{
    TJournal journal;
    TJournalEntry entry;
    entry.folder = "/f";
    entry.name = name;
    journal.entries.append(entry);
    return journal;
}
} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void encodedJournalDecodesToTheSame();
    void encodedBytesAreTheFileLayout();
    void damagedJournalIsRefused_data();
    void damagedJournalIsRefused();
    void everyTruncationAndBitFlipIsRefused();

    void statesPersistAndUndoMarksPutBack();

private:
    QByteArray m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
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

    QCOMPARE(DecodeJournal(EncodeJournal(TJournal()), decoded), TJournalDecodeError::None);
    QVERIFY(decoded.entries.isEmpty());
}

// Byte for byte, so that a journal written by an earlier build still
// decodes: built here field by field, its checksum by another SHA-256.
void TestJournal::encodedBytesAreTheFileLayout()
{
    const auto le = [](auto value) {
        QByteArray bytes(sizeof value, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto time = [&](const struct timespec& t) {
        return le(qint64(t.tv_sec)) + le(quint32(t.tv_nsec));
    };
    const TJournal journal = sampleJournal();
    QByteArray records;
    for (const TJournalEntry& entry : journal.entries)
        records += le(entry.device) + le(entry.inode) + time(entry.formerTime)
            + time(entry.writtenTime) + le(quint32(entry.folder.size())) + entry.folder
            + le(quint32(entry.name.size())) + entry.name;
    QByteArray expected = QByteArray("SKJOURNL") + le(quint32(1)) + le(quint32(0))
        + le(quint64(journal.entries.size())) + le(quint64(records.size()))
        + time(journal.changeTime) + le(quint32(0)) + records;
    expected += QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
    for (const TJournalEntry& entry : journal.entries)
        expected += char(entry.state);
    QCOMPARE(EncodeJournal(journal).toHex(), expected.toHex());
}

void TestJournal::damagedJournalIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TJournalDecodeError>("error");

    const QByteArray good = EncodeJournal(sampleJournal());
    const auto patched = [&](qsizetype at, QByteArray with) {
        QByteArray bytes = good;
        return bytes.replace(at, with.size(), with);
    };
    const auto bad = TJournalDecodeError::BadField;
    QTest::newRow("empty") << QByteArray() << TJournalDecodeError::Truncated;
    QTest::newRow("other file") << QByteArray("hello, this is some text file\n")
                                << TJournalDecodeError::NotAJournal;
    QTest::newRow("header cut") << good.left(47) << TJournalDecodeError::Truncated;
    QTest::newRow("version 2") << patched(8, QByteArray("\2", 1))
                               << TJournalDecodeError::UnknownVersion;
    QTest::newRow("one byte more") << good + 'x' << TJournalDecodeError::Truncated;
    QTest::newRow("last state cut") << good.chopped(1) << TJournalDecodeError::Truncated;
    QTest::newRow("huge count") << patched(16, QByteArray("\xff\xff\xff\xff\xff\xff\xff\x0f", 8))
                                << TJournalDecodeError::Truncated;
    QTest::newRow("huge records") << patched(24, QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff", 8))
                                  << TJournalDecodeError::Truncated;
    QTest::newRow("record changed") << patched(60, "X") << TJournalDecodeError::ChecksumMismatch;
    QTest::newRow("unknown state") << patched(good.size() - 1, "\x05") << bad;

    // Checksummed as written, so only the field checks can refuse them.
    TJournal journal = oneEntryJournal("a/b");
    QTest::newRow("slash in name") << EncodeJournal(journal) << bad;
    QTest::newRow("empty name") << EncodeJournal(oneEntryJournal("")) << bad;
    QTest::newRow("dot dot") << EncodeJournal(oneEntryJournal("..")) << bad;
    QTest::newRow("nul in name") << EncodeJournal(oneEntryJournal(QByteArray("a\0b", 3))) << bad;
    journal = oneEntryJournal("a");
    journal.entries[0].folder = "relative";
    QTest::newRow("relative folder") << EncodeJournal(journal) << bad;
    journal = oneEntryJournal("a");
    journal.entries[0].formerTime.tv_nsec = 1000000000;
    QTest::newRow("nanoseconds") << EncodeJournal(journal) << bad;
    journal = oneEntryJournal("a");
    journal.changeTime.tv_nsec = -1;
    QTest::newRow("change time") << EncodeJournal(journal) << bad;
}

void TestJournal::damagedJournalIsRefused()
{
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
    const qsizetype states = sampleJournal().entries.size();
    TJournal journal;
    for (qsizetype size = 0; size < good.size(); ++size)
        QVERIFY2(DecodeJournal(good.left(size), journal) != TJournalDecodeError::None,
            qPrintable(QString::number(size)));
    for (qsizetype at = 0; at < good.size() - states; ++at) {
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
        TJournalWriter writer;
        QCOMPARE(writer.Begin(m_folder, journal), 0);
        QCOMPARE(writer.SetState(0, TJournalState::Done), 0);
        QCOMPARE(writer.SetState(3, TJournalState::Failed), 0);
        QCOMPARE(writer.SetState(4, TJournalState::Done), EINVAL);
        QCOMPARE(writer.SetState(-1, TJournalState::Done), EINVAL);
    }
    TJournal opened;
    {
        TJournalWriter undo;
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
    QCOMPARE(RemoveJournal(m_folder, load.file), 0);
    QCOMPARE(LoadJournal(m_folder).error, ENOENT);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
