// SPDX-License-Identifier: GPL-3.0-or-later
// The ISO base media file formats. HEIF, HEIC and AVIF keep Exif as an item
// of the top-level meta box: iinf names the item, iloc says where its bytes
// are, and those begin with the offset of the TIFF header after them. MP4,
// MOV and 3GP keep the movie's creation time in moov/mvhd (seconds since
// 1904, UTC) and Apple's creation date, with its zone, in moov/meta as the
// value in ilst of the key com.apple.quicktime.creationdate.
#include <array>

#include "mediadate/boundedreader.h"
#include "platform/core/datetime.h"

namespace mediadate_detail {

namespace {

// Finds the date a HEIF image or a movie carries by walking its boxes from the top level down,
// without decoding picture or sound data. Each level goes through readBox, which keeps a child
// within its parent, while TCursor reads the fields inside a box. A meta box leads through the
// item list and the location table to ReadTiffDates; a moov box gives a header time and perhaps a
// zoned creation date, which is preferred. All steps share one TBoundedReader, so its read caps
// cover the whole search and each Fetch ends the life of the pointer before it.
constexpr int MaxBoxes = 128;
// Counts read from the file are held to these limits, so that a false count cannot keep a loop
// running. Too many items or keys are cut off; too many extents fail the lookup.
constexpr quint32 MaxItems = 1024;
constexpr quint32 MaxExtents = 64;
constexpr quint32 MaxKeys = 1024;
constexpr qint64 SecondsFrom1904To1970 = 2'082'844'800;

struct TBox {
    qint64 start = 0;
    qint64 data = 0; // after the header
    qint64 end = 0;
    std::array<char, 4> type {};

    bool Is(const char* name) const { return std::memcmp(type.data(), name, 4) == 0; }
};

// Reads the box header at at, which must end by parentEnd.
bool readBox(TBoundedReader& reader, qint64 at, qint64 parentEnd, TBox& box, TMediaStatus& failure)
{
    if (parentEnd - at < 8) {
        failure = TMediaStatus::Truncated;
        return false;
    }
    const unsigned char* p = reader.Fetch(at, 8);
    if (!p) {
        failure = reader.Failure();
        return false;
    }
    quint64 size = Get32(p, true);
    // The type is copied out now, since the Fetch for a 64-bit size below may overwrite the bytes
    // p points to.
    std::memcpy(box.type.data(), p + 4, 4);
    box.start = at;
    box.data = at + 8;
    // A size of 1 means that the true size follows as 64 bits, which makes the header 16 bytes
    // long.
    if (size == 1) {
        if (parentEnd - at < 16 || !(p = reader.Fetch(at + 8, 8))) {
            failure = parentEnd - at < 16 ? TMediaStatus::Truncated : reader.Failure();
            return false;
        }
        size = Get64(p, true);
        box.data = at + 16;
    } else if (size == 0) {
        size = quint64(parentEnd - at); // to the end of what holds it
    }
    // The size includes the header. Refusing a smaller one also means that each box moves a walk
    // on by at least 8 bytes.
    if (size < quint64(box.data - at)) {
        failure = TMediaStatus::Unreadable;
        return false;
    }
    // Compared as unsigned before the cast below, so a 64-bit size beyond the range of qint64 is
    // refused here and end stays within the parent.
    if (size > quint64(parentEnd - at)) {
        failure = TMediaStatus::Truncated;
        return false;
    }
    box.end = at + qint64(size);
    return true;
}

// The fields of a box read one after another, each checked against its end.
class TCursor {
public:
    TCursor(TBoundedReader& reader, qint64 at, qint64 end)
        : reader_(reader)
        , at_(at)
        , end_(end)
    {
    }
    // The first failure sticks: from then on Take gives 0 without reading, so callers can take
    // several fields and test Ok once before using them.
    bool Ok() const { return ok_; }
    qint64 At() const { return at_; }

