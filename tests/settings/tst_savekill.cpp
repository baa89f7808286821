// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at a random moment. A child process saves the settings over
// and over, each round with values of its own, and is killed with SIGKILL.
// Every key is written by replacing the file whole, so whatever moment the
// kill strikes, the file is the one some complete key write left: the first
// keys from the round under way and the rest from the round before, with
// every foreign line, its permissions kept, never empty and never torn.
#include <csignal>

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
        m_fileInfo.name = QStringLiteral("F%1").arg(round);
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
        return "F" + QByteArray::number(round);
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

// The file after the first `written` keys of `round` were saved over a
// complete save of the round before.
QByteArray fileAt(int round, int written)
{
    QByteArray text;
    for (const Line& line : Layout) {
        text += line.text;
        if (line.key >= 0)
            text += valueOf(line.key, line.key < written ? round : round - 1);
        text += '\n';
    }
    return text;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Which state the file is in: {round, keys written}, or {-1, -1}.
QPair<int, int> stateOf(const QByteArray& text)
{
    const qsizetype left = text.indexOf("\nLeft=");
    if (left < 0)
        return { -1, -1 };
    const int leftRound = text.mid(left + 6, text.indexOf('\n', left + 1) - left - 6).toInt();
    for (const int round : { leftRound, leftRound + 1 }) {
        for (int written = 0; written <= KeyCount; ++written) {
            if (round >= 1 && text == fileAt(round, written))
                return { round, written };
        }
    }
    return { -1, -1 };
}

// The child's life: save round after round until it is killed, telling the
// parent once it is about to begin.
[[noreturn]] void saveForever(int ready)
{
    RoundWindow window;
    const char go = 'g';
    if (::write(ready, &go, 1) != 1)
        ::_exit(3);
    ::close(ready);
    for (int round = 1;; ++round) {
        window.SetRound(round);
        if (!SaveSettings(window))
            ::_exit(2);
    }
}

} // namespace

class TestSaveKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedSaveLeavesAWholeFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString iniPath = dir.path() + QStringLiteral("/stampkin.ini");
        SetIniFileName(iniPath);
        // A fixed seed: the moments vary from kill to kill, not from run to run.
        QRandomGenerator random(20240611);
        int midSave = 0;
        const int kills = 40;
        for (int kill = 0; kill < kills; ++kill) {
            {
                QFile file(iniPath);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(fileAt(1, 0));
            }
            QCOMPARE(::chmod(QFile::encodeName(iniPath).constData(), 0640), 0);

            int pipeEnds[2];
            QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(pipeEnds[0]);
                saveForever(pipeEnds[1]);
            }
            ::close(pipeEnds[1]);
            char go = 0;
            const ssize_t got = ::read(pipeEnds[0], &go, 1);
            ::close(pipeEnds[0]);
            if (got == 1)
                ::usleep(useconds_t(random.bounded(0, 20000)));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // Killed by us, not ended by a failed save or a crash of its own.
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                qPrintable(QString::number(status)));

            const QByteArray text = readAll(iniPath);
            const QPair<int, int> state = stateOf(text);
            QVERIFY2(state.first >= 1, text.constData());
            if (state.second > 0 && state.second < KeyCount)
                ++midSave;
            struct stat info { };
            QCOMPARE(::stat(QFile::encodeName(iniPath).constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0640));
        }
        // The child saves without pause, so most kills strike inside a save;
        // a child that died early or never saved would leave none there.
        qInfo("%d of %d kills struck in the middle of a save", midSave, kills);
        QVERIFY(midSave >= kills / 4);

        // A file left by a kill takes a normal save again; a new file that a
        // killed save had not yet renamed is no settings file.
        RoundWindow window;
        window.SetRound(1000);
        QVERIFY(SaveSettings(window));
        QCOMPARE(readAll(iniPath), fileAt(1000, KeyCount));
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (left.size() > 1)
            qInfo("%lld unfinished new files of killed saves are left beside the settings file",
                qlonglong(left.size() - 1));
        SetIniFileName(QString());
    }
};

// A GUI application, as the program runs it: the save shows the wait cursor.
QTEST_MAIN(TestSaveKill)
#include "tst_savekill.moc"
