// SPDX-License-Identifier: GPL-3.0-or-later
// The real program killed during a long Change, started again and told to
// undo: every file must hold its exact former time again (nanoseconds
// compared with stat), the ones the Change reached and the ones it did not.
// Driven with real keys on the desktop that tools/desktop.sh starts.
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/journal.h"

namespace {
constexpr int FileCount = 100'000;

struct timespec formerTimeOf(int i)
{
    struct timespec time = {};
    time.tv_sec = 1'000'000'000 + i * 7;
    time.tv_nsec = 1 + (i * 7919L) % 999'999'998;
    return time;
}

QByteArray nameOf(int i)
{
    return QByteArray("f") + QByteArray::number(i).rightJustified(6, '0');
}

bool desktopAvailable()
{
    return qEnvironmentVariableIsSet("STAMPKIN_DESKTOP") && qEnvironmentVariableIsSet("DISPLAY");
}

bool xdotool(const QStringList& arguments, QByteArray* out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        qWarning() << "xdotool" << arguments << tool.readAllStandardError();
        return false;
    }
    if (out)
        *out = tool.readAllStandardOutput().trimmed();
    return true;
}

// A window of the process (with this title, when given), waited for and
// given the focus.
bool focusWindowOf(qint64 pid, const QString& title = QString())
{
    QStringList search { QStringLiteral("search"), QStringLiteral("--sync"),
        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid) };
    if (!title.isEmpty())
        search << QStringLiteral("--name") << QLatin1Char('^') + title + QLatin1Char('$');
    QByteArray windows;
    if (!xdotool(search, &windows))
        return false;
    const QByteArray window = windows.split('\n').last();
    QTest::qWait(500); // the show and the window manager settle
    return xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"),
        QString::fromLatin1(window) });
}

// Presses Enter in the process's "Confirm" box, and again every ten seconds
// until the command shows that it began: under the sanitizers a box can show
// before it takes keys. A further Enter while the command runs would reach
// its progress dialog, so none follows once it began.
bool confirmUntil(qint64 pid, const std::function<bool()>& began, int timeoutMs)
{
    if (!focusWindowOf(pid, QStringLiteral("Confirm")))
        return false;
    QElapsedTimer waited;
    waited.start();
    qint64 pressed = -1;
    while (waited.elapsed() < timeoutMs) {
        if (began())
            return true;
        if (pressed < 0 || waited.elapsed() - pressed > 10000) {
            xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
            pressed = waited.elapsed();
        }
        QTest::qWait(5);
    }
    return began();
}

bool keys(const QString& keys)
{
    return xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"),
                       QStringLiteral("80") }
        + keys.split(QLatin1Char(' ')));
}

// How many of the last journal's files are in the state; -1 while there is
// no journal.
int countInJournal(const QByteArray& folder, TJournalState state)
{
    const TJournalLoad load = LoadJournal(folder);
    if (!load.ok())
        return -1;
    int count = 0;
    for (const TJournalEntry& entry : load.journal.entries)
        count += entry.state == state ? 1 : 0;
    return count;
}
} // namespace

