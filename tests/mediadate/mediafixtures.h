// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Photo and video files built byte by byte: just the structures that hold
// their dates, laid out as their formats describe, so that another reader
// takes them too.

#include <algorithm>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace mediafixtures {

inline QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}
inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}
inline QByteArray be64(quint64 v)
{
    QByteArray b(8, '\0');
    qToBigEndian(v, b.data());
    return b;
}
inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// One IFD entry. Text values are written with their NUL; rawField, when set,
// is written as the value field as it is (for offsets that lead nowhere).
struct TEntry {
    quint16 tag = 0;
    quint16 type = 2;
    quint32 count = 0;
    QByteArray value;
    std::optional<quint32> rawField;
};

inline TEntry Text(quint16 tag, const QByteArray& text)
{
    return TEntry { tag, 2, quint32(text.size() + 1), text + '\0', std::nullopt };
}

// A TIFF structure: header, IFD0, the Exif IFD when it has entries, and the
// values that do not fit their entries after them.
struct TTiff {
    bool bigEndian = false;
    quint16 magic = 42;
    QByteArray afterHeader; // e.g. CR2's "CR" marker and raw IFD offset
    QList<TEntry> ifd0;
    QList<TEntry> exif;
    std::optional<quint32> exifPointer; // in place of the Exif IFD's real offset

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, '\0');
        bigEndian ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
        return b;
    }
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, '\0');
        bigEndian ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
        return b;
    }

    QByteArray Build() const
    {
        QList<TEntry> first = ifd0;
        if (!exif.isEmpty() || exifPointer)
            first.append(TEntry { 0x8769, 4, 1, {}, std::nullopt });
        const auto byTag = [](const TEntry& a, const TEntry& b) { return a.tag < b.tag; };
        std::stable_sort(first.begin(), first.end(), byTag);
        QList<TEntry> second = exif;
        std::stable_sort(second.begin(), second.end(), byTag);

        const quint32 ifd0At = 8 + quint32(afterHeader.size());
        const auto sizeOf = [](const QList<TEntry>& entries) {
            return entries.isEmpty() ? 0u : quint32(2 + 12 * entries.size() + 4);
        };
        const quint32 exifAt = ifd0At + sizeOf(first);
        quint32 dataAt = exifAt + sizeOf(second);

        QByteArray data;
        const auto writeIfd = [&](const QList<TEntry>& entries) {
            QByteArray out = u16(quint16(entries.size()));
            for (const TEntry& e : entries) {
                out += u16(e.tag) + u16(e.type) + u32(e.count);
                if (e.tag == 0x8769 && e.type == 4 && e.value.isEmpty() && !e.rawField)
                    out += u32(exifPointer.value_or(exifAt));
                else if (e.rawField)
                    out += u32(*e.rawField);
                else if (e.value.size() <= 4)
                    out += e.value + QByteArray(4 - e.value.size(), '\0');
                else {
                    out += u32(dataAt + quint32(data.size()));
                    data += e.value;
                    if (data.size() % 2)
                        data += '\0';
                }
            }
            return out + u32(0);
        };
        QByteArray out
            = QByteArray(bigEndian ? "MM" : "II") + u16(magic) + u32(ifd0At) + afterHeader;
        out += writeIfd(first);
        if (!second.isEmpty())
            out += writeIfd(second);
        return out + data;
    }
};

// An Exif block with the usual tags, little-endian unless asked.
inline TTiff Exif(
    const QByteArray& original, const QByteArray& subSec = {}, const QByteArray& offset = {})
{
    TTiff tiff;
    tiff.ifd0.append(Text(0x010f, "Maker"));
    tiff.ifd0.append(Text(0x0132, "2023:01:02 03:04:05")); // the last edit
    if (!original.isNull())
        tiff.exif.append(Text(0x9003, original));
    if (!subSec.isNull())
        tiff.exif.append(Text(0x9291, subSec));
    if (!offset.isNull())
        tiff.exif.append(Text(0x9011, offset));
    return tiff;
}

inline QByteArray Jpeg(const QByteArray& tiff, const QByteArray& xmp = {})
{
    QByteArray out("\xff\xd8", 2);
    const auto segment = [&](char marker, const QByteArray& payload) {
        out += QByteArray("\xff", 1) + marker + be16(quint16(payload.size() + 2)) + payload;
    };
    segment('\xe0', QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    if (!tiff.isNull())
        segment('\xe1', QByteArray("Exif\0\0", 6) + tiff);
    if (!xmp.isNull())
        segment('\xe1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmp);
    return out + QByteArray("\xff\xd9", 2);
}

inline QByteArray XmpPacket(const QByteArray& dateTimeOriginal)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:exif='http://ns.adobe.com/exif/1.0/' "
           "exif:DateTimeOriginal='"
        + dateTimeOriginal + "'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

inline quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffff;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320 : crc >> 1;
    }
    return ~crc;
}

inline QByteArray Png(const QByteArray& tiff)
{
    const auto chunk = [](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        return be32(quint32(data.size())) + body + be32(Crc32(body));
    };
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += chunk("IHDR", be32(1) + be32(1) + QByteArray("\x08\0\0\0\0", 5));
    if (!tiff.isNull())
        out += chunk("eXIf", tiff);
    // One grey pixel, deflated.
    out += chunk("IDAT", QByteArray("\x78\x9c\x63\x60\0\0\0\x02\0\x01", 10));
    return out + chunk("IEND", {});
}

