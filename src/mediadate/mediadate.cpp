// SPDX-License-Identifier: GPL-3.0-or-later
// Which format a file is, from its first bytes, and the walk through each
// container to the structure that holds its dates.
#include "mediadate/mediadate.h"

#include <QByteArrayView>
#include <QCoreApplication>

#include "mediadate/boundedreader.h"
#include "platform/core/datetime.h"

using namespace mediadate_detail;

namespace {

// Tells a file's format from its leading bytes, then walks that container to the place that holds
// a date. ReadMediaDate is the way in: it makes one TBoundedReader, picks a walk by signature and
// returns that walk's result. The JPEG, PNG, WebP and TIFF walks only locate the Exif block;
// ReadTiffDates reads the dates in it, and a JPEG's XMP text goes through xmpDateTimeOriginal.
// When a Fetch gives null, the reader's Failure usually becomes the status of the TMediaDate. The
// functions at the end check, convert and name results.
constexpr int MaxJpegSegments = 256;
// Shared by the PNG and WebP walks. A walk that uses up its rounds ends as NoDate, not as an
// error.
constexpr int MaxChunks = 256;

TMediaDate failed(TMediaFormat format, TMediaStatus status)
{
    TMediaDate result;
    result.format = format;
    result.status = status;
    return result;
}

// An XMP packet's exif:DateTimeOriginal, as an attribute or as an element.
std::optional<TMediaTime> xmpDateTimeOriginal(QByteArrayView packet)
{
    static constexpr QByteArrayView Name("exif:DateTimeOriginal");
    // A plain text search, not an XML parse. An occurrence without a value in the expected shape
    // is passed over, and at + 1 moves the search on.
    for (qsizetype at = packet.indexOf(Name); at >= 0; at = packet.indexOf(Name, at + 1)) {
        qsizetype p = at + Name.size();
        const auto skipBlanks = [&] {
            while (p < packet.size()
                && (packet[p] == ' ' || packet[p] == '\t' || packet[p] == '\n'
                    || packet[p] == '\r'))
                ++p;
        };
        skipBlanks();
        if (p >= packet.size())
            break;
        char end = 0;
        if (packet[p] == '=') {
            ++p;
            skipBlanks();
            if (p >= packet.size() || (packet[p] != '"' && packet[p] != '\''))
                continue;
            end = packet[p++];
        } else if (packet[p] == '>') {
            ++p;
            end = '<';
        } else {
            continue;
        }
        const qsizetype close = packet.indexOf(end, p);
        // The limit keeps a missing delimiter from turning a long stretch of the packet into a
        // value; 2021-05-04T10:20:30+02:00 takes 25 characters.
        if (close < 0 || close - p > 64)
            continue;
        // An element's value may stand between blanks.
        qsizetype first = p;
        qsizetype last = close;
        while (first < last && (packet[first] == ' ' || packet[first] == '\n'))
            ++first;
        while (last > first && (packet[last - 1] == ' ' || packet[last - 1] == '\n'))
            --last;
        // The first value of the right shape decides: if it does not parse, later occurrences in
        // this packet are not tried.
        return ParseIsoDateTime(packet.data() + first, last - first);
    }
    return std::nullopt;
}

TMediaDate readJpeg(TBoundedReader& reader, const TMediaReadOptions& options)
{
    // The length is given because the signature includes its closing NUL: 28 characters and the
    // NUL make 29.
    static constexpr QByteArrayView XmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
    TMediaDate exif = failed(TMediaFormat::Jpeg, TMediaStatus::NoDate);
    std::optional<TMediaTime> xmp;
    TMediaStatus walk = TMediaStatus::NoDate;
    qint64 at = 2;
    for (int segment = 0; segment < MaxJpegSegments; ++segment) {
        const unsigned char* p = reader.Fetch(at, 2);
        if (!p) {
            walk = reader.Failure();
            break;
        }
        if (p[0] != 0xff) {
            walk = TMediaStatus::Unreadable;
            break;
        }
        const unsigned char marker = p[1];
        if (marker == 0xff) {
            // Moving by one byte lets the second 0xff open the next pair: FF FF E1 is read as FF
            // FF, then as FF E1.
            ++at; // fill byte
            continue;
        }
        // Start of scan and end of image: no metadata follows.
        if (marker == 0xda || marker == 0xd9)
            break;
        // These markers stand alone, with no length field after them.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (!(p = reader.Fetch(at + 2, 2))) {
            walk = reader.Failure();
            break;
        }
        // The length is big-endian and counts its own two bytes but not the marker. With at = 2
        // and length = 16 the data starts at 6, is 14 bytes long, and the next marker is at 20.
        const qint64 length = Get16(p, true);
        if (length < 2) {
            walk = TMediaStatus::Unreadable;
            break;
        }
        const qint64 data = at + 4;
        const qint64 dataLength = length - 2;
        if (marker == 0xe1 && exif.status != TMediaStatus::Found) {
            const qint64 head = qMin<qint64>(dataLength, XmpSignature.size());
            const unsigned char* h = reader.Fetch(data, head);
            if (!h) {
                walk = reader.Failure();
                break;
            }
            if (head >= 6 && SameBytes(h, "Exif\0", 5)) {
                // The six header bytes come off both the offset and the length, so that the block
                // starts at its TIFF header.
                exif = ReadTiffDates(reader, data + 6, dataLength - 6, options);
                exif.format = TMediaFormat::Jpeg;
                // Exif wins over XMP, so a date here ends the walk at once. Otherwise the walk
                // goes on, as an XMP packet may follow.
                if (exif.status == TMediaStatus::Found)
                    return exif;
            } else if (head == XmpSignature.size() && SameBytes(h, XmpSignature.data(), 29)
                && !xmp) {
                // At most 65535 - 2 - 29 = 65504 bytes, which is within the 65536 of
                // MediaBufferSize.
                const qint64 packetLength = dataLength - XmpSignature.size();
                const unsigned char* packet
                    = reader.Fetch(data + XmpSignature.size(), packetLength);
                if (!packet) {
                    walk = reader.Failure();
                    break;
                }
                xmp = xmpDateTimeOriginal(
                    QByteArrayView(reinterpret_cast<const char*>(packet), packetLength));
            }
        }
        at = data + dataLength;
    }
    // An XMP date counts even when the walk broke off later or the Exif was damaged.
    if (xmp) {
        TMediaDate result;
        result.status = TMediaStatus::Found;
        result.format = TMediaFormat::Jpeg;
        result.tag = TMediaTag::XmpDateTimeOriginal;
        result.time = *xmp;
        return result;
    }
    // A damaged Exif says more than a walk that ended well.
    if (exif.status != TMediaStatus::NoDate)
        return exif;
    return failed(TMediaFormat::Jpeg, walk);
}

