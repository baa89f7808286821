// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of Lowest and Highest over real files: the extreme by local
// date, which the instants' order does not always give (the autumn's
// repeated hour), the first of equal dates, the selection, and the files
// whose date cannot be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/extremetime.h"
#include "filetimetesting.h"
#include "platform/core/exceptions.h"
#include "platform/core/volumework.h"

namespace {
// One entry to create in the test folder. Its place in the list is the index by which rows select
// it and by which the scan reports it.
struct File {
    QByteArray name;
    qint64 seconds; // -1: a folder
};
using Files = QList<File>;

// 2021-10-31 in Berlin: 02:30 CEST comes before 02:10 CET.
constexpr qint64 At0230Summer = 1635640200;
// This instant is 2400 seconds after the one above, yet its local clock reads 20 minutes earlier,
// so ordering by instant and ordering by local date give opposite answers.
constexpr qint64 At0210Winter = 1635642600;
// 2001-01-01 00:00 UTC; the constant below is 2110-01-01 00:00 UTC. A packed file date ends with
// 2107, so the second one has no date to read.
constexpr qint64 Y2001 = 978307200;
constexpr qint64 Y2110 = 4417977600;
} // namespace

// Makes the list known to the meta-type system, which QTest needs to carry it through a data
// column and QFETCH. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Files)

class TestExtremeTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scan_data();
    void scan();
    void otherFolderIsRefused();
};

void TestExtremeTime::scan_data()
{
    QTest::addColumn<Files>("files");
    // An empty list means that every file is scanned, not that none is.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("highest");
    QTest::addColumn<int>("expected"); // -2: the date error

    const Files overlap { { "a-summer", At0230Summer }, { "b-winter", At0210Winter },
        { "c-later", At0230Summer + 5 * 86400 } };
    QTest::newRow("lowest in the repeated hour") << overlap << QList<int>() << false << 1;
    QTest::newRow("highest in the repeated hour")
        << Files { overlap[0], overlap[1] } << QList<int>() << true << 0;
    // "b" and "d" lie one second apart, but a file date counts in steps of two seconds: 01:00:00
    // and 01:00:01 in Berlin are the same date, so the earlier entry, index 1, has to win.
    const Files spread { { "a", Y2001 + 90 * 86400 }, { "b", Y2001 }, { "c", Y2001 + 9 * 86400 },
        { "d", Y2001 + 1 }, { "e", Y2001 + 400 * 86400 } };
    QTest::newRow("lowest, first of equal dates") << spread << QList<int>() << false << 1;
    QTest::newRow("highest") << spread << QList<int>() << true << 4;
    // With "b" left out, "d" is the lowest. The result is its index in the whole list, 3, not its
    // place in the selection, 2.
    QTest::newRow("selected only") << spread << QList<int> { 0, 2, 3 } << false << 3;
    QTest::newRow("selected, highest") << spread << QList<int> { 0, 2, 3 } << true << 0;
    QTest::newRow("same time everywhere")
        << Files { { "x", Y2001 }, { "y", Y2001 }, { "z", Y2001 } } << QList<int>() << true << 0;
    // One unreadable date among the scanned files fails the whole scan, even where another file
    // looks like the plain answer.
    QTest::newRow("unreadable year far from the lowest")
        << Files { { "a", Y2001 }, { "b", Y2110 } } << QList<int>() << false << -2;
    QTest::newRow("unreadable year not selected")
        << Files { { "a", Y2001 }, { "b", Y2110 } } << QList<int> { 0 } << true << 0;
    QTest::newRow("a folder") << Files { { "a", Y2001 }, { "sub", -1 } } << QList<int>() << false
                              << -2;
}

void TestExtremeTime::scan()
{
    QFETCH(Files, files);
    QFETCH(QList<int>, selected);
    QFETCH(bool, highest);
    QFETCH(int, expected);
    const TimeZoneScope zone("Europe/Berlin");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TExtremeScan scan;
    scan.folder = QFile::encodeName(dir.path());
    scan.highest = highest;
    for (const File& file : files) {
        const QByteArray path = scan.folder + '/' + file.name;
        if (file.seconds < 0) {
            QCOMPARE(::mkdir(path.constData(), 0755), 0);
        } else {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            // The first element is the access time, the second the modification time.
            const timespec times[2] = { { file.seconds, 0 }, { file.seconds, 0 } };
            QCOMPARE(::futimens(fd, times), 0);
            ::close(fd);
        }
        scan.names.append(file.name);
    }
    if (!selected.isEmpty()) {
        // The flags run parallel to the names, so there is one for each file, all off before the
        // chosen ones are set.
        scan.selected.assign(size_t(files.size()), false);
        for (int index : selected)
            scan.selected[size_t(index)] = true;
    }
    // Held in a lambda because the error rows need the call itself inside the exception check,
    // while the other rows use its result. The work captures its own copy of the scan.
    const auto run = [&] {
        return *RunOnVolume<TExtremeFile>(
            [scan](TVolumeWork& volume) { return FindExtremeFile(scan, volume); });
    };
    if (expected == -2) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, run());
        return;
    }
    const TExtremeFile found = run();
    QCOMPARE(found.index, expected);
    QCOMPARE(qint64(found.time.instant.tv_sec), files[expected].seconds);
    // A separate read of the expected file by its full path: the date that the scan reports must
    // be the one a single read gives.
    const std::optional<TFileTime> read
        = ReadFileTimeAt(AT_FDCWD, scan.folder + '/' + files[expected].name);
    QVERIFY(read);
    QCOMPARE(found.time.fileDate, read->fileDate);
}

// The folder was replaced since it was listed: the scan reads nothing there.
void TestExtremeTime::otherFolderIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TExtremeScan scan;
    scan.folder = QFile::encodeName(dir.path());
    struct stat info { };
    QCOMPARE(::stat(scan.folder.constData(), &info), 0);
    // Same device, next inode number: the identity cannot match the folder that is really there.
    // In scan() the identity keeps its default, and the folder is accepted.
    scan.identity = { info.st_dev, info.st_ino + 1 };
    QVERIFY_THROWS_EXCEPTION(EInOutError,
        (void)RunOnVolume<TExtremeFile>(
            [scan](TVolumeWork& volume) { return FindExtremeFile(scan, volume); }));
}

QTEST_GUILESS_MAIN(TestExtremeTime)
#include "tst_extremetime.moc"
