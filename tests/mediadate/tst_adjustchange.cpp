// SPDX-License-Identifier: GPL-3.0-or-later
// Each source's plan written through RunChange, nanoseconds included, the
// files left alone untouched, and Undo putting every file back exactly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/change.h"
#include "filetime/failurereason.h"
#include "filetime/journal.h"
#include "filetime/undo.h"
#include "mediadate/adjustplan.h"
#include "mediafixtures.h"

using namespace mediafixtures;

namespace {
// The nanoseconds fill all nine digits, so a path that rounds to microseconds or whole seconds
// fails the tv_nsec comparisons below.
constexpr struct timespec Current = { 1'562'945'400, 123'456'789 };

struct timespec mtimeOf(const QString& path)
{
    // Zeroed first, so a path that stat cannot find yields time 0, which equals none of the times
    // set here.
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}
} // namespace

class TestAdjustChange : public QObject {
    Q_OBJECT
private slots:
    void eachSourceChangesAndUndoes_data();
    void eachSourceChangesAndUndoes();
};

void TestAdjustChange::eachSourceChangesAndUndoes_data()
{
    // The source travels as an int, a type the test table already knows, and is cast back when the
    // settings are filled.
    QTest::addColumn<int>("source");
    QTest::newRow("shift") << int(TAdjustSource::Shift);
    QTest::newRow("media") << int(TAdjustSource::FromMedia);
    QTest::newRow("name") << int(TAdjustSource::FromName);
    QTest::newRow("twin") << int(TAdjustSource::FromTwin);
}

void TestAdjustChange::eachSourceChangesAndUndoes()
{
    QFETCH(int, source);
    QTemporaryDir dir;
    const QString folder = dir.filePath("files");
    const QString twins = dir.filePath("twins");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(twins));
    // The first file has a date in its Exif block and in its name, the second in neither. Media
    // and name therefore change one file and leave one alone, while shift and twin change both.
    const QList<QPair<QByteArray, QByteArray>> files = {
        { "IMG_20190712_153000.jpg", Jpeg(Exif("2019:07:12 15:30:00", "5", "+02:00").Build()) },
        { "holiday.jpg", "words" },
    };
    QList<TAdjustInput> inputs;
    for (const auto& [name, bytes] : files) {
        for (const QString& where : { folder, twins }) {
            QFile file(where + '/' + QString::fromLatin1(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            // Twins get a time of their own, 77 nanoseconds included, so copying it is a visible
            // change.
            const struct timespec t = where == folder ? Current : timespec { 1'400'000'000, 77 };
            // The first slot is the access time, which UTIME_OMIT leaves as it is; the second is
            // the modification time.
            const struct timespec times[2] = { { 0, UTIME_OMIT }, t };
            QCOMPARE(
                ::utimensat(AT_FDCWD, QFile::encodeName(file.fileName()).constData(), times, 0), 0);
        }
        // No current time is given, so the plan has to read it from the file.
        inputs.append({ name, std::nullopt });
    }
    TAdjustSettings settings;
    settings.source = TAdjustSource(source);
    // Every setting is filled for every row and the source decides which one counts. The shift
    // takes 15:30:00.123456789 to 14:30:00.123456789.
    settings.shiftSeconds = -3600;
    settings.twinFolder = QFile::encodeName(twins);
    const QByteArray folderBytes = QFile::encodeName(folder);
    // The plan is handed this descriptor as well as the path, so it stays open until the undo is
    // done.
    const int fd = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QList<TAdjustEntry> entries = BuildAdjustPlan(fd, inputs, settings);

    const TChangePlan plan = ChangePlanOf(folderBytes, fd, entries);
    const QByteArray journalFolder = QFile::encodeName(dir.filePath("state"));
    QVERIFY(QDir().mkpath(dir.filePath("state")));
    const TChangeReport report = RunChange(plan, journalFolder, {});
    QVERIFY(report.journaled);
    int changed = 0;
    for (const TAdjustEntry& entry : entries) {
        const struct timespec now = mtimeOf(folder + '/' + QString::fromLatin1(entry.name));
        // A file without a planned time must still carry the one it started with.
        const struct timespec expected = entry.newTime ? *entry.newTime : Current;
        changed += entry.newTime ? 1 : 0;
        QCOMPARE(now.tv_sec, expected.tv_sec);
        QCOMPARE(now.tv_nsec, expected.tv_nsec);
    }
    QCOMPARE(report.changed, changed);
    QCOMPARE(report.leftAlone.size(), entries.size() - changed);
    // Without this, a plan that changes nothing would pass each comparison above.
    QVERIFY(changed >= 1);

    TJournalLoad load = LoadJournal(journalFolder);
    // The undo works from the journal read back from disk, not from the report in memory.
    const TUndoReport undo
        = RunUndo(load.journal, PlanUndo(load.journal), WriteExactTimeChecked, {}, nullptr);
    QCOMPARE(undo.putBack, changed);
    for (const auto& [name, bytes] : files) {
        const struct timespec now = mtimeOf(folder + '/' + QString::fromLatin1(name));
        QCOMPARE(now.tv_sec, Current.tv_sec);
        QCOMPARE(now.tv_nsec, Current.tv_nsec);
    }
    ::close(fd);
}

QTEST_GUILESS_MAIN(TestAdjustChange)
#include "tst_adjustchange.moc"
