// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the build into a fresh prefix, as a packager would, and checks that
// the program lands there like a desktop program: the executable, its desktop
// entry, its icon in the hicolor theme and its AppStream metainfo, the last
// two accepted by the desktop's own validators.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include "expected.h"

namespace {

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}
QString appId()
{
    return fromUtf8(Expected::AppId);
}
QString dataDir()
{
    return fromUtf8(Expected::DataDir);
}

// The exit code starts at -1, so a program that fails to start, runs out of time or crashes cannot
// be taken for one that ended with 0.
struct RunResult {
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends, for at most two minutes once it has started. Leaving early
// destroys the QProcess, which kills a program still running.
RunResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Both streams land in one text, so a remark counts wherever the program prints it;
    // desktopEntry() relies on this when it wants no output at all.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        result.output = program + QStringLiteral(": ") + process.errorString();
        return result;
    }
    // After a crash exitCode() has no meaning, so -1 stands in for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return result;
}

// The validators come from Debian's desktop-file-utils and appstream, which
// tools/setup-debian.sh --test installs.
QString validator(const char* name)
{
    // An empty path means the tool was not found. The callers then fail rather than skip, so a
    // machine without the validators cannot pass.
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        qWarning("%s is missing: run tools/setup-debian.sh --test", name);
    return path;
}

// Width and height from a PNG's header chunk, which always comes first.
QSize pngSize(const QString& path)
{
    // Any failure gives a default QSize, which is -1 by -1 and so equals no icon size asked for.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 24 bytes reach just far enough: signature at 0 to 7, chunk length at 8, chunk type at 12,
    // width at 16 and height at 20.
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    // Reads four bytes, highest first: 00 00 01 00 gives 256. The casts to uchar matter where char
    // is signed, since the 0x80 of a 128 pixel icon would otherwise turn negative.
    auto word = [&head](int at) {
        return int((uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16)
            | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]));
    };
    return QSize(word(16), word(20));
}

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopKeys(const QString& path)
{
    // A file that cannot be opened gives an empty map, which the callers notice as missing values.
    // Translated keys keep their suffix, as in "Comment[de]", and of a repeated key the last value
    // wins.
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool mainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches the flag on or off, so keys of the same name in other
            // groups cannot overwrite those of the main one.
            mainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // The split is at the first equals sign, so later ones stay in the value. A line without
        // one, or with nothing before it, is passed over.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (mainGroup && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// A translatable text of the metainfo: its language ("" for the English
// source) and its text, blanks simplified.
struct MetainfoText {
    QString element;
    QString language;
    QString text;
};

// The summary and description hold source text only, while texts holds every language in document
// order, which germanMetainfo() relies on. releases and releaseDates get one entry each per
// release, so equal indexes belong together, and a missing attribute leaves an empty string. An
// empty error means the whole component was read.
struct Metainfo {
    QString id;
    QString summary;
    QString description;
    QList<MetainfoText> texts;
    QString launchable;
    QString homepage;
    QStringList screenshots;
    QStringList releases;
    QStringList releaseDates;
    QString error;
};

// Walks the children of the root element in one forward pass. Each branch has to consume its
// element up to the end tag; otherwise the next readNextStartElement() would step into its
// children or stop early at its end.
Metainfo readMetainfo(const QString& path)
{
    Metainfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info.error = file.errorString();
        return info;
    }
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("component")) {
        info.error = QStringLiteral("not an AppStream component");
        return info;
    }
    // Records a text in whatever language, but returns it only if it is the source text, so
    // callers can drop translations by testing for empty.
    auto takeText = [&xml, &info](const QString& element) {
        // The language has to be taken first: readElementText() moves the reader on to the end
        // tag, where these attributes are gone. It also raises an error at a nested element, so
        // markup inside a text ends up in info.error.
        const QString language = xml.attributes().value(QLatin1String("xml:lang")).toString();
        const QString text = xml.readElementText().simplified();
        info.texts.append({ element, language, text });
        return language.isEmpty() ? text : QString();
    };
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        const bool homepage
            = xml.attributes().value(QLatin1String("type")) == QLatin1String("homepage");
        if (name == QLatin1String("id")) {
            info.id = xml.readElementText();
        } else if (name == QLatin1String("name")) {
            takeText(name);
        } else if (name == QLatin1String("summary")) {
            // A translated summary comes back empty and so does not replace the English one.
            if (const QString text = takeText(name); !text.isEmpty())
                info.summary = text;
        } else if (name == QLatin1String("description")) {
            // Paragraphs and the items of lists.
            while (xml.readNextStartElement()) {
                const QString block = xml.name().toString();
                if (block == QLatin1String("ul") || block == QLatin1String("ol")) {
                    // List items go into texts for the translation check but not into description,
                    // whose length therefore counts paragraphs alone.
                    while (xml.readNextStartElement())
                        takeText(xml.name().toString());
                } else {
                    const QString text = takeText(block);
                    if (!text.isEmpty())
                        info.description += text + QLatin1Char(' ');
                }
            }
        } else if (name == QLatin1String("launchable")) {
            info.launchable = xml.readElementText();
        } else if (name == QLatin1String("url") && homepage) {
            info.homepage = xml.readElementText();
        } else if (name == QLatin1String("screenshots")) {
            while (xml.readNextStartElement()) {
                // The outer loop steps through the screenshots, this one through the images and
                // captions of one screenshot.
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("image"))
                        info.screenshots.append(xml.readElementText());
                    else if (xml.name() == QLatin1String("caption"))
                        takeText(xml.name().toString());
                    else
                        xml.skipCurrentElement();
                }
            }
        } else if (name == QLatin1String("releases")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("release")) {
                    info.releases.append(
                        xml.attributes().value(QLatin1String("version")).toString());
                    info.releaseDates.append(
                        xml.attributes().value(QLatin1String("date")).toString());
                }
                // Skips what is inside the release, once its attributes are read, so release notes
                // do not reach texts and are not checked for a translation.
                xml.skipCurrentElement();
            }
        } else {
            // Also takes in a url of another type and anything nested in an unlisted element, so a
            // name further down is not mistaken for the program's.
            xml.skipCurrentElement();
        }
    }
    // The loop ends the same way at the closing tag and at malformed XML; only this tells them
    // apart.
    if (xml.hasError())
        info.error = xml.errorString();
    return info;
}

} // namespace

