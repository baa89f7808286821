// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The settings file: a plain INI file read one key at a time, and written one
// key at a time (TIniFile) or a batch of keys at once (TIniFileBatch).
//
// A TIniFile holds only its path. Every operation goes to the file anew, so
// creating one never touches the disk and a missing or unreadable file simply
// reads as empty. Each write replaces the file whole and atomically (a new file
// beside it, synced, renamed over the old one with the old one's mode, owner
// and group), or rewrites it in place with its room taken first where a new
// file would split the file's hard links, could not be given its owner or
// group, or cannot be made in the folder. Any write error leaves the old file
// byte for byte. A write keeps every line it does not set byte for byte:
// other sections, other keys, comments, blank lines, line ends and bytes that
// are not valid UTF-8; only a last line of blanks without a line end goes (a
// kill during an in-place rewrite leaves the old content or the new one, at
// most followed by such a line). The path is a local path (localpath.h): a
// folder whose name is not UTF-8 works like any other.
//
// The format as this reader sees it:
// - A line whose first non-blank character is "[" starts a section; its name
//   runs to the next "]" or the line's end. Lines starting with ";" or "#" are
//   comments. Any other line with an "=" is a key; lines before the first
//   section belong to none. Blanks around names and values do not count.
// - Lines end in LF or CRLF; new lines follow the file's first line end. A
//   lone CR at the very end of the file counts as a line end.
// - Section and key names match ignoring letter case; the first section of a
//   name, and the first key of a name within it, are the ones read and set.
// - Values are UTF-8. A value wrapped in double quotes is read without them;
//   the writer adds them when a value would otherwise lose its outer blanks.
class TIniFile {
public:
    explicit TIniFile(QString fileName);
    // One that reads the file once, now, and answers every read from what it
    // read then (a load of many keys opens the file once); writes still go
    // to the file.
    static TIniFile Snapshot(QString fileName);

    const QString& FileName() const noexcept { return m_fileName; }

    // The key's value, or defaultValue when the file, the section or the key
    // is missing. At most MaxIniValueLength characters are returned.
    QString ReadIniString(
        const QString& section, const QString& key, const QString& defaultValue) const;
    // The key's value in one of the forms ParseIniInteger takes, else defaultValue.
    int ReadIniInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer; any value other than 0 is true.
    bool ReadIniBool(const QString& section, const QString& key, bool defaultValue) const;

    // Sets one key: its value is replaced where it exists, else the key is
    // added at the end of its section, else the section at the end of the file;
    // a missing file (and its folder) is created. Line breaks in the value
    // become blanks, as a value is one line. Raises Exception "Unable to write
    // to <path>" when the file cannot be written; the file is then unchanged.
    void WriteIniString(const QString& section, const QString& key, const QString& value) const;
    void WriteIniInteger(const QString& section, const QString& key, int value) const;
    // Writes "1" or "0".
    void WriteIniBool(const QString& section, const QString& key, bool value) const;

private:
    std::optional<QByteArray> content() const;

    QString m_fileName;
    // Set for a snapshot: the file's bytes, or none when it could not be read.
    std::optional<std::optional<QByteArray>> m_snapshot;
};

// One key to set, as a batch collects it.
struct IniKeyWrite {
    QString section;
    QString key;
    QString value;
};

// Writes to the settings file collected and made at once: Commit sets the
// keys in the order written, on the file as it is then, and replaces the
// file once, with byte for byte what one TIniFile write per key would have
// left. A file that already holds every value is not written at all (not
// even opened for writing). An error raises as TIniFile's writes do and
// leaves the file as it was: no key of the batch is written then.
class TIniFileBatch {
public:
    explicit TIniFileBatch(QString fileName);

    const QString& FileName() const noexcept { return m_fileName; }

    void WriteIniString(const QString& section, const QString& key, const QString& value);
    void WriteIniInteger(const QString& section, const QString& key, int value);
    void WriteIniBool(const QString& section, const QString& key, bool value);

    // Makes the collected writes and forgets them.
    void Commit();

private:
    QString m_fileName;
    std::vector<IniKeyWrite> m_writes;
};

// A value read from the file is cut to this many characters.
inline constexpr qsizetype MaxIniValueLength = 1023;

// The integer forms of a value: after "0x" or "0X" is turned into "$" (only in
// a text longer than two characters) and leading spaces are skipped, either "$"
// and hexadecimal digits taken as a 32-bit pattern ($FFFFFFFF is -1), or an
// optional sign directly followed by decimal digits within the 32-bit signed
// range. Nothing may follow the digits. Anything else gives no value.
std::optional<qint32> ParseIniInteger(QStringView text);