inline QByteArray WebP(const QByteArray& tiff)
{
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out = QByteArray(type, 4) + le32(quint32(data.size())) + data;
        return data.size() % 2 ? out + '\0' : out;
    };
    // VP8X with the Exif flag, a 1 x 1 canvas; then a lossless 1 x 1 image.
    QByteArray body("WEBP", 4);
    body += chunk("VP8X", QByteArray("\x08\0\0\0\0\0\0\0\0\0", 10));
    body += chunk("VP8L", QByteArray("\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0", 14));
    if (!tiff.isNull())
        body += chunk("EXIF", tiff);
    return QByteArray("RIFF", 4) + le32(quint32(body.size())) + body;
}

inline QByteArray Box(const char* type, const QByteArray& payload)
{
    return be32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}
inline QByteArray FullBox(const char* type, quint8 version, const QByteArray& payload)
{
    return Box(type, QByteArray(1, char(version)) + QByteArray(3, '\0') + payload);
}

// A HEIF file whose meta box lists one Exif item in mdat.
inline QByteArray Heif(const QByteArray& tiff, const char* brand = "heic")
{
    const QByteArray ftyp
        = Box("ftyp", QByteArray(brand, 4) + be32(0) + "mif1" + QByteArray(brand, 4));
    const QByteArray hdlr = FullBox("hdlr", 0, be32(0) + "pict" + QByteArray(12, '\0') + '\0');
    const QByteArray pitm = FullBox("pitm", 0, be16(1));
    const QByteArray iinf = FullBox("iinf", 0,
        be16(2) + FullBox("infe", 2, be16(1) + be16(0) + "hvc1" + '\0')
            + FullBox("infe", 2, be16(2) + be16(0) + "Exif" + '\0'));
    const QByteArray item = be32(6) + QByteArray("Exif\0\0", 6) + tiff;
    const auto ilocFor = [&](quint32 offset) {
        // offset and length 4 bytes each, no base offset; two items of one extent.
        return FullBox("iloc", 0,
            be16(0x4400) + be16(2) + be16(1) + be16(0) + be16(1) + be32(offset) + be32(0) + be16(2)
                + be16(0) + be16(1) + be32(offset) + be32(quint32(item.size())));
    };
    const auto metaFor
        = [&](quint32 offset) { return FullBox("meta", 0, hdlr + pitm + iinf + ilocFor(offset)); };
    const quint32 itemAt = quint32(ftyp.size() + metaFor(0).size() + 8);
    return ftyp + metaFor(itemAt) + Box("mdat", item);
}

// A HEIF file that keeps its Exif item in the meta box's idat (iloc version
// 1, construction method 1), with a base offset.
inline QByteArray HeifInIdat(const QByteArray& tiff)
{
    const QByteArray ftyp = Box("ftyp", QByteArray("heic", 4) + be32(0) + "mif1" + "heic");
    const QByteArray hdlr = FullBox("hdlr", 0, be32(0) + "pict" + QByteArray(12, '\0') + '\0');
    const QByteArray iinf
        = FullBox("iinf", 0, be16(1) + FullBox("infe", 2, be16(7) + be16(0) + "Exif" + '\0'));
    const QByteArray item = be32(6) + QByteArray("Exif\0\0", 6) + tiff;
    // Four bytes before the item in idat, reached through the base offset.
    const QByteArray idat = Box("idat", QByteArray(4, '\x7f') + item);
    // offset 4, length 4, base offset 4 bytes; one item of one extent.
    const QByteArray iloc = FullBox("iloc", 1,
        be16(0x4440) + be16(1) + be16(7) + be16(1) + be16(0) + be32(4) + be16(1) + be32(0)
            + be32(quint32(item.size())));
    return ftyp + FullBox("meta", 0, hdlr + iinf + iloc + idat) + Box("mdat", {});
}

// An MP4 or QuickTime file with the movie header's creation time (seconds
// since 1904) and, when given, Apple's creation date.
inline QByteArray Movie(
    quint64 created, int version, const QByteArray& appleDate = {}, const char* brand = "isom")
{
    QByteArray header;
    if (version == 1)
        header = be64(created) + be64(created) + be32(600) + be64(0);
    else
        header = be32(quint32(created)) + be32(quint32(created)) + be32(600) + be32(0);
    header += be32(0x00010000) + be16(0x0100) + QByteArray(10, '\0');
    for (quint32 m : { 0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u })
        header += be32(m);
    header += QByteArray(24, '\0') + be32(1);
    QByteArray moov = FullBox("mvhd", quint8(version), header);
    if (!appleDate.isNull()) {
        const QByteArray key = "com.apple.quicktime.creationdate";
        const QByteArray hdlr = FullBox("hdlr", 0, be32(0) + "mdta" + QByteArray(12, '\0') + '\0');
        const QByteArray other = "com.apple.quicktime.make";
        const QByteArray keys = FullBox("keys", 0,
            be32(2) + be32(quint32(other.size() + 8)) + "mdta" + other
                + be32(quint32(key.size() + 8)) + "mdta" + key);
        const auto value = [](quint32 index, const QByteArray& text) {
            return be32(quint32(text.size() + 24)) + be32(index)
                + Box("data", be32(1) + be32(0) + text);
        };
        const QByteArray ilst = Box("ilst", value(1, "Apple") + value(2, appleDate));
        moov += Box("meta", hdlr + keys + ilst);
    }
    return Box("ftyp", QByteArray(brand, 4) + be32(0x200) + QByteArray(brand, 4))
        + Box("moov", moov) + Box("mdat", {});
}

inline constexpr quint64 From1904 = 2'082'844'800; // seconds from 1904 to 1970

} // namespace mediafixtures