// initTestCase() installs once, and the other tests only read that tree, so they do not depend on
// each other's order. If the installation fails, Qt Test runs none of them. The prefix is a member
// so that it outlives every test; its destructor removes the directory.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir prefix;

    // The path must be relative: QTemporaryDir gives an empty string for an absolute one.
    QString installed(const QString& relative) const { return prefix.filePath(relative); }
    QString desktopEntryPath() const
    {
        return installed(
            dataDir() + QStringLiteral("/applications/") + appId() + QStringLiteral(".desktop"));
    }
    QString metainfoPath() const
    {
        return installed(
            dataDir() + QStringLiteral("/metainfo/") + appId() + QStringLiteral(".metainfo.xml"));
    }
    // The German that the program itself speaks, as installed.
    bool loadGerman(QTranslator& german) const
    {
        // The translator is loaded but not installed in the application; the tests query it
        // directly.
        return german.load(
            installed(dataDir() + QStringLiteral("/stampkin/translations/stampkin_de.qm")));
    }
    static QString germanOf(const QTranslator& german, const QString& english)
    {
        // The context has to match the one these texts have in the .qm file. A text without a
        // translation gives an empty string, not the English, so the comparisons fail on it.
        return german.translate("DesktopFiles", english.toUtf8().constData());
    }

