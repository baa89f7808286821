// SPDX-License-Identifier: GPL-3.0-or-later
// The packed file date both ways. The input is a 32-bit file date, a double
// date-time value and a 16-bit millisecond offset, little-endian, missing
// bytes read as 0. The calendar is checked against QDate's, which is worked
// out independently of ours.

#include <cmath>
#include <cstring>

#include <QDate>

#include "filetime/filetime.h"
#include "fuzzcheck.h"
#include "platform/core/exceptions.h"

namespace {

constexpr qint64 MSecsInDay = 86'400'000;
// A packed date keeps the even second; the odd one below the next goes with it.
constexpr qint64 MSecsPerStep = 2000;

qint64 dayNumber(QDate date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

// The packable instants, in milliseconds since day 0: 1980 up to the end of 2099.
const qint64 FirstPackable = dayNumber(QDate(FirstFileDateYear, 1, 1)) * MSecsInDay;
const qint64 BeyondPackable = dayNumber(QDate(LastWritableYear + 1, 1, 1)) * MSecsInDay;

// Whole milliseconds of a value, halves to even: the packer's rounding.
qint64 msecsOf(TDateTime value)
{
    return static_cast<qint64>(std::nearbyint(value * MSecsPerDay));
}

struct Fields {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

Fields fieldsOf(TFileDate fileDate)
{
    const auto bits = static_cast<quint32>(fileDate);
    return { static_cast<int>(bits >> 25) + FirstFileDateYear, static_cast<int>((bits >> 21) & 15),
        static_cast<int>((bits >> 16) & 31), static_cast<int>((bits >> 11) & 31),
        static_cast<int>((bits >> 5) & 63), static_cast<int>(bits & 31) * 2 };
}

void checkUnpack(TFileDate fileDate, int offsetMSecs)
{
    const Fields fields = fieldsOf(fileDate);
    const bool validDate = QDate::isValid(fields.year, fields.month, fields.day);
    const bool validTime = fields.hour < 24 && fields.minute < 60 && fields.second < 60;
    TDateTime value = 0;
    try {
        value = UnpackFileDate(fileDate);
    } catch (const EConvertError& error) {
        FUZZ_CHECK(!validDate || !validTime);
        FUZZ_CHECK(error.Message()
            == (validDate ? QStringLiteral("Invalid argument to time encode")
                          : QStringLiteral("Invalid argument to date encode")));
        return;
    }
    FUZZ_CHECK(validDate && validTime);
    const qint64 msOfDay = ((fields.hour * 60 + fields.minute) * 60 + fields.second) * qint64(1000);
    const qint64 ms
        = dayNumber(QDate(fields.year, fields.month, fields.day)) * MSecsInDay + msOfDay;
    FUZZ_CHECK(msecsOf(value) == ms);

    const TFileDate packed = PackFileDate(value);
    FUZZ_CHECK(packed == (fields.year <= LastWritableYear ? fileDate : 0));
    // Every instant of the date's two seconds packs to it.
    FUZZ_CHECK(PackFileDate(value + offsetMSecs / MSecsPerDay) == packed);
}

void checkPack(TDateTime value)
{
    const TFileDate packed = PackFileDate(value);
    FUZZ_CHECK(packed != NoFileDate);
    // Far outside the packable years, and kept away from a millisecond count
    // that would not fit 64 bits.
    if (!std::isfinite(value) || std::fabs(value) > 1e7) {
        FUZZ_CHECK(packed == 0);
        return;
    }
    const qint64 ms = msecsOf(value);
    if (ms < FirstPackable || ms >= BeyondPackable) {
        FUZZ_CHECK(packed == 0);
        return;
    }
    FUZZ_CHECK(packed != 0);
    // Raises, and so ends the run, when the packed fields are not a date.
    const TDateTime unpacked = UnpackFileDate(packed);
    const qint64 lost = ms - msecsOf(unpacked);
    FUZZ_CHECK(lost >= 0 && lost < MSecsPerStep);
    FUZZ_CHECK(PackFileDate(unpacked) == packed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzBytes(data, size).leftJustified(14, '\0');
    TFileDate fileDate = 0;
    double value = 0;
    quint16 offset = 0;
    std::memcpy(&fileDate, input.constData(), sizeof fileDate);
    std::memcpy(&value, input.constData() + 4, sizeof value);
    std::memcpy(&offset, input.constData() + 12, sizeof offset);

    checkUnpack(fileDate, offset % MSecsPerStep);
    checkPack(value);
    return 0;
}
