// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/inifile.h"

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/core/exceptions.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// UTF-8 text as it stands. QString::fromUtf8 drops a leading byte-order
// mark, so a value or name that begins with U+FEFF would not read back.
QString decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool sameName(QByteArrayView stored, const QString& wanted)
{
    return decodeUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isQuoted(QByteArrayView value)
{
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// Where a key stands in the file, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    // Just after the section's header or its last key line: a new key goes here.
    qsizetype sectionEnd = 0;
    // Whether the line before sectionEnd ends in a line break (the last line
    // of a file may not).
    bool sectionEndHasBreak = true;
    bool keyFound = false;
    // The key's value runs from after "=" and the blanks that follow it to the
    // end of the line (before any CR of a CRLF line end).
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

KeyPlace findKey(const QByteArray& content, const QString& section, const QString& key)
{
    KeyPlace place;
    bool inSection = false;
    const qsizetype size = content.size();
    // A byte-order mark that an editor put before the first line.
    qsizetype pos = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < size) {
        const qsizetype lineBreak = content.indexOf('\n', pos);
        const qsizetype next = lineBreak < 0 ? size : lineBreak + 1;
        qsizetype end = lineBreak < 0 ? size : lineBreak;
        if (end > pos && content[end - 1] == '\r')
            --end;
        qsizetype first = pos;
        while (first < end && isBlank(content[first]))
            ++first;
        const QByteArrayView line(content.constData() + first, end - first);
        if (!line.isEmpty() && line.front() == '[') {
            // Only the first section of the name counts, so the search ends
            // at the header that follows it.
            if (inSection)
                break;
            const qsizetype close = line.indexOf(']');
            const QByteArrayView name = line.sliced(1, (close < 0 ? line.size() : close) - 1);
            if (sameName(trimBlanks(name), section)) {
                inSection = true;
                place.sectionFound = true;
                place.sectionEnd = next;
                place.sectionEndHasBreak = lineBreak >= 0;
            }
        } else if (inSection && !line.isEmpty() && line.front() != ';' && line.front() != '#') {
            const qsizetype equals = line.indexOf('=');
            if (equals >= 0) {
                place.sectionEnd = next;
                place.sectionEndHasBreak = lineBreak >= 0;
                if (sameName(trimBlanks(line.first(equals)), key)) {
                    qsizetype valueBegin = first + equals + 1;
                    while (valueBegin < end && isBlank(content[valueBegin]))
                        ++valueBegin;
                    place.keyFound = true;
                    place.valueBegin = valueBegin;
                    place.valueEnd = end;
                    return place;
                }
            }
        }
        pos = next;
    }
    return place;
}

// New lines follow the file's own line ends.
QByteArray lineBreakOf(const QByteArray& content)
{
    const qsizetype lineBreak = content.indexOf('\n');
    if (lineBreak > 0 && content[lineBreak - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

QByteArray encodeValue(const QString& value)
{
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray bytes = oneLine.toUtf8();
    if (!bytes.isEmpty() && (isBlank(bytes.front()) || isBlank(bytes.back()) || isQuoted(bytes)))
        bytes = '"' + bytes + '"';
    return bytes;
}

QString limitLength(QString value)
{
    if (value.size() > MaxIniValueLength) {
        value.truncate(MaxIniValueLength);
        // Never leave half of a character that takes two UTF-16 units.
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

// Reads the file when it is a regular file that can be read; a FIFO or a
// device at the path is never opened, so that no read can block.
std::optional<QByteArray> readRegularFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

[[noreturn]] void raiseUnableToWrite(const QString& fileName)
{
    throw Exception(QStringLiteral("Unable to write to %1").arg(fileName));
}

// A file without any write permission bit is marked read-only and stays as it
// is, even for root; otherwise the user must be allowed to write it, since the
// rename of the new file over it would ignore the file's own rights.
bool isWritableFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat status { };
    if (::stat(path.constData(), &status) != 0)
        return false;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
        && ::access(path.constData(), W_OK) == 0;
}

// The current contents of the file to be rewritten (empty for a new file, whose
// folder is made here); raises when the file may not or cannot be rewritten.
QByteArray contentsToRewrite(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.exists()) {
        if (!info.isFile() || !isWritableFile(fileName))
            raiseUnableToWrite(fileName);
        std::optional<QByteArray> content = readRegularFile(fileName);
        if (!content)
            raiseUnableToWrite(fileName);
        return *std::move(content);
    }
    if (!QDir().mkpath(info.absolutePath()))
        raiseUnableToWrite(fileName);
    return {};
}

void replaceFile(const QString& fileName, const QByteArray& content)
{
    QSaveFile file(fileName);
    // A folder that takes no new file may still hold a writable settings file.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        raiseUnableToWrite(fileName);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString TIniFile::ReadIniString(
    const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QByteArray> content = readRegularFile(m_fileName);
    if (!content)
        return defaultValue;
    const KeyPlace place = findKey(*content, section, key);
    if (!place.keyFound)
        return defaultValue;
    QByteArrayView value = trimBlanks(
        QByteArrayView(content->constData() + place.valueBegin, place.valueEnd - place.valueBegin));
    if (isQuoted(value))
        value = value.sliced(1, value.size() - 2);
    return limitLength(decodeUtf8(value));
}

int TIniFile::ReadIniInteger(const QString& section, const QString& key, int defaultValue) const
{
    return ParseIniInteger(ReadIniString(section, key, QString())).value_or(defaultValue);
}

bool TIniFile::ReadIniBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadIniInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteIniString(
    const QString& section, const QString& key, const QString& value) const
{
    QByteArray content = contentsToRewrite(m_fileName);
    const KeyPlace place = findKey(content, section, key);
    const QByteArray encoded = encodeValue(value);
    if (place.keyFound) {
        content.replace(place.valueBegin, place.valueEnd - place.valueBegin, encoded);
    } else {
        const QByteArray lineBreak = lineBreakOf(content);
        QByteArray keyLine = key.toUtf8() + '=' + encoded + lineBreak;
        if (place.sectionFound) {
            if (!place.sectionEndHasBreak)
                keyLine.prepend(lineBreak);
            content.insert(place.sectionEnd, keyLine);
        } else {
            if (!content.isEmpty() && !content.endsWith('\n'))
                content += lineBreak;
            content += '[' + section.toUtf8() + ']' + lineBreak + keyLine;
        }
    }
    replaceFile(m_fileName, content);
}

void TIniFile::WriteIniInteger(const QString& section, const QString& key, int value) const
{
    WriteIniString(section, key, QString::number(value));
}

void TIniFile::WriteIniBool(const QString& section, const QString& key, bool value) const
{
    WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<qint32> ParseIniInteger(QStringView source)
{
    QString text = source.toString();
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.replace(0, 2, QLatin1Char('$'));
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i] == u' ')
        ++i;

    if (i < size && text[i] == u'$') {
        ++i;
        if (i == size)
            return std::nullopt;
        quint64 value = 0;
        for (; i < size; ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + quint64(digit);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return qint32(quint32(value));
    }

    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == size)
        return std::nullopt;
    const quint64 limit = negative ? 2147483648u : 2147483647u;
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + quint64(c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
}
