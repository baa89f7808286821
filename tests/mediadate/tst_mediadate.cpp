// SPDX-License-Identifier: GPL-3.0-or-later
// The dates of photos and videos, from files built byte by byte: one table of
// every format with and without offsets and sub-seconds, zero and partial
// dates, and damaged and hostile structures. The same files are the fuzz
// target's seeds, and are read by exiftool where it is installed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "mediadate/bytesource.h"
#include "mediadate/mediadate.h"
#include "mediafixtures.h"

using namespace mediafixtures;

namespace {

// One sample file with the result it must give, in the wording of describe. The table test, the
// comparison with exiftool and the fuzz seeds all take their files from this list, so one new row
// extends all three.
struct TFixture {
    // Also the row's name, the stem of the files written to disk and the key of the expected
    // differences, so it must be unique.
    const char* name;
    const char* extension; // for exiftool, which goes by it for raw formats
    QByteArray bytes;
    // Lets the reader fall back to the DateTime tag, which holds the last edit and not the moment
    // of the photo.
    bool allowEditTime;
    QString expected;
};

QString statusName(TMediaStatus status)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a status is added.
    switch (status) {
    case TMediaStatus::Found:
        return QStringLiteral("found");
    case TMediaStatus::NoDate:
        return QStringLiteral("no date");
    case TMediaStatus::NotMedia:
        return QStringLiteral("not media");
    case TMediaStatus::Unreadable:
        return QStringLiteral("unreadable");
    case TMediaStatus::Truncated:
        return QStringLiteral("truncated");
    case TMediaStatus::TooLarge:
        return QStringLiteral("too large");
    }
    return {};
}

