// SPDX-License-Identifier: GPL-3.0-or-later
// The real program killed during a long Change, started again and told to
// undo: every file must hold its exact former time again (nanoseconds
// compared with stat), the ones the Change reached and the ones it did not.
// Driven with real keys on the desktop that tools/desktop.sh starts.
#include <csignal>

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
// The wait below goes on to the kill at 1000 files marked done, so some 99'000 are still ahead of
// the Change when the signal is sent. Six digits in nameOf() hold every index.
constexpr int FileCount = 100'000;

// Worked out from the index alone, so the check after the Undo needs no stored list. Seconds rise
// by 7, so no two files share a time. The remainder plus 1 lies within 1 and 999'999'998: it is
// valid and never zero, and a time cut to whole seconds is noticed. File 1 gets 1'000'000'007 s
// and 7920 ns.
struct timespec formerTimeOf(int i)
{
    struct timespec time = {};
    time.tv_sec = 1'000'000'000 + i * 7;
    time.tv_nsec = 1 + (i * 7919L) % 999'999'998;
    return time;
}

// Zeros pad the number, so 42 gives "f000042" and the order of the names is the order of the
// numbers.
QByteArray nameOf(int i)
{
    return QByteArray("f") + QByteArray::number(i).rightJustified(6, '0');
}

// DISPLAY alone is also set in a person's own session, where the keys would land in whatever
// window has the focus.
bool desktopAvailable()
{
    return qEnvironmentVariableIsSet("STAMPKIN_DESKTOP") && qEnvironmentVariableIsSet("DISPLAY");
}

// Waits for the tool to end. A timeout, a crash and a nonzero exit status all give false, and then
// *out is left as it was.
bool xdotool(const QStringList& arguments, QByteArray* out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        qWarning() << "xdotool" << arguments << tool.readAllStandardError();
        return false;
    }
    // Trimmed, or the closing newline would give focusWindowOf() an empty last line in place of a
    // window number.
    if (out)
        *out = tool.readAllStandardOutput().trimmed();
    return true;
}

// The program's window, found by its process and given the focus.
bool focusWindowOf(qint64 pid)
{
    QByteArray windows;
    if (!xdotool({ QStringLiteral("search"), QStringLiteral("--sync"),
                     QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid) },
            &windows))
        return false;
    // The search prints one window number a line; when there are several, the last is taken.
    const QByteArray window = windows.split('\n').last();
    QTest::qWait(500); // the first show and the window manager settle
    // --sync returns once the window is active, so that the keys sent next go to it.
    return xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"),
        QString::fromLatin1(window) });
}

// A space parts one key press from the next: "alt+s Down alt+c" is three, sent 80 ms apart.
bool keys(const QString& keys)
{
    return xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"),
                       QStringLiteral("80") }
        + keys.split(QLatin1Char(' ')));
}

// How many of the last journal's files were done; -1 while there is none.
int doneInJournal(const QByteArray& folder)
{
    // Read while the program may still be writing it. A load that is not ok counts as no journal,
    // so a caller that polls simply tries again.
    const TJournalLoad load = LoadJournal(folder);
    if (!load.ok())
        return -1;
    int done = 0;
    for (const TJournalEntry& entry : load.journal.entries)
        done += entry.state == TJournalState::Done ? 1 : 0;
    return done;
}
} // namespace

class TestUndoKill : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

    QString work() const { return m_dir.filePath(QStringLiteral("work")); }

    void start(QProcess& process)
    {
        // Only the settings folder is redirected. XDG_STATE_HOME is inherited, so both runs and
        // this test look for the journal under the same folder.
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
        // A skip here skips the tests of the whole class, before any file is made.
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
            // UTIME_OMIT leaves the access time alone. Nothing is written to the file afterwards,
            // so this modification time stands until the Change.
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
        // A journal left by an earlier run would be counted as progress of this Change.
        QDir(QFile::decodeName(journal)).removeRecursively();

        // Specified (the pickers show the focused file's date), then Change
        // and OK: every file's time changes, its nanoseconds at least.
        QProcess changing;
        start(changing);
        QVERIFY(keys(QStringLiteral("alt+s Down alt+c")));
        // Time for the question to open; a Return sent too early would not answer it.
        QTest::qWait(500);
        QVERIFY(keys(QStringLiteral("Return")));
        QElapsedTimer waited;
        waited.start();
        int done = -1;
        // Polled every 5 ms to catch the Change at work; after 60 s the loop gives up and the
        // check below the kill reports it.
        while (done < 1000 && waited.elapsed() < 60000) {
            QTest::qWait(5);
            done = doneInJournal(journal);
        }
        ::kill(pid_t(changing.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the program gets no chance to tidy its journal. Once it has
        // ended, nothing moves any more and the counts below are final.
        QVERIFY(changing.waitForFinished());
        QVERIFY2(done >= 1000, "the Change did not start");
        // Counted again, as the Change went on between the last poll and the signal.
        const int doneAtKill = doneInJournal(journal);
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
        // A file may be changed and not yet marked, but never marked and not yet changed: with
        // 1200 marked, 1203 changed passes and 1199 fails. At least one file must be untouched.
        QVERIFY(changed >= doneAtKill && changed < FileCount);

        QProcess undoing;
        // A new process knows of the Change only by what the killed one left on disk.
        start(undoing);
        QVERIFY(keys(QStringLiteral("ctrl+z")));
        QTest::qWait(500);
        QVERIFY(keys(QStringLiteral("Return")));
        waited.restart();
        // The journal's disappearance is the sign that the Undo is complete.
        while (JournalExists(journal) && waited.elapsed() < 120000)
            QTest::qWait(50);
        ::kill(pid_t(undoing.processId()), SIGKILL);
        QVERIFY(undoing.waitForFinished());
        QVERIFY2(!JournalExists(journal), "the Undo did not finish");

        // All files are compared, also those the Change never reached, which the Undo must not
        // have altered. The first wrong one ends the test.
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

// The test has no window of its own; it acts on the program only through processes and files.
QTEST_GUILESS_MAIN(TestUndoKill)
#include "test_undokill.moc"
