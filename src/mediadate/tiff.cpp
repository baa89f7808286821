// SPDX-License-Identifier: GPL-3.0-or-later
// The dates of an Exif TIFF structure: IFD0 and the Exif IFD it points to.
// Nothing else is followed (no next-IFD chain, no sub-IFDs, no maker notes),
// so a structure that points back into itself cannot make the reader loop.
#include <array>

#include "mediadate/boundedreader.h"

namespace mediadate_detail {

namespace {

constexpr quint16 TagDateTime = 0x0132;
constexpr quint16 TagExifIfd = 0x8769;
constexpr quint16 TagDateTimeOriginal = 0x9003;
constexpr quint16 TagDateTimeDigitized = 0x9004;
constexpr quint16 TagOffsetTime = 0x9010;
constexpr quint16 TagOffsetTimeOriginal = 0x9011;
constexpr quint16 TagOffsetTimeDigitized = 0x9012;
constexpr quint16 TagSubSecTime = 0x9290;
constexpr quint16 TagSubSecTimeOriginal = 0x9291;
constexpr quint16 TagSubSecTimeDigitized = 0x9292;

constexpr quint16 TypeAscii = 2;
constexpr quint16 TypeLong = 4;
constexpr quint16 TypeUndefined = 7;
constexpr quint16 TypeIfd = 13;

// Real IFDs hold some tens of entries; one claiming more is damaged.
constexpr quint32 MaxIfdEntries = 1000;
// The longest text of the tags read here, with room for padding.
constexpr qsizetype MaxTextLength = 40;

// The tags read, in one table: their slots in TDates.
constexpr std::array<quint16, 9> TextTags = { TagDateTimeOriginal, TagSubSecTimeOriginal,
    TagOffsetTimeOriginal, TagDateTimeDigitized, TagSubSecTimeDigitized, TagOffsetTimeDigitized,
    TagDateTime, TagSubSecTime, TagOffsetTime };

struct TText {
    bool present = false;
    qsizetype length = 0;
    std::array<char, MaxTextLength> bytes {};
};

struct TDates {
    std::array<TText, TextTags.size()> texts;
    qint64 exifIfd = -1;
};

int slotOf(quint16 tag)
{
    for (size_t i = 0; i < TextTags.size(); ++i) {
        if (TextTags[i] == tag)
            return int(i);
    }
    return -1;
}

class TTiff {
public:
    TTiff(TBoundedReader& reader, qint64 base, qint64 limit, bool bigEndian)
        : reader_(reader)
        , base_(base)
        , limit_(limit)
        , bigEndian_(bigEndian)
    {
    }