// "<tag> YYYY-MM-DD hh:mm:ss.nnnnnnnnn[ +hh:mm]", or the status.
QString describe(const TMediaDate& date)
{
    // The time is meaningful only with the status Found; any other status is the whole
    // description.
    if (date.status != TMediaStatus::Found)
        return statusName(date.status);
    const TWallTime& w = date.time.wall;
    QString text = QString::asprintf("%s %04d-%02d-%02d %02d:%02d:%02d.%09d",
        qPrintable(MediaTagName(date.tag)), w.year, w.month, w.day, w.hour, w.minute, w.second,
        date.time.nanoseconds);
    // An offset of zero is still printed, as +00:00, so UTC stays distinct from a time whose
    // offset is unknown.
    if (date.time.offsetSeconds) {
        const int offset = *date.time.offsetSeconds;
        // The sign is taken off before dividing: -19800 seconds become 330 minutes and print as
        // -05:30, where dividing the negative number would put a second minus before the minutes.
        const int minutes = qAbs(offset) / 60;
        text += QString::asprintf(
            " %c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return text;
}

// Keeps the first bytes and drops the rest, as when a copy was broken off.
QByteArray cut(const QByteArray& bytes, qsizetype length)
{
    return bytes.left(length);
}

// 2019-07-12 15:30:00 UTC.
constexpr quint64 Movie2019 = 1'562'945'400 + From1904;

// Builds the whole list anew on each call. The variants come first, made by changing a regular
// Exif block before or after Build, and the rows below wrap them in their containers.
QList<TFixture> fixtures()
{
    const QByteArray date = "2019:07:12 15:30:00";
    TTiff bigEndian = Exif(date, "5", "-05:30");
    // Byte order is applied when Build runs, so setting it after the entries were added still
    // covers all of them.
    bigEndian.bigEndian = true;

    // A null date leaves out DateTimeOriginal, so the reader must move on to DateTimeDigitized
    // with its own sub-second and offset tags: 75 becomes .75 seconds.
    TTiff digitized = Exif({});
    digitized.exif
        = { Text(0x9004, "2019:07:12 15:30:01"), Text(0x9292, "75"), Text(0x9012, "+09:00") };
    // The zeroed original date is present but unset, and must not hide the digitized date behind
    // it.
    TTiff zeroThenDigitized = digitized;
    zeroThenDigitized.exif.append(Text(0x9003, "0000:00:00 00:00:00"));

    // Only the edit time in IFD0 is left, while its sub-second and offset tags sit in the Exif
    // IFD. Joining them gives 03:04:05.5 +01:00.
    TTiff editOnly = Exif({});
    editOnly.exif = { Text(0x9290, "5"), Text(0x9010, "+01:00") };

    TTiff outside = Exif({});
    // The entry itself is sound, but its 20 bytes of text are said to lie far past the end of the
    // file.
    outside.exif = { TEntry { 0x9003, 2, 20, {}, 0x7ffffff0 } };
    TTiff loop = Exif(date);
    // IFD0 starts at 8 and holds the pointer itself, so a reader that follows it without a limit
    // would go round for good. The real Exif IFD is in the file but nothing leads to it, hence no
    // date.
    loop.exifPointer = 8; // the Exif IFD is IFD0 again
    TTiff pointerIntoHeader = Exif(date);
    pointerIntoHeader.exifPointer = 2;
    TTiff pointerOutside = Exif(date);
    // So near the top of 32 bits that adding 16 wraps to 0; a bounds check done in 32-bit
    // arithmetic would let it through.
    pointerOutside.exifPointer = 0xfffffff0;
    QByteArray hugeCount = Exif(date).Build();
    // Bytes 8 and 9 are IFD0's entry count, which now claims 65535 entries of 12 bytes each in a
    // file of a few hundred bytes.
    hugeCount[8] = '\xff';
    hugeCount[9] = '\xff';
    TTiff hugeValue = Exif({});
    // Here the offset is good and the length is not: 4294967295 characters from byte 8. The
    // claimed size must be checked before it is read or allocated.
    hugeValue.exif = { TEntry { 0x9003, 2, 0xffffffff, {}, 8 } };

    TTiff ifd0Dates; // TIFF/EP keeps them in IFD0
    ifd0Dates.bigEndian = true;
    // The sub-second text "001" is one thousandth. Read as a plain number it would lose its
    // leading zeros.
    ifd0Dates.ifd0 = { Text(0x9003, date), Text(0x9291, "001") };
    TTiff dng = Exif(date, "42");
    // Four bytes fit in the entry itself, so this value is stored inline and not by offset.
    dng.ifd0.append(TEntry { 0xc612, 1, 4, QByteArray("\x01\x04\0\0", 4), std::nullopt });
    TTiff cr2 = Exif(date);
    // The eight extra bytes push IFD0 from offset 8 to 16, so the reader has to follow the
    // header's offset.
    cr2.afterHeader = QByteArray("CR\x02\0\0\0\0\0", 8);
    TTiff nef = Exif(date, "7", "+01:00"); // Nikon writes big-endian
    nef.bigEndian = true;
    TTiff orf = Exif(date);
    // In little-endian order this magic number reads "RO", so the file starts with "IIRO" where a
    // plain TIFF has 42.
    orf.magic = 0x4f52;
    TTiff rw2 = Exif(date);
    rw2.magic = 0x55;

    const QByteArray tiffWithOffset = Exif(date, "123", "+02:00").Build();
    const QByteArray jpeg = Jpeg(tiffWithOffset);
    const QByteArray heic = Heif(tiffWithOffset);
    // The header's 15:30 UTC and the text's 17:30 at +02:00 are the same instant, but they print
    // differently, so the row shows which of the two was taken. The brand is padded with spaces
    // because four bytes of it are copied.
    const QByteArray movie = Movie(Movie2019, 0, "2019-07-12T17:30:00+0200", "qt  ");

    // Ends at the decimal point; each row adds nine digits and, where the file has one, the
    // offset.
    const QString original = QStringLiteral("DateTimeOriginal 2019-07-12 15:30:00.");
    // The cuts fall at chosen places. In the JPEG the TIFF data starts at byte 30, so 60 bytes end
    // within IFD0's second entry. The HEIC loses its last 20 bytes, which are the offset text and
    // part of the date. The movie's mvhd box runs from byte 28 to 136, so 100 bytes end inside it,
    // after the creation time.
    return {
        { "jpeg", "jpg", Jpeg(Exif(date).Build()), false, original + "000000000" },
        { "jpeg-offset-subsec", "jpg", jpeg, false, original + "123000000 +02:00" },
        { "jpeg-big-endian", "jpg", Jpeg(bigEndian.Build()), false, original + "500000000 -05:30" },
        { "jpeg-digitized", "jpg", Jpeg(digitized.Build()), false,
            "DateTimeDigitized 2019-07-12 15:30:01.750000000 +09:00" },
        { "jpeg-zero-then-digitized", "jpg", Jpeg(zeroThenDigitized.Build()), false,
            "DateTimeDigitized 2019-07-12 15:30:01.750000000 +09:00" },
        { "jpeg-zero", "jpg", Jpeg(Exif("0000:00:00 00:00:00").Build()), false, "no date" },
        { "jpeg-blank", "jpg", Jpeg(Exif("    :  :     :  :  ").Build()), false, "no date" },
        { "jpeg-partial", "jpg", Jpeg(Exif("2019:07:12 15:30:  ").Build()), false, "no date" },
        { "jpeg-invalid", "jpg", Jpeg(Exif("2019:02:30 15:30:00").Build()), false, "no date" },
        { "jpeg-1970", "jpg", Jpeg(Exif("1970:01:01 00:00:00").Build()), false, "no date" },
        { "jpeg-1904", "jpg", Jpeg(Exif("1904:01:01 00:00:00").Build()), false, "no date" },
        { "jpeg-edit-time-ignored", "jpg", Jpeg(editOnly.Build()), false, "no date" },
        { "jpeg-edit-time-asked", "jpg", Jpeg(editOnly.Build()), true,
            "DateTime 2023-01-02 03:04:05.500000000 +01:00" },
        { "jpeg-xmp", "jpg", Jpeg({}, XmpPacket("2019-07-12T15:30:00.25+02:00")), false,
            "XMP exif:DateTimeOriginal 2019-07-12 15:30:00.250000000 +02:00" },
        { "jpeg-xmp-local", "jpg", Jpeg({}, XmpPacket("2019-07-12T15:30:00")), false,
            "XMP exif:DateTimeOriginal 2019-07-12 15:30:00.000000000" },
        { "jpeg-exif-before-xmp", "jpg", Jpeg(Exif(date).Build(), XmpPacket("2001-01-01T01:01:01")),
            false, original + "000000000" },
        { "jpeg-no-dates", "jpg", Jpeg({}), false, "no date" },
        { "jpeg-truncated", "jpg", cut(jpeg, 60), false, "truncated" },
        { "jpeg-value-outside", "jpg", Jpeg(outside.Build()), false, "truncated" },
        { "tiff-exif-loop", "tif", loop.Build(), false, "no date" },
        { "tiff-exif-pointer-into-header", "tif", pointerIntoHeader.Build(), false, "unreadable" },
        { "tiff-exif-pointer-outside", "tif", pointerOutside.Build(), false, "truncated" },
        { "tiff-huge-entry-count", "tif", hugeCount, false, "unreadable" },
        { "tiff-huge-value-count", "tif", hugeValue.Build(), false, "truncated" },
        { "tiff-ep-ifd0", "tif", ifd0Dates.Build(), false, original + "001000000" },
        { "dng", "dng", dng.Build(), false, original + "420000000" },
        { "cr2", "cr2", cr2.Build(), false, original + "000000000" },
        { "nef", "nef", nef.Build(), false, original + "700000000 +01:00" },
        { "arw", "arw", Exif(date, "30").Build(), false, original + "300000000" },
        { "pef", "pef", Exif(date).Build(), false, original + "000000000" },
        { "orf", "orf", orf.Build(), false, original + "000000000" },
        { "rw2", "rw2", rw2.Build(), false, original + "000000000" },
        { "png", "png", Png(tiffWithOffset), false, original + "123000000 +02:00" },
        { "png-no-exif", "png", Png({}), false, "no date" },
        { "webp", "webp", WebP(tiffWithOffset), false, original + "123000000 +02:00" },
        { "webp-exif-header", "webp", WebP(QByteArray("Exif\0\0", 6) + tiffWithOffset), false,
            original + "123000000 +02:00" },
        { "heic", "heic", heic, false, original + "123000000 +02:00" },
        { "heic-idat", "heic", HeifInIdat(tiffWithOffset), false, original + "123000000 +02:00" },
        { "avif", "avif", Heif(Exif(date).Build(), "avif"), false, original + "000000000" },
        { "heic-truncated", "heic", cut(heic, heic.size() - 20), false, "truncated" },
        { "mp4", "mp4", Movie(Movie2019, 0), false, "mvhd 2019-07-12 15:30:00.000000000 +00:00" },
        { "mp4-version-1", "mp4", Movie(Movie2019, 1), false,
            "mvhd 2019-07-12 15:30:00.000000000 +00:00" },
        { "mov-apple", "mov", movie, false,
            "com.apple.quicktime.creationdate 2019-07-12 17:30:00.000000000 +02:00" },
        { "3gp", "3gp", Movie(Movie2019 + 1, 0, {}, "3gp4"), false,
            "mvhd 2019-07-12 15:30:01.000000000 +00:00" },
        { "mp4-zero", "mp4", Movie(0, 0), false, "no date" },
        { "mp4-1970", "mp4", Movie(From1904, 1), false, "no date" },
        { "mov-truncated", "mov", cut(movie, 100), false, "truncated" },
        { "text", "txt", "Just some words, no picture at all.", false, "not media" },
        { "empty", "jpg", QByteArray(), false, "not media" },
    };
}

// Counts what the reader asks of its source.
class TCountingSource final : public TByteSource {
public:
    explicit TCountingSource(TByteSource& inner)
        : inner_(inner)
    {
    }
    qint64 Size() override { return inner_.Size(); }
    qint64 ReadAt(qint64 offset, char* buffer, qint64 length) override
    {
        ++reads;
        // Adds up what was asked for, not what came back, so a request far larger than the file
        // counts in full.
        bytes += length;
        return inner_.ReadAt(offset, buffer, length);
    }
    int reads = 0;
    qint64 bytes = 0;

private:
    // Held by reference and not owned, so the wrapped source must outlive this one.
    TByteSource& inner_;
};

} // namespace

// The methods ending in _data fill the table for the test of the same name. The fixtures check
// what is read; the tests on the descriptor and on the read limits check how it is read.
class TestMediaDate : public QObject {
    Q_OBJECT

private slots:
    void readsEachFormat_data();
    void readsEachFormat();
    void readsThroughTheDescriptorWithoutMovingIt();
    void boundsItsReads_data();
    void boundsItsReads();
    void instantOfAnOffset();
    void agreesWithExiftool();
    void seedsTheFuzzCorpus();
};

void TestMediaDate::readsEachFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("allowEditTime");
    QTest::addColumn<QString>("expected");
    for (const TFixture& f : fixtures())
        QTest::newRow(f.name) << f.bytes << f.allowEditTime << f.expected;
}

