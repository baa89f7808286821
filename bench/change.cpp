// SPDX-License-Identifier: GPL-3.0-or-later
// Change: the Change command over every listed file, its question answered
// OK, against a checked floor: a plain loop making the system calls the
// program must make for each file (openat relative to the folder, fstat,
// flock, an fcntl lock, futimens, fstat, close), and what its undo journal
// cannot do without: before the walk a stat of every file for its former
// time and a file of the journal's size written, fsync'ed and renamed into a
// synced folder; after the first file one more rename and folder sync (the
// previous journal stays until a file is changed); at the end the files'
// state bytes written and synced once. The question's details, which show
// the current time of the first files, cost a stat of each of them before
// all this: the journal cannot take its former times from there, as the
// question may be answered long after it was asked. Beside it the ratio to GNU
// touch setting the same time on the same files, started as a process of
// its own with the names as its arguments (more processes only where one
// argument list would be too long).
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QList>

#include "benchfiles.h"
#include "benchmarks.h"
#include "filetime/journal.h"
#include "filetime/localtime.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/walkprogress.h"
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

bool hasTime(int folder, const QByteArray& name, qint64 target)
{
    struct stat info { };
    return ::fstatat(folder, name.constData(), &info, 0) == 0 && info.st_mtim.tv_sec == target
        && info.st_mtim.tv_nsec == 0;
}

// What the program cannot do without for one file.
bool checkedSet(int folder, const QByteArray& name, const timespec times[2])
{
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat before { };
    struct stat after { };
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0
        && ::futimens(fd, times) == 0 && ::fstat(fd, &after) == 0
        && after.st_mtim.tv_sec == times[1].tv_sec;
    ::close(fd);
    return ok;
}

void syncFolder(const QByteArray& path)
{
    const int dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(dir >= 0 && ::fsync(dir) == 0, QStringLiteral("cannot sync the floor's folder"));
    ::close(dir);
}

