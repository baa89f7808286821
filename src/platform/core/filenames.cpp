// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/filenames.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <QChar>

namespace {
template <typename F> void forEachCharacter(QByteArrayView name, F&& visit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const qsizetype size = name.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            visit(char32_t(lead), i, 1);
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t lowest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, lowest = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            visit(code, i, length);
            i += length;
        } else {
            visit(RawByteBase + lead, i, 1);
            ++i;
        }
    }
}

void appendEscaped(QString& text, QByteArrayView bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += QLatin1String("\\x");
        text += QLatin1Char(hex[byte >> 4]);
        text += QLatin1Char(hex[byte & 0x0F]);
    }
}
} // namespace

std::u32string DecodeFileName(QByteArrayView name)
{
    std::u32string result;
    result.reserve(size_t(name.size()));
    forEachCharacter(name, [&](char32_t c, qsizetype, int) { result += c; });
    return result;
}

std::u32string FileNameKey(QByteArrayView name)
{
    std::u32string result;
    result.reserve(size_t(name.size()));
    forEachCharacter(name, [&](char32_t c, qsizetype, int) {
        result += c < RawByteBase ? QChar::toCaseFolded(c) : c;
    });
    return result;
}

namespace {
// Names made only of printable ASCII, by far the most common, show as they
// are.
bool isPlainAscii(QByteArrayView name)
{
    for (const char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\') // negative for bytes above 0x7F
            return false;
    }
    return true;
}

// Characters that change the order text is shown in, or show as nothing:
// a name holding one could pose as another.
bool isInvisibleFormat(char32_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}
} // namespace

QString DisplayFileName(QByteArrayView name)
{
    if (isPlainAscii(name))
        return QString::fromLatin1(name);
    QString text;
    text.reserve(name.size());
    forEachCharacter(name, [&](char32_t c, qsizetype offset, int length) {
        if (c == U'\n')
            text += QLatin1String("\\n");
        else if (c == U'\t')
            text += QLatin1String("\\t");
        else if (c == U'\r')
            text += QLatin1String("\\r");
        else if (c == U'\\')
            text += QLatin1String("\\\\");
        else if (isInvisibleFormat(c))
            text += QLatin1String("\\u") + QString::number(uint(c), 16).toUpper();
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c >= RawByteBase)
            appendEscaped(text, name.sliced(offset, length));
        else
            text += QStringView(QChar::fromUcs4(c));
    });
    return text;
}

namespace {
// The composed and decomposed spellings of a name sort next to each other:
// each run of characters between raw bytes is put in its decomposed form.
std::u32string decomposed(const std::u32string& foldedKey)
{
    std::u32string result;
    result.reserve(foldedKey.size());
    std::u32string run;
    const auto flush = [&] {
        if (run.empty())
            return;
        const QString text = QString::fromUcs4(run.data(), qsizetype(run.size()))
                                 .normalized(QString::NormalizationForm_D);
        for (const char32_t c : text.toStdU32String())
            result += c;
        run.clear();
    };
    for (const char32_t c : foldedKey) {
        if (c < RawByteBase) {
            run += c;
        } else {
            flush();
            result += c;
        }
    }
    flush();
    return result;
}

bool hasNonAscii(const std::u32string& key)
{
    return std::any_of(key.begin(), key.end(), [](char32_t c) { return c >= 0x80; });
}
} // namespace

QByteArray FileNameSortKey(const std::u32string& foldedKey)
{
    if (hasNonAscii(foldedKey)) {
        const std::u32string normal = decomposed(foldedKey);
        if (normal != foldedKey)
            return FileNameSortKey(normal);
    }
    QByteArray key;
    key.reserve(qsizetype(foldedKey.size()));
    for (const char32_t c : foldedKey) {
        if (c < 0x80) {
            key += char(c);
        } else if (c < 0x800) {
            key += char(0xC0 | (c >> 6));
            key += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            key += char(0xE0 | (c >> 12));
            key += char(0x80 | ((c >> 6) & 0x3F));
            key += char(0x80 | (c & 0x3F));
        } else if (c < RawByteBase) {
            key += char(0xF0 | (c >> 18));
            key += char(0x80 | ((c >> 12) & 0x3F));
            key += char(0x80 | ((c >> 6) & 0x3F));
            key += char(0x80 | (c & 0x3F));
        } else {
            // 0xF8 leads no UTF-8 sequence, so a raw byte sorts after every
            // character, and raw bytes among themselves by their value.
            key += char(0xF8);
            key += char(c - RawByteBase);
        }
    }
    return key;
}

QList<QByteArray> SortedFileNames(const QList<QByteArray>& names)
{
    std::vector<QByteArray> keys;
    keys.reserve(size_t(names.size()));
    for (const QByteArray& name : names)
        keys.push_back(FileNameSortKey(FileNameKey(name)));
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (const int byKey = keys[size_t(a)].compare(keys[size_t(b)]))
            return byKey < 0;
        return names[a] < names[b];
    });
    QList<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const qsizetype index : order)
        sorted.append(names[index]);
    return sorted;
}

QByteArray JoinPath(const QByteArray& folder, const QByteArray& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}