TMediaDate readPng(TBoundedReader& reader, const TMediaReadOptions& options)
{
    qint64 at = 8;
    for (int chunk = 0; chunk < MaxChunks; ++chunk) {
        const unsigned char* p = reader.Fetch(at, 8);
        if (!p)
            return failed(TMediaFormat::Png, reader.Failure());
        const qint64 length = Get32(p, true);
        if (length > 0x7fffffff)
            return failed(TMediaFormat::Png, TMediaStatus::Unreadable);
        if (SameBytes(p + 4, "eXIf", 4)) {
            TMediaDate result = ReadTiffDates(reader, at + 8, length, options);
            result.format = TMediaFormat::Png;
            return result;
        }
        // The metadata chunks that matter here come before the image data.
        if (SameBytes(p + 4, "IDAT", 4) || SameBytes(p + 4, "IEND", 4))
            break;
        // Twelve is the length field, the type and the checksum: a chunk at 8 with 13 data bytes
        // puts the next one at 33.
        at += 12 + length;
    }
    return failed(TMediaFormat::Png, TMediaStatus::NoDate);
}

TMediaDate readWebP(TBoundedReader& reader, const TMediaReadOptions& options)
{
    const unsigned char* p = reader.Fetch(4, 4);
    if (!p)
        return failed(TMediaFormat::WebP, reader.Failure());
    // The RIFF size counts what follows its own field, so a size of 100 ends at 108. The cap keeps
    // a size that is too large from leading the walk past the end of the file.
    const qint64 end = qMin<qint64>(8 + qint64(Get32(p, false)), reader.FileSize());
    qint64 at = 12;
    for (int chunk = 0; chunk < MaxChunks && at + 8 <= end; ++chunk) {
        p = reader.Fetch(at, 8);
        if (!p)
            return failed(TMediaFormat::WebP, reader.Failure());
        const qint64 length = Get32(p + 4, false);
        if (SameBytes(p, "EXIF", 4)) {
            qint64 base = at + 8;
            qint64 limit = length;
            // Some writers keep JPEG's "Exif\0\0" before the TIFF header.
            const unsigned char* h = reader.Fetch(base, qMin<qint64>(6, limit));
            // A failed Fetch is not reported here: base and limit stay as they are, and the status
            // comes from ReadTiffDates.
            if (h && limit >= 6 && SameBytes(h, "Exif\0", 5)) {
                base += 6;
                limit -= 6;
            }
            TMediaDate result = ReadTiffDates(reader, base, limit, options);
            result.format = TMediaFormat::WebP;
            return result;
        }
        // Chunk data is padded to an even length, which the stored length leaves out: 5 data bytes
        // move at by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return failed(TMediaFormat::WebP, TMediaStatus::NoDate);
}

TMediaDate readTiff(TBoundedReader& reader, const TMediaReadOptions& options)
{
    TMediaDate result = ReadTiffDates(reader, 0, reader.FileSize(), options);
    result.format = TMediaFormat::Tiff;
    return result;
}

// Needs four readable bytes. The lengths are explicit because some signatures hold a NUL.
bool isTiffHeader(const unsigned char* p)
{
    return SameBytes(p, "II*\0", 4) || SameBytes(p, "MM\0*", 4) || SameBytes(p, "IIRO", 4)
        || SameBytes(p, "IIRS", 4) || SameBytes(p, "MMOR", 4) || SameBytes(p, "IIU\0", 4);
}

// Needs eight readable bytes: a box starts with a four-byte size, and its type follows at offset
// 4.
bool isIsoMedia(const unsigned char* p)
{
    // ftyp first, or one of the boxes an old QuickTime file may start with.
    for (const char* type : { "ftyp", "moov", "mdat", "wide", "free", "skip", "pnot" }) {
        if (SameBytes(p + 4, type, 4))
            return true;
    }
    return false;
}

} // namespace