void TestMediaDate::readsEachFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, allowEditTime);
    QFETCH(QString, expected);
    // The reader sees only the bytes, with no file name or extension to go by.
    TMemorySource source(bytes);
    QCOMPARE(describe(ReadMediaDate(source, { allowEditTime })), expected);
}

void TestMediaDate::readsThroughTheDescriptorWithoutMovingIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Jpeg(Exif("2019:07:12 15:30:00", "123", "+02:00").Build()));
    // Closed so that the bytes are on disk before the second descriptor reads them.
    file.close();

    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Starting at 3 exposes both kinds of disturbance: a reader that rewinds leaves 0 and one that
    // reads on leaves a larger position.
    QCOMPARE(::lseek(fd, 3, SEEK_SET), off_t(3));
    // Its size asked for, and given from the caller's fstat.
    struct stat info { };
    QCOMPARE(::fstat(fd, &info), 0);
    // With -1 the function has to find the size by itself. The second pass also shows that the
    // first left the descriptor usable.
    for (const qint64 size : { qint64(-1), qint64(info.st_size) }) {
        const TMediaDate date = ReadMediaDateOfDescriptor(fd, size);
        QCOMPARE(::lseek(fd, 0, SEEK_CUR), off_t(3));
        QCOMPARE(describe(date),
            QStringLiteral("DateTimeOriginal 2019-07-12 15:30:00.123000000 +02:00"));
    }
    ::close(fd);

    // A bad descriptor ends in a status, just as a damaged file does.
    QCOMPARE(ReadMediaDateOfDescriptor(-1, -1).status, TMediaStatus::Unreadable);
}

