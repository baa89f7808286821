// SPDX-License-Identifier: GPL-3.0-or-later
// stampkin-translate-desktop desktop|metainfo INPUT OUTPUT TS-FILE...
//
// A build step: copies the desktop entry or the AppStream metainfo and adds,
// after each translatable text, its finished translation from each .ts file
// (context "DesktopFiles", filled from data/desktoptexts.h by lupdate), so
// that the installed files speak the program's languages from the same
// source the program does. The language is the one of the file's name,
// stampkin_<language>.ts. A text that no .ts file has a message for at all
// fails the step: data/desktoptexts.h has fallen behind the file. An
// unfinished translation is left out, as the program leaves it out.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QLatin1String Context("DesktopFiles");

struct Catalogue {
    QString language;
    // Source text to its finished translation; an unfinished one maps to an
    // empty text.
    QHash<QString, QString> messages;
};

bool fail(const QString& message)
{
    std::fprintf(stderr, "stampkin-translate-desktop: %s\n", qPrintable(message));
    return false;
}

bool readCatalogue(const QString& path, Catalogue& catalogue)
{
    static const QRegularExpression namePattern(QStringLiteral("^stampkin_(.+)\\.ts$"));
    const QRegularExpressionMatch name = namePattern.match(QFileInfo(path).fileName());
    if (!name.hasMatch())
        return fail(path + QStringLiteral(": not named stampkin_<language>.ts"));
    catalogue.language = name.captured(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path + QStringLiteral(": ") + file.errorString());
    // Texts of other contexts may hold <byte> elements for control
    // characters; the ones here hold none.
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (xml.name() == QLatin1String("translation") && context == Context) {
            const bool finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            catalogue.messages.insert(source, finished ? text : QString());
        }
    }
    if (xml.hasError())
        return fail(path + QStringLiteral(": ") + xml.errorString());
    return true;
}

// The translations of one text, in the order of the catalogues, or false
// when a catalogue has no message for it.
bool translationsOf(const QString& text, const QList<Catalogue>& catalogues,
    QList<QPair<QString, QString>>& translations)
{
    translations.clear();
    for (const Catalogue& catalogue : catalogues) {
        const auto found = catalogue.messages.constFind(text);
        if (found == catalogue.messages.constEnd()) {
            return fail(QStringLiteral("no message for \"%1\" in stampkin_%2.ts: add it to "
                                       "data/desktoptexts.h and run the stampkin_lupdate target")
                            .arg(text, catalogue.language));
        }
        if (!found->isEmpty())
            translations.append({ catalogue.language, *found });
    }
    return true;
}

// A desktop entry: each translatable key of the main group is followed by
// its translations, "Key[language]=text".
bool translateDesktopEntry(
    const QString& input, const QList<Catalogue>& catalogues, QString& output)
{
    static const QRegularExpression keyPattern(
        QStringLiteral("^(Name|GenericName|Comment|Keywords)=(.*)$"));
    bool mainGroup = false;
    const QStringList lines = input.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        output += line;
        if (i + 1 < lines.size())
            output += QLatin1Char('\n');
        if (line.startsWith(QLatin1Char('[')))
            mainGroup = line == QLatin1String("[Desktop Entry]");
        const QRegularExpressionMatch key = keyPattern.match(line);
        if (!mainGroup || !key.hasMatch())
            continue;
        QList<QPair<QString, QString>> translations;
        if (!translationsOf(key.captured(2), catalogues, translations))
            return false;
        for (const auto& [language, text] : translations) {
            QString value = text;
            value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            output += key.captured(1) + QLatin1Char('[') + language + QLatin1String("]=") + value
                + QLatin1Char('\n');
        }
    }
    return true;
}

QString xmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

QString plainText(QString xml)
{
    xml.replace(QLatin1String("&lt;"), QLatin1String("<"));
    xml.replace(QLatin1String("&gt;"), QLatin1String(">"));
    xml.replace(QLatin1String("&quot;"), QLatin1String("\""));
    xml.replace(QLatin1String("&apos;"), QLatin1String("'"));
    xml.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return xml.simplified();
}

// AppStream metainfo: each translatable element (the name, the summary, the
// description's paragraphs and items, the screenshots' captions) is followed
// by one element per translation, <p xml:lang="de">...</p>, as AppStream
// tools write them. The texts hold no markup.
bool translateMetainfo(const QString& input, const QList<Catalogue>& catalogues, QString& output)
{
    static const QRegularExpression elementPattern(
        QStringLiteral("^([ \\t]*)<(name|summary|caption|p|li)>([^<]*)</\\2>"),
        QRegularExpression::MultilineOption);
    qsizetype done = 0;
    for (const QRegularExpressionMatch& element : elementPattern.globalMatch(input)) {
        QList<QPair<QString, QString>> translations;
        if (!translationsOf(plainText(element.captured(3)), catalogues, translations))
            return false;
        output += input.mid(done, element.capturedEnd() - done);
        done = element.capturedEnd();
        for (const auto& [language, text] : translations) {
            output += QLatin1Char('\n') + element.captured(1) + QLatin1Char('<')
                + element.captured(2) + QLatin1String(" xml:lang=\"") + language
                + QLatin1String("\">") + xmlText(text) + QLatin1String("</") + element.captured(2)
                + QLatin1Char('>');
        }
    }
    output += input.mid(done);
    return true;
}

bool run(const QStringList& arguments)
{
    if (arguments.size() < 5
        || (arguments[1] != QLatin1String("desktop") && arguments[1] != QLatin1String("metainfo")))
        return fail(QStringLiteral("usage: stampkin-translate-desktop desktop|metainfo INPUT "
                                   "OUTPUT TS-FILE..."));
    QList<Catalogue> catalogues;
    for (const QString& path : arguments.mid(4)) {
        Catalogue catalogue;
        if (!readCatalogue(path, catalogue))
            return false;
        catalogues.append(catalogue);
    }
    QFile in(arguments[2]);
    if (!in.open(QIODevice::ReadOnly))
        return fail(arguments[2] + QStringLiteral(": ") + in.errorString());
    const QString input = QString::fromUtf8(in.readAll());
    QString output;
    const bool translated = arguments[1] == QLatin1String("desktop")
        ? translateDesktopEntry(input, catalogues, output)
        : translateMetainfo(input, catalogues, output);
    if (!translated)
        return false;
    QFile out(arguments[3]);
    const QByteArray bytes = output.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()
        || !out.flush())
        return fail(arguments[3] + QStringLiteral(": ") + out.errorString());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    return run(QCoreApplication::arguments()) ? 0 : 1;
}