class TestUndoKill : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

    QString work() const { return m_dir.filePath(QStringLiteral("work")); }

    void start(QProcess& process)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work());
        process.start(m_program, { work() });
        QVERIFY(process.waitForStarted());
        QVERIFY(focusWindowOf(process.processId()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("STAMPKIN_DESKTOP") == "wayland")
            QSKIP("Wayland: this test finds and focuses the program's windows through the X "
                  "server (xdotool); tst_desktopsession changes and undoes there");
        if (!desktopAvailable())
            QSKIP("needs the desktop of tools/desktop.sh (Xvfb, openbox, xdotool)");
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work")));
        m_program = m_dir.filePath(QStringLiteral("bin/stampkin"));
        QVERIFY(QFile::copy(QStringLiteral(STAMPKIN_EXECUTABLE), m_program));
        const QByteArray folder = QFile::encodeName(work());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(dir >= 0);
        for (int i = 0; i < FileCount; ++i) {
            const int fd = ::openat(dir, nameOf(i).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            const struct timespec times[2] = { { 0, UTIME_OMIT }, formerTimeOf(i) };
            QCOMPARE(::futimens(fd, times), 0);
            ::close(fd);
        }
        ::close(dir);
    }

    void killedChangeIsUndoneAfterRestart()
    {
        const QByteArray journal = JournalFolder();
        QVERIFY(journal.startsWith(qgetenv("XDG_STATE_HOME")));
        QDir(QFile::decodeName(journal)).removeRecursively();

        // Specified (the pickers show the focused file's date), then Change
        // and OK: every file's time changes, its nanoseconds at least.
        QProcess changing;
        start(changing);
        QVERIFY(keys(QStringLiteral("alt+s Down alt+c")));
        const bool changeBegan = confirmUntil(changing.processId(),
            [&] { return countInJournal(journal, TJournalState::Done) >= 1000; }, 120000);
        ::kill(pid_t(changing.processId()), SIGKILL);
        QVERIFY(changing.waitForFinished());
        QVERIFY2(changeBegan, "the Change did not start");
        const int doneAtKill = countInJournal(journal, TJournalState::Done);
        QVERIFY2(doneAtKill < FileCount, "the Change ended before the kill");

        // Some files hold the new time and the rest their own.
        const QByteArray folder = QFile::encodeName(work());
        int changed = 0;
        for (int i = 0; i < FileCount; ++i) {
            struct stat info { };
            QCOMPARE(::stat((folder + '/' + nameOf(i)).constData(), &info), 0);
            const struct timespec former = formerTimeOf(i);
            changed += info.st_mtim.tv_sec != former.tv_sec || info.st_mtim.tv_nsec != former.tv_nsec;
        }
        qInfo("killed with %d of %d files marked done, %d changed", doneAtKill, FileCount, changed);
        QVERIFY(changed >= doneAtKill && changed < FileCount);

        QProcess undoing;
        start(undoing);
        QVERIFY(keys(QStringLiteral("ctrl+z")));
        QVERIFY2(confirmUntil(undoing.processId(),
                     [&] { return countInJournal(journal, TJournalState::PutBack) != 0; }, 120000),
            "the Undo did not start");
        QElapsedTimer waited;
        waited.start();
        while (JournalExists(journal) && waited.elapsed() < 120000)
            QTest::qWait(50);
        if (JournalExists(journal)) {
            // Which boxes are up tells why.
            QByteArray windows;
            xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(undoing.processId()) },
                &windows);
            for (const QByteArray& window : windows.split('\n')) {
                QByteArray name;
                xdotool({ QStringLiteral("getwindowname"), QString::fromLatin1(window) }, &name);
                qInfo("a window of the undoing program: %s", name.constData());
            }
        }
        ::kill(pid_t(undoing.processId()), SIGKILL);
        QVERIFY(undoing.waitForFinished());
        QVERIFY2(!JournalExists(journal), "the Undo did not finish");

        for (int i = 0; i < FileCount; ++i) {
            struct stat info { };
            QCOMPARE(::stat((folder + '/' + nameOf(i)).constData(), &info), 0);
            const struct timespec former = formerTimeOf(i);
            if (info.st_mtim.tv_sec != former.tv_sec || info.st_mtim.tv_nsec != former.tv_nsec)
                QFAIL(qPrintable(QStringLiteral("%1 holds %2.%3 instead of %4.%5")
                                     .arg(QString::fromLatin1(nameOf(i)))
                                     .arg(info.st_mtim.tv_sec)
                                     .arg(info.st_mtim.tv_nsec)
                                     .arg(former.tv_sec)
                                     .arg(former.tv_nsec)));
        }
    }
};

QTEST_GUILESS_MAIN(TestUndoKill)
#include "tst_undokill.moc"
