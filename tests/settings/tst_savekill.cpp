// SPDX-License-Identifier: GPL-3.0-or-later
// Saves killed at a random moment, and saves of two programs at once. A child
// process saves the settings over and over, each round with values of its
// own, and is killed with SIGKILL. A save replaces the file whole with every
// key at once, so whatever moment the kill strikes, the file is the one a
// complete save left, with every foreign line and its permissions kept. A
// file of two hard links is rewritten in place instead (a rename would split
// it); a kill there leaves one complete save too, at most followed by the
// blanks that stand in for a shorter content's cut-off tail.
#include <csignal>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "settings/settings.h"

namespace {

// The window as the settings module sees it; every value it reports comes
// from the round number, so that each key tells which round wrote it.
class RoundWindow : public TSettingsWindow {
public:
    void SetRound(int round)
    {
        m_round = round;
        m_fileInfo.name = QStringLiteral("F%1").arg(round) + QString(round % 4 * 9, u'x');
        m_fileInfo.height = round + 10;
        m_fileInfo.color = quint32(round);
        m_fileInfo.bold = m_fileInfo.italic = round % 2 != 0;
        m_dateTime.name = QStringLiteral("D%1").arg(round);
        m_dateTime.height = round + 10;
        m_dateTime.bold = m_dateTime.italic = round % 2 != 0;
        SetDropDownCalendar(round % 2 != 0);
    }

    int WindowLeft() const override { return m_round; }
    void SetWindowLeft(int) override { }
    int WindowTop() const override { return m_round; }
    void SetWindowTop(int) override { }
    int WindowWidth() const override { return m_round; }
    void SetWindowWidth(int) override { }
    int WindowHeight() const override { return m_round; }
    void SetWindowHeight(int) override { }
    int DirWidth() const override { return m_round; }
    void SetDirWidth(int) override { }
    TFontSpec& FileInfoFont() override { return m_fileInfo; }
    void ApplyFileInfoFont() override { }
    TFontSpec& DateTimeFont() override { return m_dateTime; }
    void ApplyDateTimeFont() override { }
    // Points and pixels are then the same numbers.
    double PixelsPerInch() const override { return 72.0; }

private:
    int m_round = 0;
    TFontSpec m_fileInfo;
    TFontSpec m_dateTime;
};

// The file's lines: foreign ones as they are, the fifteen keys (in the order
// of a save) with -1 in place of the key's index.
struct Line {
    const char* text;
    int key;
};
const Line Layout[] = {
    { "; kept by hand", -1 },
    { "[Position]", -1 },
    { "Left=", 0 },
    { "Top=", 1 },
    { "Width=", 2 },
    { "Height=", 3 },
    { "Maximized=1", -1 },
    { "DirWidth=", 4 },
    { "[FileInfoFont]", -1 },
    { "Name=", 5 },
    { "Size=", 6 },
    { "Color=", 7 },
    { "Bold=", 8 },
    { "Italic=", 9 },
    { "[Other]", -1 },
    { "Name=foreign", -1 },
    { "[DateTimeFont]", -1 },
    { "Name=", 10 },
    { "Size=", 11 },
    { "Bold=", 12 },
    { "Italic=", 13 },
    { "[Options]", -1 },
    { "Calendar=", 14 },
};
constexpr int KeyCount = 15;

QByteArray valueOf(int key, int round)
{
    const QByteArray flag = round % 2 != 0 ? "1" : "0";
    switch (key) {
    case 5:
        return "F" + QByteArray::number(round) + QByteArray(round % 4 * 9, 'x');
    case 10:
        return "D" + QByteArray::number(round);
    case 6:
    case 11:
        return QByteArray::number(round + 10);
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
        return flag;
    default:
        return QByteArray::number(round);
    }
}

// The file after a complete save of round.
QByteArray fileAt(int round)
{
    QByteArray text;
    for (const Line& line : Layout) {
        text += line.text;
        if (line.key >= 0)
            text += valueOf(line.key, round);
        text += '\n';
    }
    return text;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The round whose complete save the file is (followed by nothing but
// blanks where `padding` allows them), or -1.
int roundOf(const QByteArray& text, bool padding = false)
{
    const qsizetype left = text.indexOf("\nLeft=");
    if (left < 0)
        return -1;
    const int round = text.mid(left + 6, text.indexOf('\n', left + 1) - left - 6).toInt();
    const QByteArray whole = fileAt(round);
    if (round < 0 || !text.startsWith(whole))
        return -1;
    const QByteArray rest = text.sliced(whole.size());
    if (!rest.isEmpty() && (!padding || rest.count(' ') != rest.size()))
        return -1;
    return round;
}

// A child's life: save rounds from `first` on, until `last` or until it is
// killed, telling the parent once it is about to begin.
[[noreturn]] void saveRounds(int ready, int first, int last)
{
    RoundWindow window;
    const char go = 'g';
    if (::write(ready, &go, 1) != 1)
        ::_exit(3);
    ::close(ready);
    for (int round = first; round <= last; ++round) {
        window.SetRound(round);
        if (!SaveSettings(window))
            ::_exit(2);
    }
    ::_exit(0);
}

// Starts a child saving rounds and waits until it begins.
pid_t startSaver(int first, int last)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        saveRounds(pipeEnds[1], first, last);
    }
    ::close(pipeEnds[1]);
    char go = 0;
    const ssize_t got = child > 0 ? ::read(pipeEnds[0], &go, 1) : 0;
    ::close(pipeEnds[0]);
    return got == 1 ? child : -1;
}

struct stat statOf(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class TestSaveKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedSaveLeavesAWholeFile_data()
    {
        QTest::addColumn<bool>("hardLinked");
        QTest::addColumn<int>("kills");
        QTest::newRow("replaced") << false << 40;
        // Kills strike rarely in the short write itself, so more of them.
        QTest::newRow("in place, two hard links") << true << 150;
    }
    void killedSaveLeavesAWholeFile()
    {
        QFETCH(bool, hardLinked);
        QFETCH(int, kills);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString iniPath = dir.path() + QStringLiteral("/stampkin.ini");
        const QString linkPath = dir.path() + QStringLiteral("/shared.ini");
        SetIniFileName(iniPath);
        // A fixed seed: the moments vary from kill to kill, not from run to run.
        QRandomGenerator random(20240611);
        int saved = 0;
        int padded = 0;
        for (int kill = 0; kill < kills; ++kill) {
            {
                QFile file(iniPath);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(fileAt(0));
            }
            QCOMPARE(::chmod(QFile::encodeName(iniPath).constData(), 0640), 0);
            if (hardLinked && kill == 0)
                QVERIFY(QFile::exists(linkPath)
                    || ::link(QFile::encodeName(iniPath).constData(),
                           QFile::encodeName(linkPath).constData())
                        == 0);
            const ino_t inode = statOf(iniPath).st_ino;

            const pid_t child = startSaver(1, std::numeric_limits<int>::max());
            QVERIFY(child > 0);
            ::usleep(useconds_t(random.bounded(0, 20000)));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // Killed by us, not ended by a failed save or a crash of its own.
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                qPrintable(QString::number(status)));

            const QByteArray text = readAll(iniPath);
            const int round = roundOf(text, hardLinked);
            QVERIFY2(round >= 0, text.constData());
            if (round > 0)
                ++saved;
            if (text.size() > fileAt(round).size())
                ++padded;
            const struct stat info = statOf(iniPath);
            QCOMPARE(info.st_mode & 07777, mode_t(0640));
            if (hardLinked) {
                QCOMPARE(info.st_ino, inode);
                QCOMPARE(info.st_nlink, nlink_t(2));
            }
        }
        // The child saves without pause; one that died early or never saved
        // would leave the first file every time.
        qInfo("%d of %d kills came after a save, %d struck before a cut", saved, kills, padded);
        QVERIFY(saved >= kills / 4);

        // A file left by a kill takes a normal save again; a new file that a
        // killed save had not yet renamed is no settings file.
        RoundWindow window;
        window.SetRound(1000);
        QVERIFY(SaveSettings(window));
        QCOMPARE(readAll(iniPath), fileAt(1000));
        if (hardLinked)
            QCOMPARE(readAll(linkPath), fileAt(1000));
        SetIniFileName(QString());
    }

