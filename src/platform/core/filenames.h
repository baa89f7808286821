// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// A file name is the bytes the system gave. It is decoded only to be shown,
// matched against a mask or sorted; it is never rebuilt from its text.

// Each byte that is not part of valid UTF-8 becomes its own value above the
// Unicode range, so that no two different names decode alike and such a byte
// sorts after every character.
inline constexpr char32_t RawByteBase = 0x110000;

// The characters of a name: code points of its valid UTF-8 (strict: no
// overlong forms, no surrogates), RawByteBase + byte for every other byte.
std::u32string DecodeFileName(QByteArrayView name);

// The decoded name with letter case folded: the key for the mask and for sorting.
std::u32string FileNameKey(QByteArrayView name);
// The same into key, whose storage a read of many names reuses.
void FileNameKeyInto(QByteArrayView name, std::u32string& key);

// A readable, one-line form for display, in characters every font has, that
// maps one to one to the bytes: newline, tab and carriage return as "\n",
// "\t", "\r", a backslash as "\\", every other control character and every
// byte that is not UTF-8 as "\xNN", and the characters that reorder text or
// show as nothing (U+200B-U+200F, U+202A-U+202E, U+2066-U+2069, U+FEFF) as
// "\uXXXX".
QString DisplayFileName(QByteArrayView name);

// The listing order: ignoring letter case and composed or decomposed forms,
// and for names that differ only in these, their bytes, so that every read
// gives the same order.
//
// The sort key of a name from its FileNameKey: the folded characters as
// UTF-8, undecodable bytes after every character. Comparing two such keys
// byte by byte gives the order of comparing the keys character by character,
// at the cost of a memory comparison.
QByteArray FileNameSortKey(const std::u32string& foldedKey);

QList<QByteArray> SortedFileNames(const QList<QByteArray>& names);

// Names gathered one by one, then taken in the listing order. The keys are
// kept in one buffer and each sort entry carries the start of its key, so
// that most comparisons touch no other memory.
class TSortedNames {
public:
    // foldedKey is FileNameKey of name; the name is listed times times.
    void Add(QByteArray name, const std::u32string& foldedKey, int times = 1);
    size_t Count() const { return m_entries.size(); }
    // The names in order; the gathered ones are given up.
    QList<QByteArray> Take();

private:
    struct Entry {
        // The key's first bytes, big-endian, zero after its end: no key
        // holds a zero byte, so a shorter key sorts first.
        quint64 head[2];
        size_t keyOffset;
        quint32 keyLength;
        quint32 name;
    };
    std::vector<QByteArray> m_names;
    std::vector<bool> m_listedOnce;
    std::string m_keys;
    std::vector<Entry> m_entries;
};

// folder + "/" + name, without doubling the separator after the root.
QByteArray JoinPath(const QByteArray& folder, const QByteArray& name);
