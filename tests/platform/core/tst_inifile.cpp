// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "platform/core/exceptions.h"
#include "platform/core/inifile.h"
#include "platform/core/localpath.h"
#include "testfiles.h"

namespace {

// The message of the error a write raises, or empty when it raises none.
QString writeError(
    const TIniFile& ini, const QString& section, const QString& key, const QString& value)
{
    try {
        ini.WriteIniString(section, key, value);
    } catch (const Exception& error) {
        return error.Message();
    }
    return {};
}

// One system call of a trace: its name, its arguments as strace shows
// them, and its result.
struct TracedCall {
    QString name;
    QString arguments;
    long result = -1;
};

// The system calls of one batch save made by the helper under strace.
QList<TracedCall> traceSave(const QString& iniPath, const QString& value, bool* saved)
{
    QList<TracedCall> calls;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return calls;
    QTemporaryDir logFolder;
    const QString log = logFolder.filePath(QStringLiteral("trace"));
    QProcess process;
    // A sanitized build's leak check does not work under ptrace.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(strace,
        { QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
            QStringLiteral("trace=openat,fsync,fdatasync,rename,renameat2,ftruncate,pwrite64"),
            QStringLiteral(INIFILE_SAVE_HELPER), iniPath, value });
    *saved = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    static const QRegularExpression callLine(
        QStringLiteral("^(?:\\d+ +)?(\\w+)\\((.*)\\) += (-?\\d+)"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = callLine.match(QString::fromUtf8(line));
        if (match.hasMatch())
            calls.append({ match.captured(1), match.captured(2), match.captured(3).toLong() });
    }
    return calls;
}

// The first call at or after `from` named `name` whose arguments start
// with `start` (the closing parenthesis counting, so that "3)" is the first
// argument 3 and nothing after it); -1 when there is none.
qsizetype findCall(
    const QList<TracedCall>& calls, qsizetype from, const QString& name, const QString& start)
{
    for (qsizetype i = from; i < calls.size(); ++i) {
        if (calls[i].name == name && (calls[i].arguments + u')').startsWith(start))
            return i;
    }
    return -1;
}

// Runs a write as another user in a forked child: its own uid, its primary
// group first in `groups`, the others as its supplementary groups. True when
// the write raised nothing.
bool writeAsUser(uid_t user, const QList<gid_t>& groups, const std::function<void()>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(size_t(groups.size()), groups.constData()) != 0
            || ::setgid(groups.front()) != 0 || ::setuid(user) != 0)
            ::_exit(3);
        try {
            write();
        } catch (const Exception&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

struct stat statOf(const QString& path)
{
    struct stat status { };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private:
    ScratchFolder m_files;

private Q_SLOTS:
    void init() { QVERIFY(m_files.Renew()); }

    // Each text is stored in quotes so that it reaches the integer reader
    // exactly, leading and trailing blanks included.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        const int dflt = -99;
        QTest::newRow("0x20") << "0x20" << 32;
        QTest::newRow("0X20") << "0X20" << 32;
        QTest::newRow("$20") << "$20" << 32;
        QTest::newRow("hex lower case") << "$ff" << 255;
        QTest::newRow("0x0") << "0x0" << 0;
        QTest::newRow("$FFFFFFFF is -1") << "$FFFFFFFF" << -1;
        QTest::newRow("0x80000008") << "0x80000008" << -2147483640;
        QTest::newRow("hex leading zeros") << "$000000000001" << 1;
        QTest::newRow("hex beyond 32 bits") << "$100000000" << dflt;
        QTest::newRow("max") << "2147483647" << 2147483647;
        QTest::newRow("min") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("max + 1") << "2147483648" << dflt;
        QTest::newRow("min - 1") << "-2147483649" << dflt;
        QTest::newRow("far out of range") << "99999999999999999999" << dflt;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("leading zeros") << "0012" << 12;
        QTest::newRow("leading spaces") << "   12" << 12;
        QTest::newRow("spaces before $") << "  $20" << 32;
        QTest::newRow("spaces before 0x") << "  0x20" << dflt;
        QTest::newRow("leading tab") << "\t12" << dflt;
        QTest::newRow("abc") << "abc" << dflt;
        QTest::newRow("12abc") << "12abc" << dflt;
        QTest::newRow("trailing space") << "12 " << dflt;
        QTest::newRow("blank among digits") << "1 2" << dflt;
        QTest::newRow("0x alone") << "0x" << dflt;
        QTest::newRow("$ alone") << "$" << dflt;
        QTest::newRow("sign alone") << "-" << dflt;
        QTest::newRow("minus blank 5") << "- 5" << dflt;
        QTest::newRow("sign before $") << "-$5" << dflt;
        QTest::newRow("sign after 0x") << "0x-5" << dflt;
        QTest::newRow("hex digit in decimal") << "1F" << dflt;
        QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << dflt;
        QTest::newRow("empty") << "" << dflt;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        writeBytes(m_files.ini, "[Position]\nLeft=\"" + text.toUtf8() + "\"\n");
        QCOMPARE(TIniFile(m_files.ini)
                     .ReadIniInteger(QStringLiteral("Position"), QStringLiteral("Left"), -99),
            expected);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QString dflt = QStringLiteral("<default>");
        QTest::newRow("plain") << QByteArray("[Font]\nName=Arial\n") << "Arial";
        QTest::newRow("no section") << QByteArray("[Other]\nName=Arial\n") << dflt;
        QTest::newRow("no key") << QByteArray("[Font]\nSize=10\n") << dflt;
        QTest::newRow("empty value") << QByteArray("[Font]\nName=\n") << "";
        QTest::newRow("blanks around")
            << QByteArray("  [ Font ]  \n \t Name \t=  Arial Narrow \t\n") << "Arial Narrow";
        QTest::newRow("letter case") << QByteArray("[FONT]\nname=Arial\n") << "Arial";
        QTest::newRow("byte-order mark before the file")
            << QByteArray("\xEF\xBB\xBF[Font]\nName=Arial\n") << "Arial";
        QTest::newRow("value starting with U+FEFF") << QByteArray("[Font]\nName=\xEF\xBB\xBF"
                                                                  "Arial\n")
                                                    << QStringLiteral("\uFEFFArial");
        QTest::newRow("quoted") << QByteArray("[Font]\nName=\"  Arial \"\n") << "  Arial ";
        QTest::newRow("CRLF") << QByteArray("[Font]\r\nName=Arial\r\n") << "Arial";
        QTest::newRow("no final line break") << QByteArray("[Font]\nName=Arial") << "Arial";
        QTest::newRow("equals in value") << QByteArray("[Font]\nName=a=b\n") << "a=b";
        QTest::newRow("first of two keys") << QByteArray("[Font]\nName=One\nName=Two\n") << "One";
        QTest::newRow("only the first section")
            << QByteArray("[Font]\nSize=1\n[Font]\nName=Two\n") << dflt;
        QTest::newRow("comment lines") << QByteArray("[Font]\n;Name=One\n#Name=Two\n") << dflt;
        QTest::newRow("before any section") << QByteArray("Name=One\n[Font]\n") << dflt;
        QTest::newRow("key of the next section")
            << QByteArray("[Font]\n[Other]\nName=One\n") << dflt;
        QTest::newRow("UTF-8") << QByteArray("[Font]\nName=Caf\xc3\xa9\n")
                               << QStringLiteral("Caf\u00e9");
        QTest::newRow("invalid UTF-8") << QByteArray("[Font]\nName=a\xff"
                                                     "b\n")
                                       << QStringLiteral("a\uFFFDb");
        QTest::newRow("NUL in value")
            << QByteArray("[Font]\nName=a\0b\n", 16) << QString::fromUtf8("a\0b", 3);
        QTest::newRow("long value cut")
            << QByteArray("[Font]\nName=" + QByteArray(2000, 'x') + "\n") << QString(1023, u'x');
        // A character of two UTF-16 units at the cut is left out whole.
        QTest::newRow("cut before a surrogate pair")
            << QByteArray("[Font]\nName=" + QByteArray(1022, 'x') + "\xf0\x9f\x98\x80\n")
            << QString(1022, u'x');
    }
    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeBytes(m_files.ini, content);
        QCOMPARE(TIniFile(m_files.ini)
                     .ReadIniString(QStringLiteral("Font"), QStringLiteral("Name"),
                         QStringLiteral("<default>")),
            expected);
    }

