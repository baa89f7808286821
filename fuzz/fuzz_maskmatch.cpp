// SPDX-License-Identifier: GPL-3.0-or-later
// The file mask against file names: the input is the mask as typed (UTF-8),
// a NUL byte, then the name as the system gave it (any bytes). No file name
// holds a NUL, so the first one is always the divider.

#include <string>

#include <QString>

#include "fuzzcheck.h"
#include "platform/core/filenames.h"
#include "platform/core/maskmatch.h"

namespace {

bool matches(const QString& pattern, const std::u32string& key)
{
    return TMaskPattern(pattern).Matches(key);
}

char swapAsciiCase(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

QByteArray swapAsciiCase(QByteArray bytes)
{
    for (char& c : bytes)
        c = swapAsciiCase(c);
    return bytes;
}

QString swapAsciiCase(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x80)
            c = QLatin1Char(swapAsciiCase(static_cast<char>(c.unicode())));
    }
    return text;
}

QString fromCodePoints(const std::u32string& codePoints)
{
    return QString::fromUcs4(codePoints.data(), static_cast<qsizetype>(codePoints.size()));
}

// Patterns that must match any name whatever it holds, and one that cannot.
void checkCatchAll(const std::u32string& key)
{
    FUZZ_CHECK(matches(QStringLiteral("*"), key));
    FUZZ_CHECK(matches(QStringLiteral("*.*"), key));
    FUZZ_CHECK(matches(QStringLiteral("**"), key));
    FUZZ_CHECK(matches(QString(static_cast<qsizetype>(key.size()), u'?'), key));
    FUZZ_CHECK(!matches(QString(static_cast<qsizetype>(key.size()) + 1, u'?'), key));
    FUZZ_CHECK(matches(QString(static_cast<qsizetype>(key.size()), u'?') + u'*', key));
}

// A name made only of characters a pattern can spell matches itself, its
// own start followed by "*" and "*" followed by its own end, whatever "*" and
// "?" it holds.
void checkSelfMatch(const QByteArray& name, const std::u32string& key)
{
    const std::u32string decoded = DecodeFileName(name);
    for (const char32_t c : decoded) {
        if (c >= RawByteBase)
            return;
    }
    FUZZ_CHECK(matches(fromCodePoints(decoded), key));
    const size_t half = decoded.size() / 2;
    FUZZ_CHECK(matches(fromCodePoints(decoded.substr(0, half)) + u'*', key));
    FUZZ_CHECK(matches(u'*' + fromCodePoints(decoded.substr(half)), key));
    FUZZ_CHECK(matches(u'*' + fromCodePoints(decoded.substr(half / 2, half)) + u'*', key));
}

void checkMask(const QString& mask, const std::u32string& key)
{
    const int count = TFileMask(mask).MatchCount(key);
    FUZZ_CHECK(count >= 0 && count <= mask.count(u';') + 1);
    FUZZ_CHECK(TFileMask(mask + QStringLiteral(";*")).MatchCount(key) == count + 1);
    // An empty pattern counts for nothing.
    FUZZ_CHECK(TFileMask(QLatin1Char(';') + mask).MatchCount(key) == count);
    if (!mask.contains(u';'))
        FUZZ_CHECK(count == (matches(mask, key) ? 1 : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    const qsizetype divider = input.indexOf('\0');
    const QString mask = QString::fromUtf8(divider < 0 ? input : input.left(divider));
    const QByteArray name = divider < 0 ? QByteArray() : input.mid(divider + 1);
    const std::u32string key = FileNameKey(name);

    const bool matched = matches(mask, key);
    // The system never lists an empty name; it only has to match without harm.
    if (name.isEmpty())
        return 0;
    checkCatchAll(key);
    checkSelfMatch(name, key);
    checkMask(mask, key);
    FUZZ_CHECK(!matches(QString(), key));
    // Letter case is ignored, checked here for ASCII, whose folding is plain.
    FUZZ_CHECK(matches(swapAsciiCase(mask), key) == matched);
    FUZZ_CHECK(matches(mask, FileNameKey(swapAsciiCase(name))) == matched);
    if (key.find(U'.') == std::u32string::npos && !mask.endsWith(QStringLiteral(".*")))
        FUZZ_CHECK(matches(mask + QStringLiteral(".*"), key) == matched);
    return 0;
}
