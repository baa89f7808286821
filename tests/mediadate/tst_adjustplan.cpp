// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file plans of each source over one folder of photos, named files
// and twins, in Berlin time (set by the test's environment), so that local
// times fall in the repeated and the skipped hour.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "mediadate/adjustplan.h"
#include "mediafixtures.h"

using namespace mediafixtures;

namespace {

// 2019-07-12 15:30:00 UTC and a few nanoseconds.
constexpr struct timespec Current = { 1'562'945'400, 123'456'789 };

// Puts a whole entry into one line, so that a table row can check time, origin and notes with a
// single string.
QString describe(const TAdjustEntry& entry)
{
    // Indexed by the integer value of TLeftAlone, so the order must follow that enum: a value
    // inserted there without a text here shifts each reason after it.
    static const char* const reasons[] = { "", "unchanged", "not writable", "no media date",
        "no name date", "bad pattern", "no twin", "several twins", "cannot read" };
    if (!entry.newTime)
        return QStringLiteral("left alone: ") + reasons[int(entry.leftAlone)];
    // The nanoseconds are padded to nine digits, so 5 reads as .000000005 and cannot be mistaken
    // for half a second.
    QString text = QDateTime::fromSecsSinceEpoch(entry.newTime->tv_sec, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        + QString::asprintf(".%09ldZ", entry.newTime->tv_nsec);
    if (!entry.origin.isEmpty())
        text += QStringLiteral(" from ") + entry.origin;
    if (entry.timeNotInName)
        text += QStringLiteral(", date only");
    if (entry.placement == TPlacement::EarlierOfTwo)
        text += QStringLiteral(", earlier of two");
    if (entry.placement == TPlacement::MovedOnByGap)
        text += QStringLiteral(", moved on by the gap");
    return text;
}

// Creates the file with the given modification time; false when it cannot be opened, is written
// short or does not take the time.
bool writeFile(const QString& path, const QByteArray& bytes, const struct timespec& time)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closed before the time is set, because buffered bytes flushed later would move the
    // modification time to now.
    file.close();
    const struct timespec times[2] = { { 0, UTIME_OMIT }, time };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// initTestCase fills one pair of folders that the tests share. They only plan and write nothing
// there, so the rows can run in any order or alone.
class TestAdjustPlan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void plansEachFile_data();
    void plansEachFile();
    void readsTheCurrentTimeWhenNotGiven();
    void progressStopsTheBuild();

private:
    // Deletes both folders along with the test object, so the two paths below are good for as long
    // as it lives.
    QTemporaryDir dir_;
    QString folder_;
    QString twins_;
};

void TestAdjustPlan::initTestCase()
{
    QVERIFY(dir_.isValid());
    folder_ = dir_.filePath(QStringLiteral("files"));
    twins_ = dir_.filePath(QStringLiteral("originals"));
    QVERIFY(QDir().mkpath(folder_) && QDir().mkpath(twins_));
    // The sub-second text "25" is a decimal fraction, a quarter of a second, hence .250000000 in
    // the rows that read these photos.
    const auto photo = [](const QByteArray& date, const QByteArray& offset = {}) {
        return Jpeg(Exif(date, "25", offset).Build());
    };
    // The files named like photos but holding plain words show that the media source goes by
    // content, while the name source needs nothing but the name. a.jpg, b.jpg and same.jpg are
    // empty and serve the shift and twin rows.
    const QList<QPair<QString, QByteArray>> files = {
        { "offset.jpg", photo("2019:07:12 15:30:00", "+02:00") },
        { "local.jpg", photo("2019:07:12 15:30:00") },
        { "repeated.jpg", photo("2019:10:27 02:30:00") },
        { "skipped.jpg", photo("2019:03:31 02:30:00") },
        { "zero.jpg", photo("0000:00:00 00:00:00") },
        { "IMG-20190712-WA0001.jpg", "not a photo" },
        { "IMG_20190712_153000.jpg", "not a photo" },
        { "holiday.jpg", "not a photo" },
        { "clip.mov", Movie(1'562'945'400 + From1904, 0) },
        { "a.jpg", {} },
        { "b.jpg", {} },
        { "same.jpg", {} },
    };
    // All files start from the same time, so a row's result depends on its source and settings
    // alone.
    for (const auto& [name, bytes] : files)
        QVERIFY(writeFile(folder_ + '/' + name, bytes, Current));
    // The twins cover each outcome: offset.jpg has one of the same name, a.jpg one of another
    // extension, b.jpg two of other extensions, and same.jpg one that already has the same time.
    QVERIFY(writeFile(twins_ + "/offset.jpg", {}, { 1'500'000'000, 987'654'321 }));
    QVERIFY(writeFile(twins_ + "/a.png", {}, { 1'500'000'100, 5 }));
    QVERIFY(writeFile(twins_ + "/b.png", {}, { 1'500'000'200, 0 }));
    QVERIFY(writeFile(twins_ + "/b.tif", {}, { 1'500'000'300, 0 }));
    QVERIFY(writeFile(twins_ + "/same.jpg", {}, Current));
    // A folder bearing a photo's name, which must not count as its twin.
    QVERIFY(QDir(twins_).mkdir(QStringLiteral("local.jpg")));
}

void TestAdjustPlan::plansEachFile_data()
{
    // The values streamed into a row must have exactly the column's type. A bare literal goes in
    // as a QString, which is why the zone and file values are wrapped in QByteArray.
    QTest::addColumn<int>("source");
    QTest::addColumn<qint64>("seconds"); // the shift, or the added offset
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("ignoreExtension");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    const int shift = int(TAdjustSource::Shift);
    const int media = int(TAdjustSource::FromMedia);
    const int name = int(TAdjustSource::FromName);
    const int twin = int(TAdjustSource::FromTwin);
    // Typed as qint64 to match the seconds column; a plain 0 would stream as an int and be
    // refused.
    const qint64 none = 0;
    // One day, one hour, one minute and one second, 90061 seconds in all, so a slip in any unit
    // shows in the result.
    QTest::newRow("shift back keeps nanoseconds")
        << shift << qint64(-(86400 + 3600 + 60 + 1)) << QByteArray() << "" << false
        << QByteArray("a.jpg") << "2019-07-11 14:28:59.123456789Z";
    // The product is 3153600000, more than a 32-bit int holds, so the first factor is made qint64.
    // It would land in the year 2119.
    QTest::newRow("shift beyond the writable years")
        << shift << qint64(100) * 365 * 86400 << QByteArray() << "" << false << QByteArray("a.jpg")
        << "left alone: not writable";
    QTest::newRow("shift by nothing") << shift << none << QByteArray() << "" << false
                                      << QByteArray("a.jpg") << "left alone: unchanged";

    // 15:30 at +02:00 is 13:30 UTC.
    QTest::newRow("photo with offset")
        << media << none << QByteArray() << "" << false << QByteArray("offset.jpg")
        << "2019-07-12 13:30:00.250000000Z from DateTimeOriginal";
    // An offset in the photo wins over the camera's zone; New York time would have given 19:30
    // UTC.
    QTest::newRow("photo with offset, zone not used")
        << media << none << QByteArray("America/New_York") << "" << false
        << QByteArray("offset.jpg") << "2019-07-12 13:30:00.250000000Z from DateTimeOriginal";
    // Without an offset or a zone the test's own Berlin time applies, which is +02:00 in July.
    QTest::newRow("photo in local time")
        << media << none << QByteArray() << "" << false << QByteArray("local.jpg")
        << "2019-07-12 13:30:00.250000000Z from DateTimeOriginal";
    // New York is at -04:00 in July, so 15:30 there is 19:30 UTC.
    QTest::newRow("photo in the camera's zone")
        << media << none << QByteArray("America/New_York") << "" << false << QByteArray("local.jpg")
        << "2019-07-12 19:30:00.250000000Z from DateTimeOriginal";
    // The added hour moves the result from 13:30 to 14:30 UTC.
    QTest::newRow("photo with the camera an hour slow")
        << media << qint64(3600) << QByteArray() << "" << false << QByteArray("local.jpg")
        << "2019-07-12 14:30:00.250000000Z from DateTimeOriginal";
    // Clocks went back from 03:00 to 02:00 that night, so 02:30 came first at +02:00, which is
    // 00:30 UTC, and again at +01:00, 01:30 UTC. The first is taken and noted.
    QTest::newRow("photo in the repeated hour")
        << media << none << QByteArray() << "" << false << QByteArray("repeated.jpg")
        << "2019-10-27 00:30:00.250000000Z from DateTimeOriginal, earlier of two";
    // Paris changes its clocks at the same moments as Berlin, so the result must match the row
    // above although the zone is now named instead of being the local one.
    QTest::newRow("photo in the repeated hour of a named zone")
        << media << none << QByteArray("Europe/Paris") << "" << false << QByteArray("repeated.jpg")
        << "2019-10-27 00:30:00.250000000Z from DateTimeOriginal, earlier of two";
    // Clocks jumped from 02:00 to 03:00, so 02:30 did not exist. Counted with the +01:00 in force
    // before the jump it is 01:30 UTC, which the clock shows as 03:30.
    QTest::newRow("photo in the skipped hour")
        << media << none << QByteArray() << "" << false << QByteArray("skipped.jpg")
        << "2019-03-31 01:30:00.250000000Z from DateTimeOriginal, moved on by the gap";
    QTest::newRow("photo in the skipped hour of a named zone")
        << media << none << QByteArray("Europe/Paris") << "" << false << QByteArray("skipped.jpg")
        << "2019-03-31 01:30:00.250000000Z from DateTimeOriginal, moved on by the gap";
    // The movie header counts in UTC, so the zone must not touch it; Tokyo time would have given
    // 06:30.
    QTest::newRow("video, UTC") << media << none << QByteArray("Asia/Tokyo") << "" << false
                                << QByteArray("clip.mov")
                                << "2019-07-12 15:30:00.000000000Z from mvhd";
    // The fixture also holds an edit date of 2023 in IFD0, which must not stand in for the zeroed
    // one.
    QTest::newRow("photo with a zero date")
        << media << none << QByteArray() << "" << false << QByteArray("zero.jpg")
        << "left alone: no media date";
    QTest::newRow("not a photo") << media << none << QByteArray() << "" << false
                                 << QByteArray("holiday.jpg") << "left alone: no media date";
    // The file was not created, and the reason must differ from that of a file which opens but
    // holds no date.
    QTest::newRow("photo that is gone") << media << none << QByteArray() << "" << false
                                        << QByteArray("gone.jpg") << "left alone: cannot read";

    // The name is read as Berlin time. It holds whole seconds, so the nanoseconds become zero
    // instead of keeping those of the file.
    QTest::newRow("name with time")
        << name << none << QByteArray() << "" << false << QByteArray("IMG_20190712_153000.jpg")
        << "2019-07-12 13:30:00.000000000Z from IMG_YYYYMMDD_hhmmss*";
    // A name without a time is placed at noon: 12:00 in Berlin is 10:00 UTC, and the entry says
    // that the time is not from the name.
    QTest::newRow("name with a date only")
        << name << none << QByteArray() << "" << false << QByteArray("IMG-20190712-WA0001.jpg")
        << "2019-07-12 10:00:00.000000000Z from IMG-YYYYMMDD-WA*, date only";
    QTest::newRow("name without a date") << name << none << QByteArray() << "" << false
                                         << QByteArray("holiday.jpg") << "left alone: no name date";
    // The name is the one dated above, so the pattern is the only cause of the refusal.
    QTest::newRow("name by a bad pattern")
        << name << none << QByteArray() << "YYYY" << false << QByteArray("IMG_20190712_153000.jpg")
        << "left alone: bad pattern";

    // 1500000000 seconds are 2017-07-14 02:40:00 UTC, and the twin's nanoseconds come over in
    // full.
    QTest::newRow("twin") << twin << none << QByteArray() << "" << false << QByteArray("offset.jpg")
                          << "2017-07-14 02:40:00.987654321Z from "
                             "TWINS/offset.jpg";
    // The added offset is signed: 40 seconds before 02:40:00 is 02:39:20.
    QTest::newRow("twin, offset added")
        << twin << qint64(-40) << QByteArray() << "" << false << QByteArray("offset.jpg")
        << "2017-07-14 02:39:20.987654321Z from TWINS/offset.jpg";
    // The zone column carries the slash that ends the folder's path; the origin must still show a
    // single one.
    QTest::newRow("twin, folder with a slash")
        << twin << none << QByteArray("/") << "" << false << QByteArray("offset.jpg")
        << "2017-07-14 02:40:00.987654321Z from TWINS/offset.jpg";
    // a.png is there, but it counts only when extensions are ignored.
    QTest::newRow("twin missing") << twin << none << QByteArray() << "" << false
                                  << QByteArray("a.jpg") << "left alone: no twin";
    QTest::newRow("twin is a folder") << twin << none << QByteArray() << "" << false
                                      << QByteArray("local.jpg") << "left alone: no twin";
    QTest::newRow("twin of another extension")
        << twin << none << QByteArray() << "" << true << QByteArray("a.jpg")
        << "2017-07-14 02:41:40.000000005Z from TWINS/a.png";
    // b.png and b.tif both match and have different times, so neither is picked.
    QTest::newRow("twins of two extensions") << twin << none << QByteArray() << "" << true
                                             << QByteArray("b.jpg") << "left alone: several twins";
    QTest::newRow("twin of the same time") << twin << none << QByteArray() << "" << false
                                           << QByteArray("same.jpg") << "left alone: unchanged";
}

void TestAdjustPlan::plansEachFile()
{
    QFETCH(int, source);
    QFETCH(qint64, seconds);
    QFETCH(QByteArray, zone);
    QFETCH(QString, pattern);
    QFETCH(bool, ignoreExtension);
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    TAdjustSettings settings;
    // The one seconds column feeds the shift for that source and the added offset for the others.
    settings.source = TAdjustSource(source);
    (settings.source == TAdjustSource::Shift ? settings.shiftSeconds : settings.addedSeconds)
        = seconds;
    settings.cameraZone = zone;
    settings.namePattern = pattern;
    settings.twinFolder = QFile::encodeName(twins_);
    // In the twin rows the zone column gives what ends the folder's path.
    if (settings.source == TAdjustSource::FromTwin) {
        settings.twinFolder += zone;
        // Emptied again, so that the borrowed slash is not taken for a zone's name.
        settings.cameraZone.clear();
    }
    settings.twinIgnoresExtension = ignoreExtension;

    const int folder
        = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const QList<TAdjustEntry> plan = BuildAdjustPlan(folder, { { file, Current } }, settings);
    ::close(folder);
    QCOMPARE(plan.size(), 1);
    QCOMPARE(plan.first().name, file);
    // The temporary folder has another path in each run, so it is replaced by a fixed word before
    // comparing.
    QCOMPARE(describe(plan.first()).replace(twins_, QStringLiteral("TWINS")), expected);
    // A note for what is left alone, a date without its time and an hour
    // the clock shows twice or not at all; none otherwise.
    const TAdjustEntry& entry = plan.first();
    // Both parts of the rule are checked with one comparison: a note missing where it is due
    // fails, and so does one where nothing needs explaining.
    const bool plain = entry.newTime && !entry.timeNotInName
        && (entry.placement == TPlacement::Instant || entry.placement == TPlacement::Once);
    QCOMPARE(NoteText(entry).isEmpty(), plain);
}

// Uses the planner directly, one file at a time. No source is set, so the one second moves the
// time only because a shift is the default source.
void TestAdjustPlan::readsTheCurrentTimeWhenNotGiven()
{
    TAdjustSettings settings;
    settings.shiftSeconds = 1;
    TAdjustPlanner planner(QFile::encodeName(folder_), settings);
    const TAdjustEntry entry = planner.Plan({ "a.jpg", std::nullopt });
    QCOMPARE(entry.current->tv_sec, Current.tv_sec);
    QCOMPARE(entry.current->tv_nsec, Current.tv_nsec);
    QCOMPARE(entry.newTime->tv_sec, Current.tv_sec + 1);
    const TAdjustEntry gone = planner.Plan({ "gone.jpg", std::nullopt });
    QCOMPARE(gone.leftAlone, TLeftAlone::CannotRead);
    // A file that cannot be read has no current time either, so callers must check it before use.
    QVERIFY(!gone.current);

    // Every file of a folder that cannot be opened says why.
    TAdjustPlanner nowhere(QFile::encodeName(folder_ + "/no such folder"), settings);
    // Making a planner for a missing folder does not fail by itself; the error appears in each
    // entry that is planned.
    const TAdjustEntry lost = nowhere.Plan({ "a.jpg", std::nullopt });
    QCOMPARE(lost.leftAlone, TLeftAlone::CannotRead);
    QCOMPARE(lost.error, ENOENT);
    QCOMPARE(gone.error, ENOENT);
}

void TestAdjustPlan::progressStopsTheBuild()
{
    TAdjustSettings settings;
    settings.shiftSeconds = 60;
    // The same name five times, with the time given, since only the number of entries matters
    // here.
    const QList<TAdjustInput> files(5, TAdjustInput { "a.jpg", Current });
    const QList<TAdjustEntry> plan
        = BuildAdjustPlan(AT_FDCWD, files, settings, [](int done) { return done < 3; });
    // The callback refuses at 3. The entries made by then are kept, so a stopped build returns a
    // shorter plan and not an empty one.
    QCOMPARE(plan.size(), 3);
}

QTEST_GUILESS_MAIN(TestAdjustPlan)
#include "tst_adjustplan.moc"