    // Two programs saving at once: the last save of either stays whole. A
    // replaced file shows a reader nothing but whole saves meanwhile; one of
    // two hard links is rewritten in place under the file's lock, one
    // program after the other (a reader may meet a rewrite half-way there).
    void twoProgramsSavingAtOnce_data()
    {
        QTest::addColumn<bool>("hardLinked");
        QTest::newRow("replaced") << false;
        QTest::newRow("in place, two hard links") << true;
    }
    void twoProgramsSavingAtOnce()
    {
        QFETCH(bool, hardLinked);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString iniPath = dir.path() + QStringLiteral("/stampkin.ini");
        SetIniFileName(iniPath);
        {
            QFile file(iniPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileAt(0));
        }
        const QString linkPath = dir.path() + QStringLiteral("/shared.ini");
        if (hardLinked)
            QCOMPARE(::link(QFile::encodeName(iniPath).constData(),
                         QFile::encodeName(linkPath).constData()),
                0);
        const int rounds = 150;
        const pid_t first = startSaver(1, rounds);
        const pid_t second = startSaver(100001, 100000 + rounds);
        QVERIFY(first > 0 && second > 0);
        int reads = 0;
        int firstSeen = 0;
        int secondSeen = 0;
        int ended = 0;
        while (ended < 2) {
            const QByteArray text = readAll(iniPath);
            const int round = roundOf(text);
            QVERIFY2(round >= 0 || hardLinked, text.constData());
            ++reads;
            if (round > 100000)
                ++secondSeen;
            else if (round > 0)
                ++firstSeen;
            for (const pid_t child : { first, second }) {
                int status = 0;
                if (::waitpid(child, &status, WNOHANG) == child) {
                    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                        qPrintable(QString::number(status)));
                    ++ended;
                }
            }
        }
        qInfo("%d reads during the saves: %d saves of the first program seen, %d of the second",
            reads, firstSeen, secondSeen);
        const QByteArray text = readAll(iniPath);
        const int last = roundOf(text);
        QVERIFY2(last == rounds || last == 100000 + rounds, text.constData());
        QStringList files { QStringLiteral("stampkin.ini") };
        if (hardLinked) {
            QCOMPARE(statOf(iniPath).st_nlink, nlink_t(2));
            files.prepend(QStringLiteral("shared.ini"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
        SetIniFileName(QString());
    }
};

// A GUI application, as the program runs it: the save shows the wait cursor.
QTEST_MAIN(TestSaveKill)
#include "tst_savekill.moc"
