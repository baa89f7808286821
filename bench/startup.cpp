// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from starting the process to its first window exposed and
// painted, the program's own main() against Qt main windows with a label, a
// list of the same names, nothing, and plain controls in the program's. Each
// reports the moment on the monotonic clock (quitaftershow.cpp) and quit.
#include <cerrno>
#include <string>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "benchmarks.h"
#include "harness.h"

extern char** environ;

namespace {
// Far beyond any start-up: a program that never shows its window is
// stopped rather than waited for.
constexpr int ShowTimeoutMs = 30'000;
constexpr double HugeStartUpTargetMs = 1000;

double startUpMs(const QString& program)
{
    const QByteArray path = QFile::encodeName(program);
    int output[2];
    Require(::pipe(output) == 0, QStringLiteral("no pipe"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    char* argv[] = { const_cast<char*>(path.constData()), nullptr };

    const qint64 start = MonotonicNs();
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    Require(spawned == 0, QStringLiteral("cannot start ") + program);

    std::string text;
    char buffer[64];
    bool timedOut = false;
    for (;;) {
        pollfd ready { output[0], POLLIN, 0 };
        const int polled = ::poll(&ready, 1, ShowTimeoutMs);
        if (polled == 0) {
            timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        if (polled < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    Require(!timedOut, program + QStringLiteral(" showed no window"));
    Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, program + QStringLiteral(" failed"));
    const qint64 shown = std::stoll(text.empty() ? std::string("0") : text);
    Require(shown > start, program + QStringLiteral(" reported no first show"));
    return double(shown - start) / 1e6;
}
} // namespace

bool BenchStartUp(const TBenchFolders& folders)
{
    // The program lists the folder it starts in: a thousand files, and the
    // biggest folder.
    const QString program = folders.programs + QStringLiteral("/stampkin-firstshow");
    const QString label = folders.programs + QStringLiteral("/stampkin-labelwindow");
    const QString list = folders.programs + QStringLiteral("/stampkin-listwindow");
    const QString bare = folders.programs + QStringLiteral("/stampkin-barewindow");
    const QString controls = folders.programs + QStringLiteral("/stampkin-controlswindow");
    QDir::setCurrent(folders.start);
    const auto run = [](const QString& path) { return [path] { return startUpMs(path); }; };
    const QString name = QStringLiteral("start-up %1 files").arg(StartCount);
    bool met = ReportAgainstFloor(name + QStringLiteral(" vs a window with a label"),
        RunInterleaved(9, run(program), run(label)), 1.3);
    met = ReportAgainstFloor(name + QStringLiteral(" vs a window listing the same names"),
              RunInterleaved(9, run(program), run(list)), 1.1)
        && met;
    ReportAgainstFloor(
        name + QStringLiteral(" vs a bare window"), RunInterleaved(9, run(program), run(bare)), 0);
    // What the program's own work adds to its controls.
    ReportAgainstFloor(name + QStringLiteral(" vs plain Qt controls in its place"),
        RunInterleaved(9, run(program), run(controls)), 0);

    // A million files: the window shown within a second, the label window
    // beside it as the floor of the same run.
    QDir::setCurrent(folders.huge);
    const TMedians huge = RunInterleaved(3, run(program), run(label));
    const bool hugeMet = huge.subject <= HugeStartUpTargetMs;
    ReportLine(QStringLiteral("start-up %1 files %2: stampkin %3 (target <= %4), floor %5 "
                              "(a window with a label), ratio %6")
                   .arg(folders.hugeCount)
                   .arg(folders.hugeWhere, FormatMs(huge.subject), FormatMs(HugeStartUpTargetMs),
                       FormatMs(huge.floor), QString::number(huge.Ratio(), 'f', 2)),
        hugeMet);
    return met && hugeMet;
}
