// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of recorded dates, on any bytes. An input that starts with
// "NAME\n" is a name pattern and a file name (split at the next newline);
// any other input is a file, read through the same source interface as a
// descriptor, which counts what is read. Whatever the bytes, the reader stays
// within its caps and a date it returns is a real date.
#include "fuzzcheck.h"
#include "mediadate/bytesource.h"
#include "mediadate/mediadate.h"
#include "mediadate/namedate.h"

namespace {

class TCountingSource final : public TByteSource {
public:
    explicit TCountingSource(QByteArrayView bytes)
        : inner_(bytes)
    {
    }
    qint64 Size() override { return inner_.Size(); }
    qint64 ReadAt(qint64 offset, char* buffer, qint64 length) override
    {
        FUZZ_CHECK(offset >= 0 && length > 0 && length <= MediaBufferSize);
        FUZZ_CHECK(offset + length <= inner_.Size());
        ++reads;
        bytes += length;
        return inner_.ReadAt(offset, buffer, length);
    }
    int reads = 0;
    qint64 bytes = 0;

private:
    TMemorySource inner_;
};

void checkFile(QByteArrayView input, bool allowEditTime)
{
    TCountingSource source(input);
    const TMediaDate date = ReadMediaDate(source, { allowEditTime });
    FUZZ_CHECK(source.reads <= MaxMediaReads);
    FUZZ_CHECK(source.bytes <= MaxMediaBytes);
    if (date.status != TMediaStatus::Found) {
        FUZZ_CHECK(date.tag == TMediaTag::None);
        return;
    }
    FUZZ_CHECK(date.tag != TMediaTag::None);
    FUZZ_CHECK(allowEditTime || date.tag != TMediaTag::DateTime);
    FUZZ_CHECK(IsValidWallTime(date.time.wall));
    FUZZ_CHECK(date.time.nanoseconds >= 0 && date.time.nanoseconds < 1'000'000'000);
    if (date.time.offsetSeconds)
        FUZZ_CHECK(qAbs(*date.time.offsetSeconds) <= 18 * 3600);
}

void checkName(QByteArrayView input)
{
    const qsizetype split = input.indexOf('\n');
    const QString patternText = QString::fromUtf8(split < 0 ? input : input.first(split));
    const QString name = split < 0 ? QString() : QString::fromUtf8(input.sliced(split + 1));
    const std::optional<TNamePattern> pattern = TNamePattern::Parse(patternText);
    const auto check = [](const std::optional<TNameDate>& date) {
        if (!date)
            return;
        FUZZ_CHECK(IsValidWallTime(date->wall));
        FUZZ_CHECK(date->nanoseconds >= 0 && date->nanoseconds < 1'000'000'000);
    };
    if (pattern)
        check(DateFromName(name, &*pattern));
    check(DateFromName(name, nullptr));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    static constexpr QByteArrayView NameMark("NAME\n");
    if (input.startsWith(NameMark)) {
        checkName(input.sliced(NameMark.size()));
        return 0;
    }
    checkFile(input, false);
    checkFile(input, true);
    return 0;
}
