// SPDX-License-Identifier: GPL-3.0-or-later
// A Change in a process of its own, for the crash test to kill: it journals
// every file in a folder (sorted by name), then marks and changes them one by
// one, saying on standard output how far it got. With a stop index and phase
// it stops there and waits to be killed.
//
// journalcrashhelper <journal folder> <files folder> <written seconds>
//                    <stop index or -1> <before|started|written>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include "filetime/journal.h"
#include "journaltesting.h"

namespace {
void say(const QByteArray& line)
{
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        std::exit(3);
}

[[noreturn]] void waitToBeKilled()
{
    say("stopped");
    for (;;)
        ::pause();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const QByteArray journalFolder = argv[1];
    const QByteArray folder = argv[2];
    const struct timespec written = TimeOf(time_t(std::atoll(argv[3])));
    const int stopIndex = std::atoi(argv[4]);
    const QByteArray stopPhase = argv[5];

    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return 1;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());

    TJournal journal;
    journal.folder = folder;
    for (const QByteArray& name : names)
        journal.Append(EntryFor(folder, name, written), name);
    TJournalWriter writer;
    if (writer.Begin(journalFolder, journal) != 0)
        return 1;
    say("begun");
    for (int i = 0; i < names.size(); ++i) {
        if (i == stopIndex && stopPhase == "before")
            waitToBeKilled();
        if (writer.SetState(i, TJournalState::Started) != 0)
            return 1;
        if (i == stopIndex && stopPhase == "started")
            waitToBeKilled();
        if (!SetFileTime(folder + '/' + names[i], written))
            return 1;
        if (i == stopIndex && stopPhase == "written")
            waitToBeKilled();
        if (writer.SetState(i, TJournalState::Done) != 0)
            return 1;
        say("done " + QByteArray::number(i));
    }
    say("finished");
    waitToBeKilled(); // the test kills it here too: it must not finish on its own
}