    // A missing file, a folder, or a FIFO (whose opening would block) at the
    // path reads as missing; reading never creates anything.
    void readWhatIsNoFile()
    {
        const TIniFile missing(m_files.ini);
        QCOMPARE(missing.ReadIniString(
                     QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("d")),
            QStringLiteral("d"));
        QVERIFY(!QFile::exists(m_files.ini));

        const QString folder = m_files.dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(
            TIniFile(folder).ReadIniInteger(QStringLiteral("Position"), QStringLiteral("Left"), 5),
            5);

        const QString fifo = m_files.dir.filePath(QStringLiteral("fifo.ini"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(
            TIniFile(fifo).ReadIniInteger(QStringLiteral("Position"), QStringLiteral("Left"), 6),
            6);
    }

    // Section Font, key Name.
    void write_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << false << QByteArray() << "Arial"
                                  << QByteArray("[Font]\nName=Arial\n");
        QTest::newRow("empty file")
            << true << QByteArray("") << "Arial" << QByteArray("[Font]\nName=Arial\n");
        QTest::newRow("value replaced, case and blanks kept")
            << true << QByteArray("[font]\n  NAME = Old  \nSize=10\n") << "Arial"
            << QByteArray("[font]\n  NAME = Arial\nSize=10\n");
        QTest::newRow("key after the section's last key")
            << true << QByteArray("[Font]\nSize=10\n\n; colours\n[Other]\nName=x\n") << "Arial"
            << QByteArray("[Font]\nSize=10\nName=Arial\n\n; colours\n[Other]\nName=x\n");
        QTest::newRow("key after a bare header")
            << true << QByteArray("[Font]\n[Other]\n") << "Arial"
            << QByteArray("[Font]\nName=Arial\n[Other]\n");
        QTest::newRow("key after a last line without break")
            << true << QByteArray("[Font]\nSize=10") << "Arial"
            << QByteArray("[Font]\nSize=10\nName=Arial\n");
        QTest::newRow("section after a last line without break")
            << true << QByteArray("[Other]\nx=1") << "Arial"
            << QByteArray("[Other]\nx=1\n[Font]\nName=Arial\n");
        // A lone CR at the end must not become part of the line's value.
        QTest::newRow("key after a last line ending in a lone CR")
            << true << QByteArray("[Font]\r\nSize=10\r") << "Arial"
            << QByteArray("[Font]\r\nSize=10\r\nName=Arial\r\n");
        QTest::newRow("section after a last line ending in a lone CR")
            << true << QByteArray("[Other]\r\nx=1\r") << "Arial"
            << QByteArray("[Other]\r\nx=1\r\n[Font]\r\nName=Arial\r\n");
        QTest::newRow("CRLF kept on replace") << true << QByteArray("[Font]\r\nName=Old\r\n")
                                              << "Arial" << QByteArray("[Font]\r\nName=Arial\r\n");
        QTest::newRow("CRLF for new lines")
            << true << QByteArray("[Other]\r\nx=1\r\n") << "Arial"
            << QByteArray("[Other]\r\nx=1\r\n[Font]\r\nName=Arial\r\n");
        // Comments and blank lines after a section's last key go with what follows.
        QTest::newRow("comment is no key") << true << QByteArray("[Font]\n;Name=Old\n") << "Arial"
                                           << QByteArray("[Font]\nName=Arial\n;Name=Old\n");
        QTest::newRow("first of two sections")
            << true << QByteArray("[Font]\nSize=1\n[Other]\n[FONT]\nName=Old\n") << "Arial"
            << QByteArray("[Font]\nSize=1\nName=Arial\n[Other]\n[FONT]\nName=Old\n");
        QTest::newRow("outer blanks quoted")
            << false << QByteArray() << "  Arial " << QByteArray("[Font]\nName=\"  Arial \"\n");
        QTest::newRow("quoted text quoted again")
            << false << QByteArray() << "\"Arial\"" << QByteArray("[Font]\nName=\"\"Arial\"\"\n");
        QTest::newRow("empty value")
            << true << QByteArray("[Font]\nName=Old\n") << "" << QByteArray("[Font]\nName=\n");
        // What an in-place rewrite killed before its cut leaves.
        QTest::newRow("last line of blanks dropped")
            << true << QByteArray("[Font]\nName=Old\n   ") << "Arial"
            << QByteArray("[Font]\nName=Arial\n");
        QTest::newRow("blanks ending a line kept")
            << true << QByteArray("[Other]\nx=1   ") << "Arial"
            << QByteArray("[Other]\nx=1   \n[Font]\nName=Arial\n");
    }
    void write()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (exists)
            writeBytes(m_files.ini, before);
        const TIniFile ini(m_files.ini);
        ini.WriteIniString(QStringLiteral("Font"), QStringLiteral("Name"), value);
        QCOMPARE(readBytes(m_files.ini), after);
        QCOMPARE(ini.ReadIniString(
                     QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("<none>")),
            value);
        // The other keys read as before.
        for (const char* key : { "Size", "x" }) {
            const QString name = QString::fromLatin1(key);
            const QString section = name == u'x' ? QStringLiteral("Other") : QStringLiteral("Font");
            QTemporaryDir beforeFolder;
            const QString beforeFile = beforeFolder.filePath(QStringLiteral("before.ini"));
            writeBytes(beforeFile, before);
            QCOMPARE(ini.ReadIniString(section, name, QStringLiteral("<none>")),
                TIniFile(beforeFile).ReadIniString(section, name, QStringLiteral("<none>")));
        }
    }

