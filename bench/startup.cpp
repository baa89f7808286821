// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from starting the process to its first window exposed and
// painted, the program's own main() against a bare Qt main window. Both
// report the moment on the monotonic clock (quitaftershow.cpp) and quit.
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
    // The program lists the folder it starts in: a few files, like a
    // typical start.
    QDir::setCurrent(folders.start);
    const QString program = folders.programs + QStringLiteral("/stampkin-firstshow");
    const QString bare = folders.programs + QStringLiteral("/stampkin-barewindow");
    return ReportAgainstFloor(QStringLiteral("start-up"),
        RunInterleaved(
            9, [&] { return startUpMs(program); }, [&] { return startUpMs(bare); }),
        1.5);
}
