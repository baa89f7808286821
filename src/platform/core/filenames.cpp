// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/filenames.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <QChar>
#include <QtEndian>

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
    FileNameKeyInto(name, result);
    return result;
}

void FileNameKeyInto(QByteArrayView name, std::u32string& key)
{
    key.clear();
    key.reserve(size_t(name.size()));
    forEachCharacter(name, [&](char32_t c, qsizetype, int) {
        // ASCII, most names, folds without a look-up in the Unicode tables.
        if (c < 0x80)
            key += c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
        else
            key += c < RawByteBase ? QChar::toCaseFolded(c) : c;
    });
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

template <typename Out> void appendKeyCharacter(char32_t c, Out& key)
{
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

template <typename Out> void appendKeyCharacters(const std::u32string& foldedKey, Out& key)
{
    for (const char32_t c : foldedKey)
        appendKeyCharacter(c, key);
}

// The decomposed form, as key bytes, of each character below U+0300, worked
// out once with the Unicode tables. Below U+0300 a character decomposes on
// its own (into a base letter and its marks), so a name made of such
// characters and raw bytes needs no normalization of the whole run; a
// character whose form starts with a mark would, and is left to it.
class SmallDecompositions {
public:
    static constexpr char32_t End = 0x300;
    SmallDecompositions()
    {
        for (char32_t c = 0; c < End; ++c) {
            const std::u32string normal = decomposed(std::u32string(1, c));
            Form& form = m_forms[c];
            std::string bytes;
            appendKeyCharacters(normal, bytes);
            form.usable = !normal.empty() && QChar::combiningClass(normal.front()) == 0
                && bytes.size() <= sizeof(form.bytes);
            if (form.usable) {
                std::copy(bytes.begin(), bytes.end(), form.bytes);
                form.length = quint8(bytes.size());
            }
        }
    }
    // Appends the key bytes of foldedKey; false, with key as it was, when a
    // character needs the whole run normalized.
    bool Append(const std::u32string& foldedKey, std::string& key) const
    {
        const size_t start = key.size();
        for (const char32_t c : foldedKey) {
            if (c < 0x80) {
                key += char(c);
            } else if (c >= RawByteBase) {
                appendKeyCharacter(c, key);
            } else if (c < End && m_forms[c].usable) {
                key.append(m_forms[c].bytes, m_forms[c].length);
            } else {
                key.resize(start);
                return false;
            }
        }
        return true;
    }

private:
    struct Form {
        char bytes[14] {};
        quint8 length = 0;
        bool usable = false;
    };
    Form m_forms[End];
};

void appendSortKey(const std::u32string& foldedKey, std::string& key)
{
    static const SmallDecompositions small;
    if (small.Append(foldedKey, key))
        return;
    if (hasNonAscii(foldedKey)) {
        const std::u32string normal = decomposed(foldedKey);
        if (normal != foldedKey) {
            appendKeyCharacters(normal, key);
            return;
        }
    }
    appendKeyCharacters(foldedKey, key);
}
} // namespace

QByteArray FileNameSortKey(const std::u32string& foldedKey)
{
    std::string key;
    appendSortKey(foldedKey, key);
    return QByteArray(key.data(), qsizetype(key.size()));
}

QList<QByteArray> SortedFileNames(const QList<QByteArray>& names)
{
    TSortedNames sorted;
    for (const QByteArray& name : names)
        sorted.Add(name, FileNameKey(name));
    return sorted.Take();
}

void TSortedNames::Add(QByteArray name, const std::u32string& foldedKey, int times)
{
    if (times <= 0)
        return;
    Entry entry {};
    entry.keyOffset = m_keys.size();
    appendSortKey(foldedKey, m_keys);
    entry.keyLength = quint32(m_keys.size() - entry.keyOffset);
    unsigned char head[sizeof(entry.head)] {};
    std::memcpy(
        head, m_keys.data() + entry.keyOffset, std::min<size_t>(entry.keyLength, sizeof(head)));
    entry.head[0] = qFromBigEndian<quint64>(head);
    entry.head[1] = qFromBigEndian<quint64>(head + sizeof(quint64));
    entry.name = quint32(m_names.size());
    m_names.push_back(std::move(name));
    m_listedOnce.push_back(times == 1);
    for (int i = 0; i < times; ++i)
        m_entries.push_back(entry);
}

namespace {
// Below this many entries one thread sorts faster than several start.
constexpr std::ptrdiff_t PartSortMinimum = 1 << 17;

// Runs work on a thread of its own, or here when no thread can be had.
class TBeside {
public:
    template <typename F> explicit TBeside(F work)
    {
        try {
            m_thread = std::thread(work);
        } catch (const std::system_error&) {
            work();
        }
    }
    ~TBeside()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    TBeside(const TBeside&) = delete;
    TBeside& operator=(const TBeside&) = delete;

private:
    std::thread m_thread;
};

// A big list is sorted in four parts on four threads, then merged two by
// two: a million names take a third of the time of one sort.
template <typename It, typename Less> void sortInParts(It first, It last, Less less)
{
    const std::ptrdiff_t size = last - first;
    if (size < PartSortMinimum || std::thread::hardware_concurrency() < 2) {
        std::sort(first, last, less);
        return;
    }
    const It quarter = first + size / 4, half = first + size / 2, threeQuarters = half + size / 4;
    {
        TBeside second([=] { std::sort(quarter, half, less); });
        TBeside third([=] { std::sort(half, threeQuarters, less); });
        TBeside fourth([=] { std::sort(threeQuarters, last, less); });
        std::sort(first, quarter, less);
    }
    {
        TBeside upper([=] { std::inplace_merge(half, threeQuarters, last, less); });
        std::inplace_merge(first, quarter, half, less);
    }
    std::inplace_merge(first, half, last, less);
}
} // namespace

QList<QByteArray> TSortedNames::Take()
{
    const char* keys = m_keys.data();
    sortInParts(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        // Equal heads and one key no longer than them: the keys are equal.
        constexpr size_t headLength = sizeof(a.head);
        if (a.keyLength > headLength && b.keyLength > headLength) {
            const size_t shorter = std::min(a.keyLength, b.keyLength) - headLength;
            if (const int byKey = std::memcmp(
                    keys + a.keyOffset + headLength, keys + b.keyOffset + headLength, shorter))
                return byKey < 0;
            if (a.keyLength != b.keyLength)
                return a.keyLength < b.keyLength;
        }
        return m_names[a.name] < m_names[b.name];
    });
    QList<QByteArray> sorted;
    sorted.reserve(qsizetype(m_entries.size()));
    for (const Entry& entry : m_entries) {
        if (m_listedOnce[entry.name])
            sorted.append(std::move(m_names[entry.name]));
        else
            sorted.append(m_names[entry.name]);
    }
    m_names.clear();
    m_listedOnce.clear();
    m_keys.clear();
    m_entries.clear();
    return sorted;
}

QByteArray JoinPath(const QByteArray& folder, const QByteArray& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}