    // A big-endian number of 0, 1, 2, 4 or 8 bytes.
    quint64 Take(int bytes)
    {
        // Width 0 is an absent field, as iloc allows: it reads as 0 and is no failure.
        if (!ok_ || bytes == 0)
            return 0;
        const unsigned char* p = end_ - at_ >= bytes ? reader_.Fetch(at_, bytes) : nullptr;
        // The widths in iloc are 4-bit numbers from the file, so one such as 3 can arrive here; it
        // fails the cursor.
        if (!p || (bytes != 1 && bytes != 2 && bytes != 4 && bytes != 8)) {
            ok_ = false;
            return 0;
        }
        at_ += bytes;
        switch (bytes) {
        case 1:
            return p[0];
        case 2:
            return Get16(p, true);
        case 4:
            return Get32(p, true);
        default:
            return Get64(p, true);
        }
    }
    void Skip(qint64 bytes)
    {
        if (end_ - at_ < bytes)
            ok_ = false;
        else
            at_ += bytes;
    }

private:
    TBoundedReader& reader_;
    qint64 at_;
    qint64 end_;
    bool ok_ = true;
};

TMediaDate failed(TMediaFormat format, TMediaStatus status)
{
    TMediaDate result;
    result.format = format;
    result.status = status;
    return result;
}

// The item ID of the Exif item that iinf lists, or 0.
quint32 exifItemOf(TBoundedReader& reader, const TBox& iinf)
{
    TCursor cursor(reader, iinf.data, iinf.end);
    const quint64 version = cursor.Take(1);
    cursor.Skip(3);
    const quint64 count = cursor.Take(version == 0 ? 2 : 4);
    qint64 at = cursor.At();
    // The count is only an upper bound: when the boxes end before it is reached, readBox fails and
    // the answer is 0.
    for (quint64 i = 0; cursor.Ok() && i < qMin<quint64>(count, MaxItems); ++i) {
        TBox infe;
        TMediaStatus failure;
        if (!readBox(reader, at, iinf.end, infe, failure))
            return 0;
        at = infe.end;
        if (!infe.Is("infe"))
            continue;
        TCursor entry(reader, infe.data, infe.end);
        const quint64 infeVersion = entry.Take(1);
        entry.Skip(3);
        if (infeVersion < 2)
            continue;
        const quint64 id = entry.Take(infeVersion == 2 ? 2 : 4);
        entry.Skip(2); // protection index
        const quint64 type = entry.Take(4);
        if (entry.Ok() && type == 0x45786966 /* Exif */)
            return quint32(id);
    }
    return 0;
}

struct TItemPlace {
    bool found = false;
    int construction = 0; // 0: in the file, 1: in idat
    qint64 offset = 0;
    qint64 length = 0;
};

TItemPlace placeOf(TBoundedReader& reader, const TBox& iloc, quint32 item)
{
    TItemPlace place;
    TCursor cursor(reader, iloc.data, iloc.end);
    const quint64 version = cursor.Take(1);
    cursor.Skip(3);
    // Four widths of 4 bits each: 0x4480 means 4-byte offsets, 4-byte lengths, 8-byte base offsets
    // and no extent index.
    const quint64 sizes = cursor.Take(2);
    const int offsetSize = int(sizes >> 12);
    const int lengthSize = int(sizes >> 8 & 15);
    const int baseOffsetSize = int(sizes >> 4 & 15);
    const int indexSize = version >= 1 ? int(sizes & 15) : 0;
    const quint64 count = cursor.Take(version < 2 ? 2 : 4);
    for (quint64 i = 0; cursor.Ok() && i < qMin<quint64>(count, MaxItems); ++i) {
        // Entries vary in length, so each one before the wanted item has to be read through to
        // find where the next begins.
        const quint64 id = cursor.Take(version < 2 ? 2 : 4);
        const int construction = version >= 1 ? int(cursor.Take(2) & 15) : 0;
        cursor.Skip(2); // data reference index
        const quint64 base = cursor.Take(baseOffsetSize);
        const quint64 extents = cursor.Take(2);
        if (extents > MaxExtents)
            return place;
        for (quint64 e = 0; cursor.Ok() && e < extents; ++e) {
            cursor.Take(indexSize);
            const quint64 offset = cursor.Take(offsetSize);
            const quint64 length = cursor.Take(lengthSize);
            // The TIFF structure must lie in the first extent.
            if (id == item && e == 0 && cursor.Ok()) {
                // Each number is held to the file size before the two are added, so base + offset
                // cannot overflow. For an item in idat the offset counts from that box's data, and
                // the box itself is no longer than the file.
                if (base > quint64(reader.FileSize()) || offset > quint64(reader.FileSize())
                    || length > quint64(reader.FileSize()))
                    return place;
                place.found = true;
                place.construction = construction;
                place.offset = qint64(base + offset);
                place.length = qint64(length);
            }
        }
        if (place.found)
            return place;
    }
    return place;
}

TMediaDate readHeifExif(TBoundedReader& reader, const TBox& meta, const TMediaReadOptions& options)
{
    TBox iinf;
    TBox iloc;
    TBox idat;
    bool haveIinf = false;
    bool haveIloc = false;
    bool haveIdat = false;
    qint64 at = meta.data + 4; // a full box: version and flags
    TMediaStatus failure = TMediaStatus::NoDate;
    // The three boxes may come in any order, so they are gathered before one is followed into
    // another.
    for (int i = 0; i < MaxBoxes && at < meta.end; ++i) {
        TBox box;
        if (!readBox(reader, at, meta.end, box, failure))
            return failed(TMediaFormat::Heif, failure);
        if (box.Is("iinf")) {
            iinf = box;
            haveIinf = true;
        } else if (box.Is("iloc")) {
            iloc = box;
            haveIloc = true;
        } else if (box.Is("idat")) {
            idat = box;
            haveIdat = true;
        }
        at = box.end;
    }
    const quint32 item = haveIinf ? exifItemOf(reader, iinf) : 0;
    // Item 0 doubles as "no Exif item", so an image without Exif ends as NoDate and not as an
    // error.
    if (item == 0 || !haveIloc)
        return failed(TMediaFormat::Heif, TMediaStatus::NoDate);
    TItemPlace place = placeOf(reader, iloc, item);
    // Construction 2, an offset into another item, is not followed.
    if (!place.found || place.construction > 1 || (place.construction == 1 && !haveIdat))
        return failed(TMediaFormat::Heif, TMediaStatus::Unreadable);
    qint64 start = place.offset;
    // Length 0 stands for all that is left: to the end of the file here, to the end of idat for
    // construction 1.
    qint64 end = place.length == 0 ? reader.FileSize() : place.offset + place.length;
    if (place.construction == 1) {
        start += idat.data;
        end = place.length == 0 ? idat.end : start + place.length;
        if (end > idat.end)
            return failed(TMediaFormat::Heif, TMediaStatus::Truncated);
    }
    // With length 0, an offset past the end makes end - start negative, which the second test
    // catches as well.
    if (end > reader.FileSize() || end - start < 4)
        return failed(TMediaFormat::Heif, TMediaStatus::Truncated);
    const unsigned char* p = reader.Fetch(start, 4);
    if (!p)
        return failed(TMediaFormat::Heif, reader.Failure());
    // The offset counts from behind its own 4 bytes. With start 1000 and the usual 6, for "Exif"
    // and two NULs, the TIFF header is at 1010.
    const qint64 headerOffset = Get32(p, true);
    if (headerOffset > end - start - 4)
        return failed(TMediaFormat::Heif, TMediaStatus::Truncated);
    const qint64 base = start + 4 + headerOffset;
    TMediaDate result = ReadTiffDates(reader, base, end - base, options);
    result.format = TMediaFormat::Heif;
    return result;
}

// The index (from 1) that keys gives the creation date's key, or 0.
quint32 creationDateKey(TBoundedReader& reader, const TBox& keys)
{
    static constexpr char Key[] = "com.apple.quicktime.creationdate";
    // Without the closing NUL, which the file does not store: 32 bytes, so a matching entry has
    // size 40.
    constexpr qint64 KeyLength = sizeof Key - 1;
    TCursor cursor(reader, keys.data, keys.end);
    cursor.Skip(4);
    const quint64 count = cursor.Take(4);
    qint64 at = cursor.At();
    for (quint32 i = 1; cursor.Ok() && i <= qMin<quint64>(count, MaxKeys); ++i) {
        TCursor entry(reader, at, keys.end);
        const quint64 size = entry.Take(4);
        const quint64 space = entry.Take(4);
        // The size covers the entry's own 8 bytes of header; a smaller one could leave the walk
        // standing still.
        if (!entry.Ok() || size < 8 || size > quint64(keys.end - at))
            return 0;
        if (space == 0x6d647461 /* mdta */ && qint64(size) - 8 == KeyLength) {
            const unsigned char* name = reader.Fetch(at + 8, KeyLength);
            // ilst refers to a key by its place counted from 1, which leaves 0 free for "not
            // found".
            if (name && SameBytes(name, Key, KeyLength))
                return i;
        }
        at += qint64(size);
    }
    return 0;
}

std::optional<TMediaTime> creationDateOf(TBoundedReader& reader, const TBox& ilst, quint32 key)
{
    qint64 at = ilst.data;
    for (int i = 0; i < MaxBoxes && at < ilst.end; ++i) {
        TBox entry;
        TMediaStatus failure;
        if (!readBox(reader, at, ilst.end, entry, failure))
            return std::nullopt;
        at = entry.end;
        // In this ilst the four type bytes are a number, not letters: key 3 is stored as 00 00 00
        // 03.
        if (Get32(reinterpret_cast<const unsigned char*>(entry.type.data()), true) != key)
            continue;
        TBox data;
        if (!readBox(reader, entry.data, entry.end, data, failure) || !data.Is("data"))
            return std::nullopt;
        TCursor cursor(reader, data.data, data.end);
        const quint64 type = cursor.Take(4);
        cursor.Skip(4); // locale
        const qint64 length = qMin<qint64>(data.end - cursor.At(), 64);
        // Type 1 is UTF-8 text.
        if (!cursor.Ok() || (type & 0xffffff) != 1 || length <= 0)
            return std::nullopt;
        const unsigned char* text = reader.Fetch(cursor.At(), length);
        if (!text)
            return std::nullopt;
        return ParseIsoDateTime(reinterpret_cast<const char*>(text), length);
    }
    return std::nullopt;
}

std::optional<TMediaTime> quickTimeMetaDate(TBoundedReader& reader, const TBox& meta)
{
    // QuickTime's meta holds its boxes at once; ISO's is a full box and
    // holds them after a version and flags.
    qint64 at = meta.data;
    const unsigned char* p = reader.Fetch(at, qMin<qint64>(8, meta.end - at));
    // The first four bytes tell the two layouts apart: in QuickTime they are the size of the first
    // child, in ISO the version and flags, which are 0.
    if (p && meta.end - at >= 8 && Get32(p, true) == 0)
        at += 4;
    TBox keys;
    TBox ilst;
    bool haveKeys = false;
    bool haveIlst = false;
    for (int i = 0; i < MaxBoxes && at < meta.end; ++i) {
        TBox box;
        TMediaStatus failure;
        // A broken child ends the walk but not the search: keys and ilst met before it are still
        // used.
        if (!readBox(reader, at, meta.end, box, failure))
            break;
        if (box.Is("keys")) {
            keys = box;
            haveKeys = true;
        } else if (box.Is("ilst")) {
            ilst = box;
            haveIlst = true;
        }
        at = box.end;
    }
    if (!haveKeys || !haveIlst)
        return std::nullopt;
    const quint32 key = creationDateKey(reader, keys);
    return key == 0 ? std::nullopt : creationDateOf(reader, ilst, key);
}

TMediaDate readMovie(TBoundedReader& reader, const TBox& moov)
{
    std::optional<TMediaTime> headerTime;
    std::optional<TMediaTime> appleTime;
    TMediaStatus failure = TMediaStatus::NoDate;
    qint64 at = moov.data;
    for (int i = 0; i < MaxBoxes && at < moov.end; ++i) {
        TBox box;
        if (!readBox(reader, at, moov.end, box, failure))
            break;
        at = box.end;
        if (box.Is("mvhd")) {
            TCursor cursor(reader, box.data, box.end);
            const quint64 version = cursor.Take(1);
            cursor.Skip(3);
            const quint64 created = cursor.Take(version == 1 ? 8 : 4);
            if (!cursor.Ok()) {
                // Reported only if no date turns up at all; the walk goes on because a meta box
                // may still give one.
                failure = TMediaStatus::Truncated;
                continue;
            }
            // 0 is the 1904 epoch itself, and some writers count from 1970.
            // Beyond the year 9999 no clock ever set it.
            constexpr quint64 Latest = 253'402'300'799ULL + SecondsFrom1904To1970;
            if (created == 0 || created == quint64(SecondsFrom1904To1970) || created > Latest)
                continue;
            const qint64 unix = qint64(created) - SecondsFrom1904To1970;
            qint64 days = unix / 86400;
            qint64 secondOfDay = unix % 86400;
            // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0
            // and second -1, corrected to day -1 and second 86399, which is 1969-12-31 23:59:59.
            if (secondOfDay < 0) {
                secondOfDay += 86400;
                --days;
            }
            TMediaTime time;
            CivilFromDays(days + 25569, time.wall.year, time.wall.month, time.wall.day);
            time.wall.hour = int(secondOfDay / 3600);
            time.wall.minute = int(secondOfDay / 60 % 60);
            time.wall.second = int(secondOfDay % 60);
            // The header counts in UTC, so the offset is a known 0; left empty, it would pass for
            // a time without a zone.
            time.offsetSeconds = 0;
            headerTime = time;
        } else if (box.Is("meta")) {
            appleTime = quickTimeMetaDate(reader, box);
        }
    }
    TMediaDate result;
    result.format = TMediaFormat::QuickTime;
    // Apple's date is the camera's own wall time with its zone, and it
    // survives an edit that rewrites the movie header.
    if (appleTime) {
        result.status = TMediaStatus::Found;
        result.tag = TMediaTag::QuickTimeCreationDate;
        result.time = *appleTime;
    } else if (headerTime) {
        result.status = TMediaStatus::Found;
        result.tag = TMediaTag::MovieHeaderCreation;
        result.time = *headerTime;
    } else {
        // Still NoDate when nothing broken was met, so a movie without a date can be told from a
        // damaged one.
        result.status = failure;
    }
    return result;
}

bool isHeifBrand(const char* brand)
{
    for (const char* name :
        { "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis" }) {
        if (std::memcmp(brand, name, 4) == 0)
            return true;
    }
    return false;
}

} // namespace

TMediaDate ReadIsoMediaDate(TBoundedReader& reader, const TMediaReadOptions& options)
{
    // Counts only when the walk meets neither a meta nor a moov box: the readers of those set the
    // format themselves.
    TMediaFormat format = TMediaFormat::QuickTime;
    TMediaStatus failure = TMediaStatus::NoDate;
    std::optional<TMediaDate> heif;
    qint64 at = 0;
    // Stepping needs only the box headers, so a large mdat is jumped over, and moov is found
    // before or after it.
    for (int i = 0; i < MaxBoxes && at < reader.FileSize(); ++i) {
        TBox box;
        if (!readBox(reader, at, reader.FileSize(), box, failure))
            break;
        at = box.end;
        if (box.Is("ftyp")) {
            const unsigned char* brand
                = reader.Fetch(box.data, qMin<qint64>(4, box.end - box.data));
            if (brand && box.end - box.data >= 4
                && isHeifBrand(reinterpret_cast<const char*>(brand)))
                format = TMediaFormat::Heif;
        } else if (box.Is("meta")) {
            // A result without a date is kept and not returned, since a moov box may follow with
            // one.
            heif = readHeifExif(reader, box, options);
            if (heif->status == TMediaStatus::Found)
                return *heif;
        } else if (box.Is("moov")) {
            TMediaDate movie = readMovie(reader, box);
            // After a meta box, a movie without a date does not end the walk, and the result of
            // the meta is the one reported at the end.
            if (movie.status == TMediaStatus::Found || !heif)
                return movie;
        }
    }
    if (heif)
        return *heif;
    return failed(format, failure);
}

} // namespace mediadate_detail