    // Reads the entries of the IFD at offset into dates; the Exif IFD's
    // entries replace IFD0's. Returns what was damaged, or Found when all read.
    TMediaStatus ReadIfd(qint64 offset, TDates& dates, bool isIfd0)
    {
        // An IFD inside the header contradicts it; one past the end is cut off.
        if (offset < 8)
            return TMediaStatus::Unreadable;
        if (offset > limit_ - 2)
            return TMediaStatus::Truncated;
        const unsigned char* p = reader_.Fetch(base_ + offset, 2);
        if (!p)
            return reader_.Failure();
        const quint32 count = Get16(p, bigEndian_);
        if (count > MaxIfdEntries)
            return TMediaStatus::Unreadable;
        const qint64 length = qint64(count) * 12;
        if (offset + 2 > limit_ - length)
            return TMediaStatus::Truncated;

        struct TPending {
            int slot;
            quint32 count;
            std::array<unsigned char, 4> field;
        };
        std::array<TPending, TextTags.size()> pending {};
        TMediaStatus damage = TMediaStatus::Found;
        int pendingCount = 0;
        p = reader_.Fetch(base_ + offset + 2, length);
        if (!p)
            return reader_.Failure();
        for (quint32 i = 0; i < count; ++i) {
            const unsigned char* entry = p + i * 12;
            const quint16 tag = Get16(entry, bigEndian_);
            const quint16 type = Get16(entry + 2, bigEndian_);
            const quint32 valueCount = Get32(entry + 4, bigEndian_);
            if (tag == TagExifIfd && isIfd0 && (type == TypeLong || type == TypeIfd)
                && valueCount == 1) {
                dates.exifIfd = Get32(entry + 8, bigEndian_);
                continue;
            }
            const int slot = slotOf(tag);
            if (slot < 0 || (type != TypeAscii && type != TypeUndefined) || valueCount == 0)
                continue;
            // A tag written twice keeps its first entry.
            bool seen = false;
            for (int k = 0; k < pendingCount; ++k)
                seen = seen || pending[size_t(k)].slot == slot;
            if (seen)
                continue;
            TPending& next = pending[size_t(pendingCount++)];
            next.slot = slot;
            next.count = valueCount;
            std::memcpy(next.field.data(), entry + 8, 4);
        }
        // The values are fetched after the entries, as a fetch moves the window.
        for (int k = 0; k < pendingCount; ++k) {
            const TPending& entry = pending[size_t(k)];
            TText& text = dates.texts[size_t(entry.slot)];
            text = TText {};
            const qsizetype length = qMin<qint64>(entry.count, MaxTextLength);
            if (entry.count <= 4) {
                std::memcpy(text.bytes.data(), entry.field.data(), size_t(length));
            } else {
                const qint64 at = Get32(entry.field.data(), bigEndian_);
                // A value outside the structure is no value, and says the
                // structure is damaged.
                const bool inside = at <= limit_ - qint64(entry.count);
                const unsigned char* value = inside ? reader_.Fetch(base_ + at, length) : nullptr;
                if (!value) {
                    damage = inside ? reader_.Failure() : TMediaStatus::Truncated;
                    continue;
                }
                std::memcpy(text.bytes.data(), value, size_t(length));
            }
            text.present = true;
            text.length = length;
            // The text ends at its terminating NUL.
            for (qsizetype n = 0; n < length; ++n) {
                if (text.bytes[size_t(n)] == '\0') {
                    text.length = n;
                    break;
                }
            }
        }
        return damage;
    }

private:
    TBoundedReader& reader_;
    qint64 base_;
    qint64 limit_;
    bool bigEndian_;
};

const TText& textOf(const TDates& dates, quint16 tag)
{
    return dates.texts[size_t(slotOf(tag))];
}

} // namespace

TMediaDate ReadTiffDates(
    TBoundedReader& reader, qint64 base, qint64 limit, const TMediaReadOptions& options)
{
    TMediaDate result;
    limit = qMin(limit, reader.FileSize() - base);
    const unsigned char* header = limit >= 8 ? reader.Fetch(base, 8) : nullptr;
    if (!header) {
        result.status = limit < 8 ? TMediaStatus::Truncated : reader.Failure();
        return result;
    }
    bool bigEndian = false;
    if (SameBytes(header, "MM", 2))
        bigEndian = true;
    else if (!SameBytes(header, "II", 2)) {
        result.status = TMediaStatus::Unreadable;
        return result;
    }
    // TIFF's 42; Olympus's "RO" and "SR"; Panasonic's 0x55.
    const quint16 magic = Get16(header + 2, bigEndian);
    if (magic != 42 && magic != 0x4f52 && magic != 0x5352 && magic != 0x55) {
        result.status = TMediaStatus::Unreadable;
        return result;
    }
    const qint64 ifd0 = Get32(header + 4, bigEndian);

    TTiff tiff(reader, base, limit, bigEndian);
    TDates dates;
    TMediaStatus failure = tiff.ReadIfd(ifd0, dates, true);
    if (dates.exifIfd >= 0) {
        const TMediaStatus exifFailure = tiff.ReadIfd(dates.exifIfd, dates, false);
        if (failure == TMediaStatus::Found)
            failure = exifFailure;
    }

    struct TChoice {
        TMediaTag tag;
        quint16 date;
        quint16 subSeconds;
        quint16 offset;
    };
    const std::array<TChoice, 3> choices = { {
        { TMediaTag::DateTimeOriginal, TagDateTimeOriginal, TagSubSecTimeOriginal,
            TagOffsetTimeOriginal },
        { TMediaTag::DateTimeDigitized, TagDateTimeDigitized, TagSubSecTimeDigitized,
            TagOffsetTimeDigitized },
        { TMediaTag::DateTime, TagDateTime, TagSubSecTime, TagOffsetTime },
    } };
    for (const TChoice& choice : choices) {
        if (choice.tag == TMediaTag::DateTime && !options.allowEditTime)
            break;
        const TText& date = textOf(dates, choice.date);
        const std::optional<TWallTime> wall
            = date.present ? ParseExifDateTime(date.bytes.data(), date.length) : std::nullopt;
        if (!wall)
            continue;
        result.status = TMediaStatus::Found;
        result.tag = choice.tag;
        result.time.wall = *wall;
        const TText& subSeconds = textOf(dates, choice.subSeconds);
        if (subSeconds.present)
            result.time.nanoseconds = ParseSubSeconds(subSeconds.bytes.data(), subSeconds.length);
        const TText& offset = textOf(dates, choice.offset);
        if (offset.present)
            result.time.offsetSeconds = ParseOffset(offset.bytes.data(), offset.length);
        return result;
    }
    result.status = failure == TMediaStatus::Found ? TMediaStatus::NoDate : failure;
    return result;
}

} // namespace mediadate_detail