    // A batch leaves byte for byte what the same writes one key at a time
    // leave, whatever the file held: the fifteen keys of a save, in its
    // order, over files of every shape the writer meets.
    void batchEqualsKeyByKey_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("no file") << false << QByteArray();
        QTest::newRow("empty file") << true << QByteArray();
        QTest::newRow("a whole save")
            << true
            << QByteArray("[Position]\nLeft=1\nTop=2\nWidth=3\nHeight=4\nDirWidth=5\n"
                          "[FileInfoFont]\nName=A\nSize=6\nColor=7\nBold=0\nItalic=0\n"
                          "[DateTimeFont]\nName=B\nSize=8\nBold=1\nItalic=1\n"
                          "[Options]\nCalendar=0\n");
        QTest::newRow("foreign lines, other case, sections apart")
            << true
            << QByteArray("; kept\n[Recent]\nFile1=/tmp/a\xff.txt\n\n[position]\nLEFT = 5\n"
                          "Mine=1\n\n# fonts\n[Options]\ncalendar=0\nOther=x");
        QTest::newRow("CRLF, last line a lone CR")
            << true << QByteArray("[Position]\r\nTop=9\r\n[Options]\r\nx=1\r");
        QTest::newRow("a section twice")
            << true << QByteArray("[DateTimeFont]\nSize=1\n[Other]\n[DATETIMEFONT]\nName=Old\n");
        QTest::newRow("junk") << true << randomBytes(3000, 77) + "\n";
    }
    void batchEqualsKeyByKey()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        const QList<IniKeyWrite> writes = {
            { "Position", "Left", "-120" },
            { "Position", "Top", "80" },
            { "Position", "Width", "641" },
            { "Position", "Height", "482" },
            { "Position", "DirWidth", "260" },
            { "FileInfoFont", "Name", " DejaVu Sans " },
            { "FileInfoFont", "Size", "10" },
            { "FileInfoFont", "Color", "-2147483640" },
            { "FileInfoFont", "Bold", "1" },
            { "FileInfoFont", "Italic", "0" },
            { "DateTimeFont", "Name", "Caf\u00e9 Mono" },
            { "DateTimeFont", "Size", "12" },
            { "DateTimeFont", "Bold", "0" },
            { "DateTimeFont", "Italic", "1" },
            { "Options", "Calendar", "1" },
        };
        const QString oneByOne = m_files.dir.filePath(QStringLiteral("one-by-one.ini"));
        if (exists) {
            writeBytes(m_files.ini, before);
            writeBytes(oneByOne, before);
        }
        const TIniFile keyByKey(oneByOne);
        TIniFileBatch batch(m_files.ini);
        for (const IniKeyWrite& write : writes) {
            keyByKey.WriteIniString(write.section, write.key, write.value);
            batch.WriteIniString(write.section, write.key, write.value);
        }
        QVERIFY(!exists || readBytes(m_files.ini) == before); // nothing before the commit
        batch.Commit();
        QCOMPARE(readBytes(m_files.ini), readBytes(oneByOne));
    }

    void writeKinds()
    {
        const TIniFile ini(m_files.ini);
        ini.WriteIniInteger(QStringLiteral("S"), QStringLiteral("Negative"), -2147483640);
        ini.WriteIniBool(QStringLiteral("S"), QStringLiteral("On"), true);
        ini.WriteIniBool(QStringLiteral("S"), QStringLiteral("Off"), false);
        ini.WriteIniString(
            QStringLiteral("S"), QStringLiteral("Lines"), QStringLiteral("a\r\nb\nc"));
        QCOMPARE(readBytes(m_files.ini),
            QByteArray("[S]\nNegative=-2147483640\nOn=1\nOff=0\nLines=a  b c\n"));
    }

    // Whatever the file holds, reading gives the defaults without error, and
    // a write keeps every byte of it and adds its key readably.
    void junk_data()
    {
        QTest::addColumn<QByteArray>("junk");
        QTest::newRow("a megabyte of random bytes") << randomBytes(1 << 20, 20240601);
        QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe[\xc3(]\n\x80=\xbf\n[Pos\xe2\x82]\n");
        QTest::newRow("one very long line") << QByteArray(1 << 20, '[');
        QTest::newRow("very long lines of keys") << QByteArray(64, '\n') + QByteArray(300000, '=');
    }
    void junk()
    {
        QFETCH(QByteArray, junk);
        writeBytes(m_files.ini, junk);
        const TIniFile ini(m_files.ini);
        QCOMPARE(ini.ReadIniInteger(QStringLiteral("Position"), QStringLiteral("Left"), 42), 42);
        QCOMPARE(ini.ReadIniString(
                     QStringLiteral("FileInfoFont"), QStringLiteral("Name"), QStringLiteral("d")),
            QStringLiteral("d"));
        ini.WriteIniInteger(QStringLiteral("Position"), QStringLiteral("Left"), 7);
        const QByteArray after = readBytes(m_files.ini);
        QVERIFY(after.startsWith(junk));
        QCOMPARE(ini.ReadIniInteger(QStringLiteral("Position"), QStringLiteral("Left"), 42), 7);
    }

    // A write that cannot be made raises with the full path and leaves the
    // file as it was. Root may write anywhere, so the paths are ones that no
    // one can write: under a regular file, a folder, a file marked read-only.
    void writeFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("under a regular file") << "plain/stampkin.ini";
        QTest::newRow("a folder") << "folder.ini";
        QTest::newRow("marked read-only") << "readonly.ini";
    }
    void writeFails()
    {
        QFETCH(QString, name);
        writeBytes(m_files.dir.filePath(QStringLiteral("plain")), "not a folder");
        QVERIFY(QDir().mkpath(m_files.dir.filePath(QStringLiteral("folder.ini"))));
        const QString readOnly = m_files.dir.filePath(QStringLiteral("readonly.ini"));
        const QByteArray original("[Font]\nName=Old\n");
        writeBytes(readOnly, original);
        QVERIFY(QFile::setPermissions(
            readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        const QString path = m_files.dir.filePath(name);
        QCOMPARE(writeError(TIniFile(path), QStringLiteral("Font"), QStringLiteral("Name"),
                     QStringLiteral("New")),
            QStringLiteral("Unable to write to ") + path);
        QCOMPARE(readBytes(readOnly), original);
        QCOMPARE(m_files.dir.entryList(QDir::Files | QDir::Hidden).size(), 2); // no stray new file
    }

    // The file is replaced, yet keeps its permissions; a settings file that
    // is a link (as dotfile managers make them) stays a link to the updated file.
    void replacementKeepsModeAndLink()
    {
        writeBytes(m_files.ini, "[Font]\nName=Old\n");
        QVERIFY(QFile::setPermissions(
            m_files.ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const TIniFile ini(m_files.ini);
        ini.WriteIniString(QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("New"));
        QCOMPARE(modeOf(m_files.ini), mode_t(0640));
        QCOMPARE(readBytes(m_files.ini), QByteArray("[Font]\nName=New\n"));

        const QString link = m_files.dir.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(m_files.ini, link));
        TIniFile(link).WriteIniString(
            QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("Linked"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(m_files.ini), QByteArray("[Font]\nName=Linked\n"));
    }

    // Root rewriting a user's file gives it back to the user: the new file
    // takes the old one's owner, group and mode, set-id and sticky bits
    // included (a change of owner would clear the set-id bits of an
    // executable file, so the mode is given after it).
    void rewriteKeepsOwnerGroupAndMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("plain") << 0604;
        QTest::newRow("set-id and sticky, executable") << 07755;
    }
    void rewriteKeepsOwnerGroupAndMode()
    {
        QFETCH(int, mode);
        if (!isRoot())
            QSKIP("giving a file to another user needs root");
        writeBytes(m_files.ini, "[Font]\nName=Old\n");
        const QByteArray path = QFile::encodeName(m_files.ini);
        QCOMPARE(::chown(path.constData(), 4321, 4322), 0);
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        const ino_t inode = statOf(m_files.ini).st_ino;
        TIniFile(m_files.ini)
            .WriteIniString(QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("New"));
        const struct stat status = statOf(m_files.ini);
        QVERIFY(status.st_ino != inode); // replaced, not written in place
        QCOMPARE(status.st_uid, uid_t(4321));
        QCOMPARE(status.st_gid, gid_t(4322));
        QCOMPARE(status.st_mode & 07777, mode_t(mode));
        QCOMPARE(readBytes(m_files.ini), QByteArray("[Font]\nName=New\n"));
    }

    // Saved by an ordinary user (a forked child with its own uid and
    // groups): the file keeps its owner, group and mode. Where the new file
    // can be given them it replaces the old one; where it cannot (another
    // user's file in a shared folder, or a group the user is not in) the
    // file is written in place.
    void savedByAUserKeepsOwnerAndGroup_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("saver");
        QTest::addColumn<QList<gid_t>>("saverGroups");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("own file of a shared group, set-group-id")
            << 4322u << 4400u << 02775 << 4322u << QList<gid_t> { 4322, 4400 } << true;
        QTest::newRow("another's file of a shared group")
            << 4321u << 4400u << 0664 << 4322u << QList<gid_t> { 4322, 4400 } << false;
        QTest::newRow("own file of a group not the user's")
            << 4321u << 4399u << 0664 << 4321u << QList<gid_t> { 4321 } << false;
    }
    void savedByAUserKeepsOwnerAndGroup()
    {
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(int, mode);
        QFETCH(uint, saver);
        QFETCH(QList<gid_t>, saverGroups);
        QFETCH(bool, replaced);
        if (!isRoot())
            QSKIP("acting as other users needs root");
        // A folder shared by the group, inside one that everyone may enter.
        QCOMPARE(::chmod(QFile::encodeName(m_files.dir.path()).constData(), 0755), 0);
        const QString folder = m_files.dir.filePath(QStringLiteral("shared"));
        QVERIFY(m_files.dir.mkpath(folder));
        const QByteArray folderPath = QFile::encodeName(folder);
        QCOMPARE(::chown(folderPath.constData(), owner, group), 0);
        QCOMPARE(::chmod(folderPath.constData(), 0775), 0);
        const QString ini = folder + QStringLiteral("/stampkin.ini");
        writeBytes(ini, "[Font]\nName=Old name\n");
        const QByteArray path = QFile::encodeName(ini);
        QCOMPARE(::chown(path.constData(), owner, group), 0);
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        const ino_t inode = statOf(ini).st_ino;

        QVERIFY(writeAsUser(saver, saverGroups, [&] {
            TIniFileBatch batch(ini);
            batch.WriteIniString(
                QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("New"));
            batch.Commit();
        }));
        const struct stat status = statOf(ini);
        QCOMPARE(readBytes(ini), QByteArray("[Font]\nName=New\n"));
        QCOMPARE(status.st_uid, uid_t(owner));
        QCOMPARE(status.st_gid, gid_t(group));
        QCOMPARE(status.st_mode & 07777, mode_t(mode));
        QCOMPARE(status.st_ino != inode, replaced);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("stampkin.ini") });
    }

    // The order of a save's system calls. Replaced: the new file is made
    // exclusively, synced before its rename, and the folder synced after it;
    // one sync of each, one rename. In place (a hard-linked file, a shorter
    // content): the new bytes are on disk before the cut, and the file is
    // synced after it. Unchanged: no open for writing, no sync, no rename.
    void saveSystemCalls()
    {
        writeBytes(m_files.ini, "[S]\nA=old value\nB=old value\n");
        bool saved = false;
        QList<TracedCall> calls = traceSave(m_files.ini, QStringLiteral("new"), &saved);
        QVERIFY2(!calls.isEmpty(), "strace gave no trace");
        QVERIFY(saved);
        QCOMPARE(readBytes(m_files.ini), QByteArray("[S]\nA=new\nB=new\n"));
        const QString temporaryStart
            = QLatin1Char('"') + m_files.dir.path() + QStringLiteral("/.stampkin.ini.");
        const qsizetype create = findCall(
            calls, 0, QStringLiteral("openat"), QStringLiteral("AT_FDCWD, ") + temporaryStart);
        QVERIFY(create >= 0);
        const QString flags = calls[create].arguments.section(QStringLiteral(", "), 2, 2);
        QVERIFY2(
            flags.contains(QLatin1String("O_CREAT")) && flags.contains(QLatin1String("O_EXCL")),
            qPrintable(calls[create].arguments));
        const QString fd = QString::number(calls[create].result);
        const qsizetype sync = findCall(calls, create, QStringLiteral("fsync"), fd + u')');
        const qsizetype rename = findCall(calls, create, QStringLiteral("rename"), temporaryStart);
        QVERIFY(sync >= 0 && rename > sync);
        QVERIFY(
            calls[rename].arguments.endsWith(QLatin1Char('"') + m_files.ini + QLatin1Char('"')));
        const qsizetype folderOpen = findCall(calls, rename, QStringLiteral("openat"),
            QStringLiteral("AT_FDCWD, \"") + m_files.dir.path() + u'"');
        QVERIFY(folderOpen > rename);
        QVERIFY(findCall(calls, folderOpen, QStringLiteral("fsync"),
                    QString::number(calls[folderOpen].result) + u')')
            > folderOpen);
        int syncs = 0;
        int renames = 0;
        for (const TracedCall& call : calls) {
            syncs += call.name.contains(QLatin1String("sync"));
            renames += call.name.startsWith(QLatin1String("rename"));
        }
        QCOMPARE(syncs, 2);
        QCOMPARE(renames, 1);

        // Unchanged.
        calls = traceSave(m_files.ini, QStringLiteral("new"), &saved);
        QVERIFY(saved && !calls.isEmpty());
        for (const TracedCall& call : calls) {
            QVERIFY2(!call.name.contains(QLatin1String("sync"))
                    && !call.name.startsWith(QLatin1String("rename"))
                    && !(call.name == QLatin1String("openat")
                        && call.arguments.contains(m_files.dir.path())
                        && (call.arguments.contains(QLatin1String("O_WRONLY"))
                            || call.arguments.contains(QLatin1String("O_RDWR"))
                            || call.arguments.contains(QLatin1String("O_CREAT")))),
                qPrintable(call.name + u'(' + call.arguments + u')'));
        }

        // In place, shorter.
        const QString link = m_files.dir.filePath(QStringLiteral("link.ini"));
        QCOMPARE(
            ::link(QFile::encodeName(m_files.ini).constData(), QFile::encodeName(link).constData()),
            0);
        calls = traceSave(m_files.ini, QStringLiteral("n"), &saved);
        QVERIFY(saved && !calls.isEmpty());
        QCOMPARE(readBytes(link), QByteArray("[S]\nA=n\nB=n\n"));
        // The file is read first, then opened for writing.
        const QString fileStart
            = QStringLiteral("AT_FDCWD, \"") + m_files.ini + QStringLiteral("\", O_RDWR");
        const qsizetype open = findCall(calls, 0, QStringLiteral("openat"), fileStart);
        QVERIFY(open >= 0);
        const QString fileFd = QString::number(calls[open].result);
        const qsizetype write = findCall(calls, open, QStringLiteral("pwrite64"), fileFd + u',');
        const qsizetype dataSync
            = findCall(calls, write, QStringLiteral("fdatasync"), fileFd + u')');
        const qsizetype cut = findCall(calls, dataSync, QStringLiteral("ftruncate"), fileFd + u',');
        const qsizetype lastSync = findCall(calls, cut, QStringLiteral("fsync"), fileFd + u')');
        QVERIFY2(write > open && dataSync > write && cut > dataSync && lastSync > cut,
            qPrintable(
                QStringLiteral("%1 %2 %3 %4").arg(write).arg(dataSync).arg(cut).arg(lastSync)));
        QCOMPARE(findCall(calls, 0, QStringLiteral("rename"), QString()), -1);
    }

    // On a disk with no inode left the file is rewritten in place; a value
    // made shorter leaves nothing of the old content's tail.
    void inPlaceShorterOnAFullDisk()
    {
        const QString mountPoint = m_files.dir.filePath(QStringLiteral("disk"));
        QVERIFY(m_files.dir.mkpath(mountPoint));
        SmallFileSystem disk;
        if (const QString reason = disk.Mount(mountPoint, 32, 16); !reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("full-disk save not tested: ") + reason));
        const QString ini = mountPoint + QStringLiteral("/stampkin.ini");
        writeBytes(ini, "[Font]\nName=" + QByteArray(300, 'o') + "\n; after\n[Other]\nx=1\n");
        QVERIFY(disk.FillInodes());
        TIniFileBatch batch(ini);
        batch.WriteIniString(
            QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("short"));
        batch.Commit();
        QCOMPARE(readBytes(ini), QByteArray("[Font]\nName=short\n; after\n[Other]\nx=1\n"));
    }

    // A save killed half-way leaves its new file behind; the next write
    // removes such files of processes that are gone (and of this one, which
    // has no save under way), never one of a save still running, nor
    // anything else.
    void writeRemovesLeftovers()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        const QString gone = QStringLiteral(".stampkin.ini.%1-abc.new").arg(child);
        const QString ours = QStringLiteral(".stampkin.ini.%1-def.new").arg(::getpid());
        const QString running = QStringLiteral(".stampkin.ini.1-ghi.new");
        const QStringList kept { QStringLiteral(".stampkin.ini.bak"),
            QStringLiteral(".other.ini.%1-abc.new").arg(child), running,
            QStringLiteral("stampkin.ini") };
        for (const QString& name : kept + QStringList { gone, ours })
            writeBytes(m_files.dir.filePath(name), "x");
        TIniFile(m_files.ini)
            .WriteIniString(QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("New"));
        QStringList left = m_files.dir.entryList(QDir::Files | QDir::Hidden);
        QStringList expected = kept;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A folder whose name is not UTF-8 is written and read by its own bytes.
    void folderNameNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(m_files.dir.path()) + "/caf\xe9-\xff";
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const QString path = DecodeLocalPath(folder + "/stampkin.ini");
        QCOMPARE(EncodeLocalPath(path), folder + "/stampkin.ini");
        const TIniFile ini(path);
        ini.WriteIniString(QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("New"));
        QCOMPARE(ini.ReadIniString(QStringLiteral("Font"), QStringLiteral("Name"), QString()),
            QStringLiteral("New"));
        struct stat status { };
        QCOMPARE(::stat((folder + "/stampkin.ini").constData(), &status), 0);
        QCOMPARE(DisplayLocalPath(path),
            QString::fromLocal8Bit(QFile::encodeName(m_files.dir.path()))
                + QStringLiteral("/caf\\xe9-\\xff/stampkin.ini"));
    }

    void writeMakesTheFolder()
    {
        const QString nested = m_files.dir.filePath(QStringLiteral("config/stampkin/stampkin.ini"));
        TIniFile(nested).WriteIniBool(QStringLiteral("Options"), QStringLiteral("Calendar"), true);
        QCOMPARE(readBytes(nested), QByteArray("[Options]\nCalendar=1\n"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
