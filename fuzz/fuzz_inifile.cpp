// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as any bytes on disk can make it: the input is the whole
// file. Reading must never fail and must agree with itself; each write must
// set its one key, leave every line it does not set byte for byte and read
// back as written. Section and key names are taken from the file itself, so
// that writes meet existing sections and keys as often as they miss them.

#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "fuzzcheck.h"
#include "platform/core/inifile.h"

namespace {

// No value read can hold a line break, so this default marks a missing key.
const QString Missing = QStringLiteral("\n(missing)\n");

// Names the file is unlikely to hold, so that sections and keys get added too.
const QString ExtraSection = QStringLiteral("Fuzz Section");
const QString ExtraKey = QStringLiteral("Fuzz Key");

// How many names of each kind the file lends; every pair of them is read.
constexpr qsizetype NamesFromFile = 2;

const QString& iniPath()
{
    // Removed when the fuzzer exits normally; tools/fuzz.sh points TMPDIR at
    // a folder of its own for the other exits.
    static QTemporaryDir folder;
    if (!folder.isValid())
        FuzzFailure("a temporary folder can be made", __FILE__, __LINE__);
    static const QString path = folder.filePath(QStringLiteral("fuzz.ini"));
    return path;
}

void setFileContent(const QByteArray& content)
{
    QFile file(iniPath());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(content) == content.size());
}

QByteArray fileContent()
{
    QFile file(iniPath());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct NamePair {
    QString section;
    QString key;
};

struct FileNames {
    QStringList sections;
    QStringList keys;
};

// The section and key names the file shows, found by a scan far looser than
// the reader's: they only have to be good guesses.
FileNames namesIn(const QByteArray& content)
{
    FileNames names;
    for (const QByteArray& rawLine : content.split('\n')) {
        if (names.sections.size() >= NamesFromFile && names.keys.size() >= NamesFromFile)
            break;
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            if (names.sections.size() < NamesFromFile)
                names.sections.append(
                    QString::fromUtf8(line.mid(1, close < 0 ? -1 : close - 1)).trimmed());
        } else if (const qsizetype equals = line.indexOf('=');
                   equals >= 0 && names.keys.size() < NamesFromFile) {
            names.keys.append(QString::fromUtf8(line.left(equals)).trimmed());
        }
    }
    names.sections.append(ExtraSection);
    names.keys.append(ExtraKey);
    return names;
}

std::vector<NamePair> everyPair(const FileNames& names)
{
    std::vector<NamePair> pairs;
    for (const QString& section : names.sections) {
        for (const QString& key : names.keys)
            pairs.push_back({ section, key });
    }
    return pairs;
}

bool hasBlankEnd(const QString& name)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return !name.isEmpty() && (blank(name.front()) || blank(name.back()));
}

bool hasLineBreak(const QString& name)
{
    return name.contains(u'\n') || name.contains(u'\r');
}

// Names the writer can put into a line that reads back as the same name. The
// writer takes names as they are given; only values are made to fit a line.
bool isWritableSection(const QString& name)
{
    return !hasLineBreak(name) && !hasBlankEnd(name) && !name.contains(u']');
}

bool isWritableKey(const QString& name)
{
    return !hasLineBreak(name) && !hasBlankEnd(name) && !name.contains(u'=')
        && !name.startsWith(u'[') && !name.startsWith(u';') && !name.startsWith(u'#');
}