// The least a durable journal of the walk costs before it: the former
// times, then the file on disk. Gives the open journal.
int journalFloor(int folder, const QList<QByteArray>& names, const QByteArray& journalFolder,
    qsizetype journalSize)
{
    struct stat info { };
    for (const QByteArray& name : names)
        Require(::fstatat(folder, name.constData(), &info, 0) == 0, QStringLiteral("stat failed"));
    const QByteArray temporary = journalFolder + "/floor.tmp";
    const QByteArray final = journalFolder + "/floor.journal";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, QStringLiteral("cannot make the floor's journal"));
    const QByteArray contents(journalSize, 'j');
    Require(::write(fd, contents.constData(), size_t(contents.size())) == contents.size()
            && ::fsync(fd) == 0 && ::rename(temporary.constData(), final.constData()) == 0,
        QStringLiteral("cannot write the floor's journal"));
    syncFolder(journalFolder);
    return fd;
}
// Change through the window to the target, its question answered OK; the
// time of the command alone. One question and no error, and the first and
// last file holding the target, show that every file was changed.
double timedChange(TMainWindow& window, int folder, const QByteArray& firstFile,
    const QByteArray& lastFile, qint64 target)
{
    const TDateTime value = *LocalDateTimeOf(target, 0);
    window.GrpSetTo->SetItemIndex(smSpecified);
    window.DatePicker->SetDateTime(value);
    window.TimePicker->SetDateTime(value);
    ModalTestHooks::Clear();
    ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
    const double ms = TimeMs([&] { window.MnuFileChangeClick(); });
    Require(ModalTestHooks::ShownMessages().size() == 1 && ModalTestHooks::UnansweredCount() == 0,
        QStringLiteral("the Change command reported an error"));
    Require(hasTime(folder, firstFile, target) && hasTime(folder, lastFile, target),
        QStringLiteral("the Change command set another time"));
    return ms;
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
    const QByteArray folderPath = QFile::encodeName(folders.small);
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folder >= 0, QStringLiteral("cannot open the folder"));
    const QByteArray firstFile = names.first();
    const QByteArray lastFile = names.last();
    const auto changed = [&](qint64 target) {
        return hasTime(folder, firstFile, target) && hasTime(folder, lastFile, target);
    };

    int run = 0;
    const auto subject
        = [&] { return timedChange(*window, folder, firstFile, lastFile, Targets[run++ % 2]); };
    // The journal the program writes for this walk, for its size only.
    TJournal journal;
    journal.folder = folderPath;
    for (const QByteArray& name : names) {
        TJournalEntry entry;
        journal.Append(entry, name);
    }
    const qsizetype journalSize = EncodeJournal(journal).size();
    const QByteArray journalFolder = QFile::encodeName(folders.settings);
    const auto checkedFloor = [&] {
        const qint64 target = Targets[run++ % 2];
        const timespec times[2] = { { 0, UTIME_OMIT }, { time_t(target), 0 } };
        bool ok = true;
        const double ms = TimeMs([&] {
            const int opened = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat shown { };
            for (qsizetype i = 0; i < names.size() && i < TMainWindow::DetailLines; ++i)
                ok = ::fstatat(opened, names.at(i).constData(), &shown, 0) == 0 && ok;
            const int journalFd = journalFloor(opened, names, journalFolder, journalSize);
            bool first = true;
            for (const QByteArray& name : names) {
                ok = checkedSet(opened, name, times) && ok;
                if (first) {
                    ok = ::rename((journalFolder + "/floor.journal").constData(),
                             (journalFolder + "/floor-last.journal").constData())
                            == 0
                        && ok;
                    syncFolder(journalFolder);
                    first = false;
                }
            }
            // Each file's state, one byte each at the end of the journal.
            const QByteArray states(names.size(), 'd');
            ok = ::pwrite(journalFd, states.constData(), size_t(states.size()),
                     off_t(journalSize - states.size()))
                    == states.size()
                && ::fdatasync(journalFd) == 0 && ok;
            ::close(journalFd);
            ::close(opened);
        });
        Require(ok && changed(target), QStringLiteral("the checked floor set another time"));
        return ms;
    };
    const auto touch = [&] {
        const qint64 target = Targets[run++ % 2];
        const std::vector<std::vector<std::string>> commands = touchCommands(names, target);
        // touch takes the bare names in the folder; the program itself no
        // longer stays in it.
        Require(::fchdir(folder) == 0, QStringLiteral("cannot enter the folder"));
        const double ms = TimeMs([&] {
            for (const std::vector<std::string>& command : commands)
                runCommand(command);
        });
        (void)!::chdir("/");
        Require(changed(target), QStringLiteral("touch set another time"));
        return ms;
    };
    const TMedians checked = RunInterleaved(9, subject, checkedFloor);
    const TMedians touched = RunInterleaved(9, subject, touch);
    ::close(folder);
    const bool met = ReportAgainstFloor(QStringLiteral("change %1").arg(SmallCount), checked, 1.15);
    ReportAgainstFloor(QStringLiteral("change %1 against touch").arg(SmallCount), touched, 0);
    return met;
}

// Change of the large folder with its progress dialog shown from the first
// file, against the same walk that never shows it: what watching costs.
bool BenchChangeProgress(const TBenchFolders& folders)
{
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.large, folders.settings);
    TFileListBox& list = *window->FileListBox;
    Require(list.Count() == LargeCount, QStringLiteral("the window missed files"));
    const QByteArray folderPath = QFile::encodeName(folders.large);
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folder >= 0, QStringLiteral("cannot open the folder"));
    const QByteArray firstFile = list.Item(0);
    const QByteArray lastFile = list.Item(list.Count() - 1);
    const std::chrono::milliseconds usualShowAfter = TWalkProgress::ShowAfter;

    int run = 0;
    const auto change = [&](std::chrono::milliseconds showAfter) {
        TWalkProgress::ShowAfter = showAfter;
        const double ms = timedChange(*window, folder, firstFile, lastFile, Targets[run++ % 2]);
        TWalkProgress::ShowAfter = usualShowAfter;
        return ms;
    };
    const TMedians medians = RunInterleaved(
        5, [&] { return change(std::chrono::milliseconds(0)); },
        [&] { return change(std::chrono::hours(24)); });
    ::close(folder);
    return ReportAgainstFloor(
        QStringLiteral("change %1 with progress").arg(LargeCount), medians, 1.05);
}
