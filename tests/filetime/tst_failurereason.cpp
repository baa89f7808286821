// SPDX-License-Identifier: GPL-3.0-or-later
// The reason line under a file that could not be changed or put back.

#include <cerrno>

#include <QTest>

#include "filetime/failurereason.h"

class TestFailureReason : public QObject {
    Q_OBJECT

private slots:
    void reasonText_data();
    void reasonText();
    void everyOwnCauseHasItsOwnLine();
};

void TestFailureReason::reasonText_data()
{
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("text");

    const QString denied = "Permission denied.";
    const QString notReady = "The volume is not ready.";
    QTest::newRow("EACCES") << EACCES << denied;
    QTest::newRow("EPERM") << EPERM << denied;
    QTest::newRow("marked read-only") << causeMarkedReadOnly << "The file is marked read-only.";
    QTest::newRow("locked") << causeLockedByOther << "The file is locked by another program.";
    QTest::newRow("EWOULDBLOCK") << EWOULDBLOCK << "The file is locked by another program.";
    QTest::newRow("not regular") << causeNotRegularFile << "The file is not a regular file.";
    QTest::newRow("ENOENT") << ENOENT << "The file is gone.";
    QTest::newRow("ENOTDIR") << ENOTDIR << "The file is gone.";
    QTest::newRow("EROFS") << EROFS << "The volume is read-only.";
    QTest::newRow("not ready") << causeVolumeNotReady << notReady;
    // The errno values that the program's error numbers count as a drive not ready.
    for (const int error :
        { EIO, ENOMEDIUM, ENXIO, ENODEV, ESTALE, ETIMEDOUT, EHOSTDOWN, ENOTCONN })
        QTest::addRow("not ready errno %d", error) << error << notReady;
    QTest::newRow("read-back") << causeReadBackDiffered << "The file system kept another time.";
    QTest::newRow("ERANGE") << ERANGE << "The file system kept another time.";
    QTest::newRow("changed since") << causeChangedSince << "The file's time was changed since.";
    QTest::newRow("replaced") << causeReplaced << "The file was replaced by another one.";
    QTest::newRow("date not writable")
        << causeDateNotWritable << "The date and time cannot be written to a file.";
    // Outside the groups: the system's own words, in English whatever the locale.
    QTest::newRow("ENOSPC") << ENOSPC << "No space left on device (error 28).";
    QTest::newRow("EMFILE") << EMFILE << "Too many open files (error 24).";
    QTest::newRow("unknown errno") << 4000 << "Unknown error 4000.";
    QTest::newRow("unknown own") << -99 << "Unknown error -99.";
}

void TestFailureReason::reasonText()
{
    QFETCH(int, cause);
    QFETCH(QString, text);
    QCOMPARE(FailureReasonText(cause), text);
}

// A new own cause that falls through to "Unknown error" would read as a
// fault of the program rather than as the reason.
void TestFailureReason::everyOwnCauseHasItsOwnLine()
{
    QSet<QString> lines;
    const int own[] = { causeMarkedReadOnly, causeLockedByOther, causeNotRegularFile,
        causeReadBackDiffered, causeVolumeNotReady, causeChangedSince, causeReplaced,
        causeDateNotWritable };
    for (const int cause : own) {
        const QString line = FailureReasonText(cause);
        QVERIFY2(!line.startsWith("Unknown"), qPrintable(line));
        lines.insert(line);
    }
    QCOMPARE(lines.size(), int(std::size(own)));
}

QTEST_GUILESS_MAIN(TestFailureReason)
#include "tst_failurereason.moc"