void TestMediaDate::boundsItsReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The size the source must report, or -1 where it is simply the length of the bytes.
    QTest::addColumn<qint64>("claimedSize");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("mostReads");

    // A JPEG reads in one read.
    QTest::newRow("jpeg") << Jpeg(Exif("2019:07:12 15:30:00").Build()) << qint64(-1)
                          << "DateTimeOriginal 2019-07-12 15:30:00.000000000" << 1;
    // A movie whose 8 GiB of media data come before its header: the header
    // is found with one more read, not by reading through the data.
    const QByteArray moov = Movie(Movie2019, 0).mid(20); // without ftyp's 20 bytes
    // More than 32 bits can hold, so the box needs the 64-bit form of its size.
    const qint64 mdatSize = qint64(8) << 30;
    // A box size of 1 means that the real size follows the type as eight bytes. That size counts
    // the 16-byte header too.
    QByteArray bigMovie = Box("ftyp", QByteArray("isom", 4) + be32(0) + "isom") + be32(1) + "mdat"
        + be64(quint64(mdatSize));
    // The first 36 bytes are ftyp's 20 and mdat's header of 16. Taking off the 16 gives mdat's
    // start at 20, and adding its size gives the byte right after it, 8589934612.
    const qint64 moovAt = bigMovie.size() - 16 + mdatSize;
    QByteArray sparse = bigMovie;
    QTest::newRow("movie-after-large-data")
        << sparse + QByteArray("@MOOV@", 6) + QByteArray::number(moovAt) + "@" + moov
        << moovAt + moov.size() << "mvhd 2019-07-12 15:30:00.000000000 +00:00" << 2;
    // Thousands of empty PNG chunks, and a JPEG of thousands of empty
    // segments: each stops at its cap.
    QByteArray chunks("\x89PNG\r\n\x1a\n", 8);
    // Each chunk is 12 bytes with no data, about 240 KB in all. Few reads are needed, so what must
    // stop the walk is a limit on chunks.
    for (int i = 0; i < 20'000; ++i)
        chunks += be32(0) + "tEXt" + be32(0);
    QTest::newRow("png-many-chunks") << chunks << qint64(-1) << "no date" << 2;
    QByteArray segments("\xff\xd8", 2);
    // The length of 2 counts only itself, so each segment moves the reader on by just four bytes.
    for (int i = 0; i < 20'000; ++i)
        segments += QByteArray("\xff\xfe\0\x02", 4);
    QTest::newRow("jpeg-many-segments") << segments << qint64(-1) << "no date" << 1;
    // Boxes that skip forward 64 KiB each: the reads run out first.
    QByteArray hops = Box("ftyp", QByteArray("isom", 4) + be32(0) + "isom");
    // Each box is 65544 bytes, so its header lies far from the one before and a single read does
    // not cover many of them.
    for (int i = 0; i < 100; ++i)
        hops += Box("free", QByteArray(64 * 1024, '\0'));
    QTest::newRow("movie-many-far-boxes") << hops << qint64(-1) << "too large" << MaxMediaReads;
}

void TestMediaDate::boundsItsReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, claimedSize);
    QFETCH(QString, expected);
    QFETCH(int, mostReads);

    // A marked spot puts the bytes after it at the offset it names.
    class TPlacedSource final : public TByteSource {
    public:
        explicit TPlacedSource(const QByteArray& bytes)
        {
            // A row without the mark is served as it is.
            const qsizetype mark = bytes.indexOf("@MOOV@");
            if (mark < 0) {
                head_ = bytes;
                return;
            }
            head_ = bytes.left(mark);
            const qsizetype end = bytes.indexOf('@', mark + 6);
            // The digits between the six characters of the mark and the next @ are the offset
            // where the tail begins.
            tailAt_ = bytes.mid(mark + 6, end - mark - 6).toLongLong();
            tail_ = bytes.mid(end + 1);
        }
        qint64 Size() override { return tail_.isEmpty() ? head_.size() : tailAt_ + tail_.size(); }
        qint64 ReadAt(qint64 offset, char* buffer, qint64 length) override
        {
            // Shortened at the end of the source, so a read reaching past it returns fewer bytes,
            // as one from a file does.
            length = qMin(length, Size() - offset);
            for (qint64 i = 0; i < length; ++i) {
                // Bytes between head and tail read as zero without being stored, so the 8 GiB
                // movie takes a few hundred bytes of memory.
                const qint64 at = offset + i;
                buffer[i] = at < head_.size() ? head_[at]
                    : at >= tailAt_           ? tail_[at - tailAt_]
                                              : '\0';
            }
            return length;
        }

    private:
        QByteArray head_;
        QByteArray tail_;
        qint64 tailAt_ = 0;
    };
    TPlacedSource placed(bytes);
    TCountingSource source(placed);
    // Checks the row itself: if the mark were misread, the tail would sit elsewhere and the read
    // count would say nothing about the case meant.
    if (claimedSize >= 0)
        QCOMPARE(source.Size(), claimedSize);
    QCOMPARE(describe(ReadMediaDate(source)), expected);
    // An upper bound and not an exact count, so a reader that needs fewer reads still passes. The
    // message gives the number seen.
    QVERIFY2(source.reads <= mostReads, qPrintable(QString::number(source.reads)));
    QVERIFY(source.bytes <= MaxMediaBytes);
}