TMediaDate ReadMediaDate(TByteSource& source, const TMediaReadOptions& options)
{
    TBoundedReader reader(source);
    if (reader.FileSize() < 0)
        return failed(TMediaFormat::Unknown, TMediaStatus::Unreadable);
    // The signature checks below look at up to eight bytes without asking for the size; only WebP
    // needs twelve and tests for them itself.
    if (reader.FileSize() < 8)
        return failed(TMediaFormat::Unknown, TMediaStatus::NotMedia);
    const unsigned char* p = reader.Fetch(0, qMin<qint64>(12, reader.FileSize()));
    if (!p)
        return failed(TMediaFormat::Unknown, reader.Failure());
    if (p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff)
        return readJpeg(reader, options);
    if (SameBytes(p, "\x89PNG\r\n\x1a\n", 8))
        return readPng(reader, options);
    if (reader.FileSize() >= 12 && SameBytes(p, "RIFF", 4) && SameBytes(p + 8, "WEBP", 4))
        return readWebP(reader, options);
    if (isTiffHeader(p))
        return readTiff(reader, options);
    if (isIsoMedia(p))
        return ReadIsoMediaDate(reader, options);
    return failed(TMediaFormat::Unknown, TMediaStatus::NotMedia);
}

TMediaDate ReadMediaDateOfDescriptor(int descriptor, qint64 size, const TMediaReadOptions& options)
{
    TDescriptorSource source(descriptor, size);
    return ReadMediaDate(source, options);
}

bool IsValidWallTime(const TWallTime& wall)
{
    // Year and month are checked before DaysInMonth is asked about them. 2023-02-29 fails because
    // that February has 28 days, and a leap second, 60, is refused.
    return wall.year >= 1 && wall.year <= 9999 && wall.month >= 1 && wall.month <= 12
        && wall.day >= 1 && wall.day <= DaysInMonth(wall.year, wall.month) && wall.hour >= 0
        && wall.hour <= 23 && wall.minute >= 0 && wall.minute <= 59 && wall.second >= 0
        && wall.second <= 59;
}

qint64 UnixSecondsOfUtc(const TWallTime& wall)
{
    // Day 0 of DaysFromCivil is 1899-12-30; 1970-01-01 is day 25569.
    const qint64 days = DaysFromCivil(wall.year, wall.month, wall.day) - 25569;
    // 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000; dates before 1970 give negative seconds.
    return days * 86400 + wall.hour * 3600 + wall.minute * 60 + wall.second;
}

qint64 TMediaTime::UnixSeconds() const
{
    // Local time east of UTC is ahead of it, so the offset is taken off: 12:00 at +7200 is 10:00
    // UTC. Without an offset the wall time is taken as UTC, which is why IsInstant must hold
    // first.
    return UnixSecondsOfUtc(wall) - offsetSeconds.value_or(0);
}

QString MediaTagName(TMediaTag tag)
{
    // Without a default label, a compiler that checks enum switches can point out a tag that has
    // no name. None gives an empty string.
    switch (tag) {
    case TMediaTag::None:
        break;
    case TMediaTag::DateTimeOriginal:
        return QStringLiteral("DateTimeOriginal");
    case TMediaTag::DateTimeDigitized:
        return QStringLiteral("DateTimeDigitized");
    case TMediaTag::DateTime:
        return QStringLiteral("DateTime");
    case TMediaTag::XmpDateTimeOriginal:
        return QStringLiteral("XMP exif:DateTimeOriginal");
    case TMediaTag::QuickTimeCreationDate:
        return QStringLiteral("com.apple.quicktime.creationdate");
    case TMediaTag::MovieHeaderCreation:
        return QStringLiteral("mvhd");
    }
    return {};
}

QString MediaStatusText(TMediaStatus status)
{
    // Found gives an empty string. The other texts are translated at each call, so they follow the
    // translators installed at that time.
    switch (status) {
    case TMediaStatus::Found:
        break;
    case TMediaStatus::NoDate:
        return QCoreApplication::translate("MediaDate", "no date recorded");
    case TMediaStatus::NotMedia:
        return QCoreApplication::translate("MediaDate", "not a photo or video");
    case TMediaStatus::Unreadable:
        return QCoreApplication::translate("MediaDate", "unreadable");
    case TMediaStatus::Truncated:
        return QCoreApplication::translate("MediaDate", "cut short");
    case TMediaStatus::TooLarge:
        return QCoreApplication::translate(
            "MediaDate", "its date lies beyond what is read of a file");
    }
    return {};
}