private slots:
    void initTestCase()
    {
        // Without a valid directory the path handed to --prefix would be empty.
        QVERIFY(prefix.isValid());
        const RunResult install = run(fromUtf8(Expected::CMakeProgram),
            { QStringLiteral("--install"), fromUtf8(Expected::BuildDir), QStringLiteral("--prefix"),
                prefix.path() });
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void installedFiles_data()
    {
        QTest::addColumn<QString>("path");
        // 0 marks a file that is not a PNG; otherwise it is the expected width and height.
        QTest::addColumn<int>("pngSize");
        const QString icons = dataDir() + QStringLiteral("/icons/hicolor/");
        QTest::newRow("executable")
            << fromUtf8(Expected::BinDir) + QStringLiteral("/stampkin") << 0;
        QTest::newRow("desktop entry")
            << dataDir() + QStringLiteral("/applications/") + appId() + QStringLiteral(".desktop")
            << 0;
        QTest::newRow("metainfo") << dataDir() + QStringLiteral("/metainfo/") + appId()
                + QStringLiteral(".metainfo.xml")
                                  << 0;
        QTest::newRow("German translation")
            << dataDir() + QStringLiteral("/stampkin/translations/stampkin_de.qm") << 0;
        QTest::newRow("manual page")
            << fromUtf8(Expected::ManDir) + QStringLiteral("/man1/stampkin.1.gz") << 0;
        QTest::newRow("copyright") << dataDir() + QStringLiteral("/doc/stampkin/copyright") << 0;
        QTest::newRow("scalable icon")
            << icons + QStringLiteral("scalable/apps/") + appId() + QStringLiteral(".svg") << 0;
        // Each size fills both places in the directory name: 48 gives "48x48/apps/" and expects an
        // image of 48 by 48 pixels.
        for (int size : { 16, 32, 48, 64, 128, 256 }) {
            QTest::addRow("%dx%d icon", size, size) << icons
                    + QStringLiteral("%1x%1/apps/").arg(size) + appId()
                    + QStringLiteral(".png") << size;
        }
    }
    void installedFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, pngSize);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(path));
        QVERIFY(file.size() > 0);
        // The fetched value hides the helper of the same name, hence the leading colons.
        if (pngSize > 0)
            QCOMPARE(::pngSize(file.filePath()), QSize(pngSize, pngSize));
        // The first two bytes show that the page is really gzip data and not just named so.
        if (path.endsWith(QLatin1String(".gz"))) {
            QFile gzip(file.filePath());
            QVERIFY(gzip.open(QIODevice::ReadOnly));
            QCOMPARE(gzip.read(2), QByteArray("\x1f\x8b"));
        }
        if (path.startsWith(fromUtf8(Expected::BinDir) + QLatin1Char('/')))
            QVERIFY(file.isExecutable());
    }

    void scalableIconIsSvg()
    {
        QFile file(installed(dataDir() + QStringLiteral("/icons/hicolor/scalable/apps/") + appId()
            + QStringLiteral(".svg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        QVERIFY(!xml.attributes().value(QLatin1String("viewBox")).isEmpty());
        // The reader reports an error only when it gets there, so the whole icon is read before
        // asking.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    void desktopEntry()
    {
        const QString tool = validator("desktop-file-validate");
        QVERIFY(!tool.isEmpty());
        const RunResult check = run(tool, { desktopEntryPath() });
        // Exit code 0 is not enough: any remark the validator prints fails the test as well.
        QVERIFY2(check.exitCode == 0 && check.output.isEmpty(), qPrintable(check.output));

        const QMap<QString, QString> keys = desktopKeys(desktopEntryPath());
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Stampkin"));
        // The file manager hands over the chosen paths, and offers the
        // program for folders only: it opens the folder of any file given,
        // but is no program to open every kind of file with.
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("stampkin %F"));
        QCOMPARE(keys.value(QStringLiteral("TryExec")), QStringLiteral("stampkin"));
        QCOMPARE(keys.value(QStringLiteral("MimeType")), QStringLiteral("inode/directory;"));
        // The window's X11 class is the application name, the executable's.
        QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), QStringLiteral("stampkin"));
        QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Utility;FileTools;Qt;"));
        // The icon it names is the one installed in the theme.
        QCOMPARE(keys.value(QStringLiteral("Icon")), appId());
    }

    void metainfo()
    {
        const QString tool = validator("appstreamcli");
        QVERIFY(!tool.isEmpty());
        const RunResult check = run(tool,
            { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
                QStringLiteral("--pedantic"), metainfoPath() });
        // Output with "P:" in it fails the test even if the exit code is 0.
        QVERIFY2(check.exitCode == 0 && !check.output.contains(QLatin1String("P:")),
            qPrintable(check.output));

        const Metainfo info = readMetainfo(metainfoPath());
        // Checked before the fields, since a read that broke off leaves them partly filled.
        QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
        QCOMPARE(info.id, appId());
        QCOMPARE(info.summary, fromUtf8(Expected::Description));
        QVERIFY(info.description.size() > 80);
        QCOMPARE(info.launchable, appId() + QStringLiteral(".desktop"));
        QVERIFY(QFileInfo::exists(desktopEntryPath()));
        QCOMPARE(info.homepage, fromUtf8(Expected::HomePage));
        QCOMPARE(info.screenshots, QStringList { fromUtf8(Expected::ScreenshotUrl) });
        // The list must hold exactly this one release, so adding an entry means changing this
        // line. With the next line it ties the metainfo, this literal and STAMPKIN_VERSION
        // together, and all three have to move at once.
        QCOMPARE(info.releases, QStringList { QStringLiteral("1.2.0.0") });
        QCOMPARE(info.releases.value(0), QStringLiteral(STAMPKIN_VERSION));
        QCOMPARE(info.releaseDates, QStringList { fromUtf8(Expected::ReleaseDate) });
        QCOMPARE(info.releaseDates.value(0), QStringLiteral("2026-12-22"));
    }

    // The desktop entry and the metainfo speak German from the program's
    // own translation: each text carries the German that the installed
    // translation gives it.
    void germanDesktopEntry()
    {
        QTranslator german;
        QVERIFY(loadGerman(german));
        const QMap<QString, QString> keys = desktopKeys(desktopEntryPath());
        for (const char* key : { "Name", "GenericName", "Comment", "Keywords" }) {
            const QString english = keys.value(QLatin1String(key));
            const QString translated = keys.value(QLatin1String(key) + QStringLiteral("[de]"));
            // Comes before the comparison because a missing key and a missing translation are both
            // empty and would compare equal.
            QVERIFY2(!translated.isEmpty(), key);
            QCOMPARE(translated, germanOf(german, english));
        }
        // The loop would accept a translation that repeats the English; the comment at least must
        // differ. The name is not held to this.
        QVERIFY(keys.value(QStringLiteral("Comment[de]")) != keys.value(QStringLiteral("Comment")));
    }

    void germanMetainfo()
    {
        QTranslator german;
        QVERIFY(loadGerman(german));
        const Metainfo info = readMetainfo(metainfoPath());
        QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
        // Each English text is followed by its German one, and no other
        // text is German.
        QSet<QString> elements;
        qsizetype english = 0;
        for (qsizetype i = 0; i < info.texts.size(); ++i) {
            const MetainfoText& text = info.texts[i];
            // Translations are skipped here, as each is checked through the English text before
            // it.
            if (!text.language.isEmpty())
                continue;
            ++english;
            elements.insert(text.element);
            const QString where = text.element + QStringLiteral(": ") + text.text;
            // Guards the access to the next entry when the last text is English and has no
            // translation after it.
            QVERIFY2(i + 1 < info.texts.size(), qPrintable(where));
            const MetainfoText& next = info.texts[i + 1];
            QVERIFY2(next.language == QLatin1String("de") && next.element == text.element,
                qPrintable(where));
            QCOMPARE(next.text, germanOf(german, text.text));
        }
        // Catches what the loop skips: with 10 English texts there must be 20 entries, so a second
        // translation or a stray one breaks the count.
        QCOMPARE(info.texts.size(), 2 * english);
        // Makes sure each kind of text was met at all; otherwise the loop would pass unnoticed
        // over a kind that is gone from the file.
        for (const char* element : { "name", "summary", "p", "li", "caption" })
            QVERIFY2(elements.contains(QLatin1String(element)), element);
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