void TestMediaDate::instantOfAnOffset()
{
    // 15:30 at +02:00 and 08:00 at -05:30 are 13:30 and 13:30 UTC.
    TMediaTime east;
    east.wall = { 2019, 7, 12, 15, 30, 0 };
    east.offsetSeconds = 2 * 3600;
    TMediaTime west;
    west.wall = { 2019, 7, 12, 8, 0, 0 };
    // The minus covers hours and minutes together, giving -19800; on the hours alone it would give
    // -16200, which is -04:30.
    west.offsetSeconds = -(5 * 3600 + 30 * 60);
    QCOMPARE(east.UnixSeconds(), qint64(1'562'938'200));
    QCOMPARE(west.UnixSeconds(), qint64(1'562'938'200));
    // A date before 1970 must come out negative, and this ties the constant used for movie times
    // to the calendar code.
    QCOMPARE(UnixSecondsOfUtc({ 1904, 1, 1, 0, 0, 0 }), -qint64(From1904));
}

// exiftool reads every fixture; its instant (TZ=UTC, so a time without an
// offset reads as UTC) must be ours, save for the differences listed here.
void TestMediaDate::agreesWithExiftool()
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty())
        QSKIP("exiftool is not installed (Debian: libimage-exiftool-perl, in tools/setup-debian.sh "
              "--test)");

    // Where we differ on purpose.
    const QHash<QString, QString> expectedDifferences = {
        { "jpeg-partial",
            "exiftool fills the missing seconds with 0; a partial date is no date here" },
        { "jpeg-1970", "exiftool takes the 1970 epoch as a date; here it is an unset clock" },
        { "jpeg-1904", "exiftool takes the 1904 epoch as a date; here it is an unset clock" },
        { "heic-idat", "exiftool 12.57 cannot yet take Exif from idat (construction method 1)" },
        { "mp4-zero", "exiftool shows a zero creation time as 1904; here it is an unset clock" },
    };

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    QHash<QString, TFixture> byPath;
    for (const TFixture& f : fixtures()) {
        // The row's extension is used because exiftool goes by it for raw formats.
        const QString path = dir.filePath(QString::fromLatin1(f.name) + '.' + f.extension);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of each pass, so all are
        // complete before exiftool starts.
        file.write(f.bytes);
        paths << path;
        // Keyed by file name, which is what can be taken from the SourceFile path in exiftool's
        // answer.
        byPath.insert(QFileInfo(path).fileName(), f);
    }
    QProcess process;
    // The format prints each date as seconds since 1970 with its fraction, so results compare as
    // numbers. The -G1 option puts the group before each tag, as the list below spells them.
    process.start(exiftool,
        QStringList { "-json", "-G1", "-api", "QuickTimeUTC", "-d", "%s%f", "-time:all" } + paths);
    QVERIFY(process.waitForFinished(120'000));
    const QJsonArray results = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    // One object for each file, or a fixture would drop out of the comparison unseen.
    QCOMPARE(results.size(), paths.size());

    QStringList differences;
    for (const QJsonValue& value : results) {
        const QJsonObject object = value.toObject();
        const QString name = QFileInfo(object["SourceFile"].toString()).fileName();
        const TFixture& f = byPath[name];
        TMemorySource source(f.bytes);
        const TMediaDate ours = ReadMediaDate(source, { f.allowEditTime });
        // exiftool's tags in the order ours are taken.
        QStringList tags { "Composite:SubSecDateTimeOriginal", "ExifIFD:DateTimeOriginal",
            "IFD0:DateTimeOriginal", "Composite:SubSecCreateDate", "ExifIFD:CreateDate",
            "XMP-exif:DateTimeOriginal", "Keys:CreationDate", "QuickTime:CreateDate" };
        // The edit time goes last, so it is used only when no better date was found, as in our
        // reader.
        if (f.allowEditTime)
            tags << "Composite:SubSecModifyDate"
                 << "IFD0:ModifyDate";
        // A date exiftool could not convert stays as it was written: it
        // found no date there.
        QString theirs;
        bool numeric = false;
        double theirSeconds = 0;
        for (const QString& tag : tags) {
            theirs = object[tag].toVariant().toString();
            // A missing tag gives an empty text and a zeroed date stays in its written form.
            // Neither converts, so the loop goes on to the next tag.
            theirSeconds = theirs.toDouble(&numeric);
            if (numeric)
                break;
        }
        QString mine;
        if (ours.status == TMediaStatus::Found) {
            const double seconds = double(ours.time.UnixSeconds()) + ours.time.nanoseconds / 1e9;
            // Three decimals cover the fractions in the fixtures and hide the rounding of a
            // double, which at this size is well below a microsecond. With no date the text stays
            // empty, which equals an empty result from exiftool.
            mine = QString::number(seconds, 'f', 3);
        }
        const QString theirsText = numeric ? QString::number(theirSeconds, 'f', 3) : QString();
        if (mine != theirsText && !expectedDifferences.contains(f.name))
            differences << QStringLiteral("%1: ours %2, exiftool %3 (%4)")
                               .arg(name, mine.isEmpty() ? describe(ours) : mine,
                                   theirs.isEmpty() ? "none" : theirs, describe(ours));
        // Keeps the list honest: an entry that no longer applies fails the test until it is
        // removed.
        if (mine == theirsText && expectedDifferences.contains(f.name))
            differences << QStringLiteral("%1: listed as a difference but agrees").arg(name);
    }
    // The differences are gathered first, so one run reports all of them.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}

// The fixtures are the fuzz target's seeds, kept in the checkout. Run with
// STAMPKIN_WRITE_SEEDS=1 to write them after a fixture changed.
void TestMediaDate::seedsTheFuzzCorpus()
{
    const QDir corpus(QStringLiteral(STAMPKIN_SOURCE_DIR "/fuzz/corpus/mediadate"));
    const bool write = qEnvironmentVariableIntValue("STAMPKIN_WRITE_SEEDS") == 1;
    if (write)
        QVERIFY(QDir().mkpath(corpus.path()));
    QStringList stale;
    for (const TFixture& f : fixtures()) {
        const QString path = corpus.filePath(QString::fromLatin1(f.name) + ".bin");
        QFile file(path);
        if (write) {
            // Truncated on opening, or a seed that became shorter would keep the end of its old
            // bytes.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(f.bytes), qint64(f.bytes.size()));
            // When writing there is nothing to compare, so the list stays empty and the test
            // passes.
            continue;
        }
        // A seed that cannot be opened counts as stale too, so a new fixture without its file
        // fails here.
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != f.bytes)
            stale << f.name;
    }
    QVERIFY2(stale.isEmpty(),
        qPrintable(
            "seeds missing or stale (rerun with STAMPKIN_WRITE_SEEDS=1): " + stale.join(", ")));
}

// Runs without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestMediaDate)
#include "tst_mediadate.moc"
