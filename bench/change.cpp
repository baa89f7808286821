// SPDX-License-Identifier: GPL-3.0-or-later
// Change: the Change command over every listed file, its question answered
// OK, against GNU touch setting the same modification time on the same
// files, started as a process of its own with the names as its arguments
// (more processes only where one argument list would be too long).
#include <cerrno>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QList>

#include "benchfiles.h"
#include "benchmarks.h"
#include "filetime/localtime.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

extern char** environ;

namespace {
// Two instants far from any daylight-saving change, taken in turns by the
// runs of both sides, so that every run really changes every file.
constexpr qint64 FirstTarget = 1'300'000'000; // 2011-03-13
constexpr qint64 Targets[2] = { FirstTarget + 86'400 * 30, FirstTarget + 86'400 * 90 };

// Argument lists no longer than half of what exec takes, the rest being
// left for the environment, as xargs does.
std::vector<std::vector<std::string>> touchCommands(const QList<QByteArray>& names, qint64 target)
{
    std::string date = "@";
    date += std::to_string(target);
    const std::vector<std::string> head { "touch", "-m", "-c", "-d", date, "--" };
    const size_t limit = size_t(::sysconf(_SC_ARG_MAX)) / 2;
    std::vector<std::vector<std::string>> commands;
    size_t used = limit;
    for (const QByteArray& name : names) {
        const size_t cost = size_t(name.size()) + 1 + sizeof(char*);
        if (used + cost > limit) {
            commands.push_back(head);
            used = 0;
            for (const std::string& word : head)
                used += word.size() + 1 + sizeof(char*);
        }
        commands.back().emplace_back(name.constData(), size_t(name.size()));
        used += cost;
    }
    return commands;
}

void runCommand(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    Require(::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0,
        QStringLiteral("cannot start touch"));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, QStringLiteral("touch failed"));
}

bool hasTime(const QByteArray& path, qint64 target)
{
    struct stat info { };
    return ::stat(path.constData(), &info) == 0 && info.st_mtim.tv_sec == target
        && info.st_mtim.tv_nsec == 0;
}
} // namespace

bool BenchChange(const TBenchFolders& folders)
{
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.small, folders.settings);
    TFileListBox& list = *window->FileListBox;
    Require(list.Count() == SmallCount, QStringLiteral("the window missed files"));
    QList<QByteArray> names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.Item(i));
    // touch runs in the folder with the bare names, as the list made it the
    // current folder.
    const QByteArray firstFile = names.first();
    const QByteArray lastFile = names.last();

    int run = 0;
    const auto subject = [&] {
        const qint64 target = Targets[run++ % 2];
        const TDateTime value = *LocalDateTimeOf(target, 0);
        window->GrpSetTo->SetItemIndex(smSpecified);
        window->DatePicker->SetDateTime(value);
        window->TimePicker->SetDateTime(value);
        ModalTestHooks::Clear();
        ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
        const double ms = TimeMs([&] { window->MnuFileChangeClick(); });
        // One question and no error: every file was changed.
        Require(
            ModalTestHooks::ShownMessages().size() == 1 && ModalTestHooks::UnansweredCount() == 0,
            QStringLiteral("the Change command reported an error"));
        Require(hasTime(firstFile, target) && hasTime(lastFile, target),
            QStringLiteral("the Change command set another time"));
        return ms;
    };
    const auto floor = [&] {
        const qint64 target = Targets[run++ % 2];
        const std::vector<std::vector<std::string>> commands = touchCommands(names, target);
        const double ms = TimeMs([&] {
            for (const std::vector<std::string>& command : commands)
                runCommand(command);
        });
        Require(hasTime(firstFile, target) && hasTime(lastFile, target),
            QStringLiteral("touch set another time"));
        return ms;
    };
    return ReportAgainstFloor(
        QStringLiteral("change %1").arg(SmallCount), RunInterleaved(9, subject, floor), 1.2);
}
