// SPDX-License-Identifier: GPL-3.0-or-later
// The command line over real files: which arguments start the window and
// with what, which print and exit, and which are refused with exit status 2.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/commandline.h"

using Outcome = TCommandLine::Outcome;
// Lets an Outcome be a column of the data table, whose values are stored as QVariant and fetched
// back by type.
Q_DECLARE_METATYPE(Outcome)

namespace {
// A name that is not valid UTF-8.
const QByteArray RawName = QByteArrayLiteral("caf\xe9.txt");
} // namespace

// Calls ParseCommandLine() directly, without starting the program. initTestCase() builds one small
// tree of files, folders, links and a FIFO; the tests only read it, so their rows do not depend on
// each other.
class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The temporary folder with links resolved, in the file system's own encoding, so that
    // expected paths compare byte for byte.
    QByteArray m_root;

    // An empty name gives the root itself, without a slash at its end.
    QByteArray at(const QByteArray& relative) const
    {
        return relative.isEmpty() ? m_root : m_root + '/' + relative;
    }
    // "@/x" in a table stands for the temporary folder's x.
    QList<QByteArray> resolved(const QList<QByteArray>& paths) const
    {
        // Only "@" alone or a leading "@/" is replaced: "@/one/a.txt" becomes the root followed by
        // "/one/a.txt", while "a.txt" stays relative and "--help" stays an option.
        QList<QByteArray> result;
        for (const QByteArray& path : paths)
            result.append(path.startsWith("@/") ? at(path.mid(2)) : path == "@" ? m_root : path);
        return result;
    }
    // By bytes: a name need not be valid text.
    static void touch(const QByteArray& path)
    {
        // The system call takes the bytes as they are; a QString in between could not carry a name
        // like RawName unchanged.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The rows that print the version expect this name and version in the text.
        QCoreApplication::setApplicationName(QStringLiteral("stampkin"));
        QCoreApplication::setApplicationVersion(QStringLiteral(STAMPKIN_VERSION));
        QVERIFY(m_dir.isValid());
        // Set before the first at(), which builds on it.
        m_root = QFile::encodeName(QDir(m_dir.path()).canonicalPath());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("one/sub")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("two")));
        for (const char* name : { "one/a.txt", "one/b.txt", "one/-dash", "two/c.txt" })
            touch(at(name));
        touch(at("one/" + RawName));
        // It exists but is neither a file nor a folder. A plain open for reading would wait for a
        // writer that never comes, so its row also shows that the parser does not hang on it.
        QCOMPARE(::mkfifo(at("one/fifo").constData(), 0600), 0);
        // A link's relative target counts from the folder that holds the link, hence the "../"
        // here and none for "two-link".
        QCOMPARE(::symlink("../two/c.txt", at("one/link-to-c").constData()), 0);
        QCOMPARE(::symlink("two", at("two-link").constData()), 0);
        QCOMPARE(::symlink("nowhere", at("one/dangling").constData()), 0);
    }

    void parse_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("workingFolder");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("exitStatus");
        // The paths to open, or a piece of the text to print.
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::addColumn<QString>("text");

        using L = QList<QByteArray>;
        // The start folder of nearly every row, turned into a real path in parse(). Names such as
        // "a.txt" are looked up in it.
        const QByteArray wd = "@/one";
        QTest::newRow("nothing") << L {} << wd << Outcome::Open << 0 << L {} << QString();
        QTest::newRow("--help") << L { "--help" } << wd << Outcome::Help << 0 << L {}
                                << QStringLiteral("Usage: stampkin [options] [PATH...]");
        QTest::newRow("-h") << L { "-h" } << wd << Outcome::Help << 0 << L {}
                            << QStringLiteral("--version");
        // Help wins although "missing" does not exist: options are settled before paths are
        // judged.
        QTest::newRow("help before a wrong path")
            << L { "missing", "--help" } << wd << Outcome::Help << 0 << L {}
            << QStringLiteral("Usage: stampkin");
        QTest::newRow("--version") << L { "--version" } << wd << Outcome::Version << 0 << L {}
                                   << QStringLiteral("stampkin " STAMPKIN_VERSION "\n");
        // "a.txt" exists, yet no path is expected back, because a run that prints opens nothing.
        QTest::newRow("-v") << L { "-v", "a.txt" } << wd << Outcome::Version << 0 << L {}
                            << QStringLiteral("stampkin " STAMPKIN_VERSION "\n");
        QTest::newRow("unknown long option")
            << L { "--bogus", "a.txt" } << wd << Outcome::UnknownOption << 2 << L {}
            << QStringLiteral("stampkin: Unknown option 'bogus'.\nTry 'stampkin --help'");
        // An unknown option outweighs the help asked for after it.
        QTest::newRow("unknown before help") << L { "-x", "--help" } << wd << Outcome::UnknownOption
                                             << 2 << L {} << QStringLiteral("'x'");
        // Qt's own options are known before its application object exists;
        // their values are no paths.
        QTest::newRow("a Qt option and its value")
            << L { "-style", "fusion", "a.txt" } << wd << Outcome::Open << 0 << L { "@/one/a.txt" }
            << QString();
        // "-reverse" takes no value, so "b.txt" after it must remain a path; "x" belongs to the
        // option before it, and "-style=fusion" carries its own.
        QTest::newRow("Qt options with two dashes, with =, without a value")
            << L { "--platformtheme", "x", "-style=fusion", "-reverse", "b.txt" } << wd
            << Outcome::Open << 0 << L { "@/one/b.txt" } << QString();
        QTest::newRow("a Qt option and an unknown one")
            << L { "-style", "fusion", "--bogus" } << wd << Outcome::UnknownOption << 2 << L {}
            << QStringLiteral("'bogus'");
        // Both names are missing in the start folder, and the message names the first.
        QTest::newRow("a name like a Qt option after --")
            << L { "--", "-style", "fusion" } << wd << Outcome::BadPath << 2 << L {}
            << QStringLiteral("'-style': No such file");
        QTest::newRow("a lone dash is a path") << L { "-" } << wd << Outcome::BadPath << 2 << L {}
                                               << QStringLiteral("cannot open '-': No such file");
        QTest::newRow("a folder, relative")
            << L { "sub" } << wd << Outcome::Open << 0 << L { "@/one/sub" } << QString();
        QTest::newRow("files and a folder, absolute")
            << L { "@/one/a.txt", "@/two" } << wd << Outcome::Open << 0
            << L { "@/one/a.txt", "@/two" } << QString();
        // Only the first "--" ends the options. "-dash" exists and passes, so the error is about
        // the second "--", taken as a name.
        QTest::newRow("a name after --") << L { "--", "-dash", "--" } << wd << Outcome::BadPath << 2
                                         << L {} << QStringLiteral("'--': No such file");
        QTest::newRow("a name with a leading dash after --")
            << L { "--", "-dash" } << wd << Outcome::Open << 0 << L { "@/one/-dash" } << QString();
        // The byte 0xE9 must come back as it was; decoding it as UTF-8 and encoding it again would
        // replace it.
        QTest::newRow("a name that is not UTF-8")
            << L { RawName } << wd << Outcome::Open << 0 << L { "@/one/" + RawName } << QString();
        // One bad path refuses the whole call: neither "a.txt" nor "b.txt" is given back.
        QTest::newRow("a missing path, among good ones")
            << L { "a.txt", "missing", "b.txt" } << wd << Outcome::BadPath << 2 << L {}
            << QStringLiteral("stampkin: cannot open 'missing': No such file or directory\n");
        QTest::newRow("a missing file in a missing folder is named as given")
            << L { "@/none/x" } << wd << Outcome::BadPath << 2 << L {}
            << QStringLiteral("/none/x': No such file");
        // The link itself exists, but following it fails, so it is reported like a missing file.
        QTest::newRow("a link to nowhere") << L { "dangling" } << wd << Outcome::BadPath << 2
                                           << L {} << QStringLiteral("'dangling': No such file");
        // The slash at the end asks for a folder, so the system answers "Not a directory" although
        // a.txt exists.
        QTest::newRow("a file taken as a folder")
            << L { "a.txt/" } << wd << Outcome::BadPath << 2 << L {}
            << QStringLiteral("'a.txt/': Not a directory");
        QTest::newRow("a FIFO") << L { "fifo" } << wd << Outcome::BadPath << 2 << L {}
                                << QStringLiteral("'fifo': neither a folder nor a file");
        // An empty start folder stands for one that is gone: a relative name has nothing to be
        // looked up in, even though one/a.txt is there. The next row shows that an absolute path
        // does not need it.
        QTest::newRow("relative while the start folder is gone")
            << L { "a.txt" } << QByteArray() << Outcome::BadPath << 2 << L {}
            << QStringLiteral("'a.txt'");
        QTest::newRow("absolute while the start folder is gone")
            << L { "@/one/a.txt" } << QByteArray() << Outcome::Open << 0 << L { "@/one/a.txt" }
            << QString();
    }
    void parse()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, workingFolder);
        QFETCH(Outcome, outcome);
        QFETCH(int, exitStatus);
        QFETCH(QList<QByteArray>, paths);
        QFETCH(QString, text);
        QList<QByteArray> argv = resolved(arguments);
        // As in main(), the first argument is the program itself and no path.
        argv.prepend("/usr/bin/stampkin");
        // The single folder goes through the same "@" replacement as a list of one; an empty one
        // passes through unchanged.
        const TCommandLine line = ParseCommandLine(argv, resolved({ workingFolder }).value(0));
        QCOMPARE(line.outcome, outcome);
        QCOMPARE(line.ExitStatus(), exitStatus);
        // Refusals go to standard error and everything with status 0 does not, so the stream
        // follows from the status.
        QCOMPARE(line.ToStandardError(), exitStatus != 0);
        QCOMPARE(line.paths, resolved(paths));
        // A folder to open is set exactly when paths were given; with none it stays empty.
        if (outcome == Outcome::Open)
            QCOMPARE(line.opening.folder.isEmpty(), paths.isEmpty());
        // An empty expectation means that nothing may be printed. Otherwise a piece is enough, so
        // the rows need not repeat the whole help.
        if (text.isEmpty())
            QVERIFY2(line.text.isEmpty(), qPrintable(line.text));
        else
            QVERIFY2(line.text.contains(
                         text.replace(QLatin1String("@"), QString::fromLocal8Bit(m_root))),
                qPrintable(line.text));
    }

    // Qt's options go to its application object as given, the program's
    // own arguments never.
    void qtOptionsAreKeptForQt()
    {
        // "-style" takes "fusion" and "-qwindowtitle" takes the first "--" as its value, so only
        // the second "--" ends the options and makes "-dash" a path.
        const TCommandLine line
            = ParseCommandLine({ "/usr/bin/stampkin", "-style", "fusion", "a.txt", "--reverse",
                                   "-qwindowtitle", "--", "--", "-dash" },
                at("one"));
        QCOMPARE(line.outcome, Outcome::Open);
        // Each option keeps its spelling, two dashes included, and its value follows it. The
        // program's name, the paths and the "--" that ended the options are left out.
        QCOMPARE(line.qtArguments,
            (QList<QByteArray> { "-style", "fusion", "--reverse", "-qwindowtitle", "--" }));
        QCOMPARE(line.paths, (QList<QByteArray> { at("one/a.txt"), at("one/-dash") }));
    }
};

// A core application is enough, as the parser is called as a plain function and no window opens.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
