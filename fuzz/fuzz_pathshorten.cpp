// SPDX-License-Identifier: GPL-3.0-or-later
// The folder label's shortening: the input is the width to fit (a signed
// 16-bit number, little-endian) followed by the path (UTF-8). Three measures
// of text are tried: the fixed "characters x 7", one that gives each
// character its own width, and one that is not even additive.

#include <cstring>

#include <QStringList>

#include "fuzzcheck.h"
#include "platform/core/pathshorten.h"

namespace {

constexpr int CharacterWidth = 7;

int fixedWidth(const QString& text)
{
    return static_cast<int>(text.size()) * CharacterWidth;
}

// 1 to 16 per character, set by the code unit, so that narrow and wide
// characters mix.
int charWidth(QChar c)
{
    return static_cast<int>((c.unicode() * 2654435761u) >> 28) + 1;
}

int proportionalWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += charWidth(c);
    return width;
}

// Any measure at all: a hash of the text, no longer growing with it.
int hashedWidth(const QString& text)
{
    return static_cast<int>(qHash(text, 0x5eedu) % 400);
}

// Whatever the measure, the result fits, or it is the final name that is
// kept when nothing fits; it always ends in that name.
QString checkFitsOrName(
    const QString& path, int maxWidth, const TextWidthFunction& width, const QString& finalName)
{
    const QString result = ShortenFolderPath(path, maxWidth, width);
    FUZZ_CHECK(width(result) <= maxWidth || result == finalName);
    FUZZ_CHECK(result.endsWith(finalName));
    FUZZ_CHECK(result == finalName || result.endsWith(QLatin1Char('/') + finalName));
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    qint16 maxWidth = 0;
    std::memcpy(&maxWidth, input.leftJustified(sizeof maxWidth, '\0').constData(), sizeof maxWidth);
    const QString path = QString::fromUtf8(input.mid(sizeof maxWidth));

    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        // Nothing to shorten: "/" or "" stays as it is.
        FUZZ_CHECK(ShortenFolderPath(path, maxWidth, fixedWidth) == path);
        return 0;
    }
    const QString& finalName = names.last();

    const QString fixed = checkFitsOrName(path, maxWidth, fixedWidth, finalName);
    FUZZ_CHECK(fixed.size() <= path.size());
    // ".../" and the name come before the bare name whenever a folder is left
    // out, so the bare name means that even that did not fit.
    if (fixed == finalName && names.size() > 1)
        FUZZ_CHECK(fixedWidth(QStringLiteral(".../") + finalName) > maxWidth);
    // A path that fits is kept; at most repeated or trailing separators go.
    if (fixedWidth(path) <= maxWidth)
        FUZZ_CHECK(
            QString(fixed).remove(QLatin1Char('/')) == QString(path).remove(QLatin1Char('/')));

    const QString proportional = checkFitsOrName(path, maxWidth, proportionalWidth, finalName);
    FUZZ_CHECK(proportionalWidth(proportional) <= proportionalWidth(path));

    checkFitsOrName(path, maxWidth, hashedWidth, finalName);
    return 0;
}