// The integer forms once more, through Qt's number parsing, as a second
// opinion on the reader's own digit loop.
std::optional<qint32> expectedInteger(QString text)
{
    static const QRegularExpression hexForm(QStringLiteral("\\A *\\$([0-9A-Fa-f]+)\\z"));
    static const QRegularExpression decimalForm(QStringLiteral("\\A *([+-]?[0-9]+)\\z"));
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.replace(0, 2, QLatin1Char('$'));
    bool ok = false;
    if (const QRegularExpressionMatch hex = hexForm.match(text); hex.hasMatch()) {
        const qulonglong value = hex.captured(1).toULongLong(&ok, 16);
        if (!ok || value > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return static_cast<qint32>(static_cast<quint32>(value));
    }
    if (const QRegularExpressionMatch decimal = decimalForm.match(text); decimal.hasMatch()) {
        const qlonglong value = decimal.captured(1).toLongLong(&ok, 10);
        if (!ok || value < std::numeric_limits<qint32>::min()
            || value > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return static_cast<qint32>(value);
    }
    return std::nullopt;
}

void checkParseInteger(const QString& text)
{
    FUZZ_CHECK(ParseIniInteger(text) == expectedInteger(text));
}

// Every form a 32-bit value can be written in reads back as that value.
void checkIntegerForms(qint32 value)
{
    const QString hex = QString::number(static_cast<quint32>(value), 16);
    FUZZ_CHECK(ParseIniInteger(QString::number(value)) == value);
    FUZZ_CHECK(ParseIniInteger(QStringLiteral("  ") + QString::number(value)) == value);
    FUZZ_CHECK(ParseIniInteger(QLatin1Char('$') + hex) == value);
    FUZZ_CHECK(ParseIniInteger(QStringLiteral("0x") + hex) == value);
    FUZZ_CHECK(ParseIniInteger(QStringLiteral("0X") + hex.toUpper()) == value);
    FUZZ_CHECK(!ParseIniInteger(QString::number(value) + QLatin1Char(' ')));
}

// The typed reads of one key agree with its text.
void checkTypedReads(const TIniFile& ini, const NamePair& names, const QString& value)
{
    if (value != Missing) {
        FUZZ_CHECK(!value.contains(u'\n'));
        FUZZ_CHECK(value.size() <= MaxIniValueLength);
        FUZZ_CHECK(value.isEmpty() || !value.back().isHighSurrogate());
        checkParseInteger(value);
    }
    const std::optional<qint32> number = value == Missing ? std::nullopt : ParseIniInteger(value);
    FUZZ_CHECK(ini.ReadIniInteger(names.section, names.key, 7) == number.value_or(7));
    FUZZ_CHECK(ini.ReadIniInteger(names.section, names.key, -7) == number.value_or(-7));
    FUZZ_CHECK(ini.ReadIniBool(names.section, names.key, true) == (number.value_or(1) != 0));
}

// The one stretch of the old content that the new one replaced, found from
// the common start and the common end.
struct Change {
    QByteArray removed;
    QByteArray added;
};

Change changeBetween(const QByteArray& before, const QByteArray& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (
        tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return { before.mid(head, before.size() - head - tail),
        after.mid(head, after.size() - head - tail) };
}

// The file under test and what it held after the last step, so that each
// write is checked against the file just before it.
class CheckedFile {
public:
    CheckedFile(const QByteArray& content, std::vector<NamePair> pairs)
        : m_ini(iniPath())
        , m_pairs(std::move(pairs))
        , m_content(content)
    {
        setFileContent(content);
        m_values = readValues();
        for (size_t i = 0; i < m_pairs.size(); ++i)
            checkTypedReads(m_ini, m_pairs[i], m_values[i]);
    }

    const TIniFile& Ini() const { return m_ini; }

    // Sets the key through write() and checks that nothing else changed.
    template <typename Write> void CheckWrite(const NamePair& target, Write write)
    {
        const bool existed = m_ini.ReadIniString(target.section, target.key, Missing) != Missing;
        write();
        const QByteArray content = fileContent();
        // A last line of blanks without a line end (what an in-place rewrite
        // killed before its cut leaves) is the one line a write drops.
        QByteArray before = m_content;
        qsizetype end = before.size();
        while (end > 0 && before[end - 1] == ' ')
            --end;
        if (end < before.size() && end > 0 && before[end - 1] == '\n')
            before.truncate(end);
        const Change change = changeBetween(before, content);
        // Whatever was removed lies within one line, so every other line is kept.
        FUZZ_CHECK(!change.removed.contains('\n'));
        if (existed)
            FUZZ_CHECK(!change.added.contains('\n'));
        else
            FUZZ_CHECK(change.removed.isEmpty());

        const std::vector<QString> values = readValues();
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            if (!(sameName(m_pairs[i].section, target.section)
                    && sameName(m_pairs[i].key, target.key)))
                FUZZ_CHECK(values[i] == m_values[i]);
        }
        m_content = content;
        m_values = values;
    }

    void CheckStringRoundTrip(const NamePair& target, const QString& value)
    {
        CheckWrite(target, [&] { m_ini.WriteIniString(target.section, target.key, value); });
        QString oneLine = value;
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        const QString read = m_ini.ReadIniString(target.section, target.key, Missing);
        if (oneLine.size() <= MaxIniValueLength) {
            FUZZ_CHECK(read == oneLine);
        } else {
            // Cut to the limit, or one below it rather than halve a character.
            FUZZ_CHECK(oneLine.startsWith(read));
            FUZZ_CHECK(read.size() == MaxIniValueLength || read.size() == MaxIniValueLength - 1);
        }
    }

private:
    std::vector<QString> readValues() const
    {
        std::vector<QString> values;
        for (const NamePair& names : m_pairs)
            values.push_back(m_ini.ReadIniString(names.section, names.key, Missing));
        return values;
    }

    TIniFile m_ini;
    std::vector<NamePair> m_pairs;
    QByteArray m_content;
    std::vector<QString> m_values;
};

// One of the names the writer can use, chosen by seed.
QString pickName(const QStringList& names, size_t seed, bool (*isWritable)(const QString&))
{
    QStringList usable;
    for (const QString& name : names) {
        if (isWritable(name))
            usable.append(name);
    }
    // The extra names are always usable, so the list is never empty.
    return usable[static_cast<qsizetype>(seed % static_cast<size_t>(usable.size()))];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content = FuzzBytes(data, size);
    const qsizetype firstBreak = content.indexOf('\n');
    const QString firstLine
        = QString::fromUtf8(firstBreak < 0 ? content : content.left(firstBreak));
    const QString lastLine = QString::fromUtf8(content.mid(content.lastIndexOf('\n') + 1));
    checkParseInteger(firstLine);
    qint32 number = 0;
    std::memcpy(&number, content.leftJustified(sizeof number, '\0').constData(), sizeof number);
    checkIntegerForms(number);

    const FileNames names = namesIn(content);
    CheckedFile file(content, everyPair(names));
    const NamePair target { pickName(names.sections, size, isWritableSection),
        pickName(names.keys, size / 7, isWritableKey) };
    // The first write may add the key; the later ones replace it in place.
    file.CheckStringRoundTrip(target, lastLine);
    file.CheckStringRoundTrip(target, firstLine);
    file.CheckWrite(
        target, [&] { file.Ini().WriteIniInteger(target.section, target.key, number); });
    FUZZ_CHECK(file.Ini().ReadIniInteger(target.section, target.key, ~number) == number);
    return 0;
}
