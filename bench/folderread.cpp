// SPDX-License-Identifier: GPL-3.0-or-later
// Folder read: the file list reads a folder until its view is ready to paint
// (read, mask, sort, model, row layout, one paint), against readdir and a
// case-insensitive sort of the same names.
#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <malloc.h>
#include <strings.h>

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>

#include "benchmarks.h"
#include "harness.h"
#include "platform/widgets/filelistbox.h"

namespace {
std::vector<std::string> readAndSort(const QByteArray& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.constData());
    Require(dir != nullptr, QStringLiteral("cannot read ") + QFile::decodeName(folder));
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}
} // namespace

bool BenchFolderRead(const TBenchFolders& folders, const QString& folder, int count)
{
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray empty = QFile::encodeName(folders.empty);

    // The list at the size it has in the window at its design size.
    TFileListBox list;
    list.resize(166, 220);
    list.show();
    QCoreApplication::processEvents();

    const auto subject = [&] {
        // Each read starts from an empty list, so that dropping the
        // previous read's rows is not counted.
        list.SetDirectory(empty);
        QCoreApplication::processEvents();
        const double ms = TimeMs([&] {
            list.SetDirectory(path);
            // The row layout waits for the event loop, then one paint.
            QCoreApplication::processEvents();
            list.viewport()->repaint();
        });
        Require(list.Count() == count, QStringLiteral("the file list missed files"));
        Require(list.verticalScrollBar()->maximum() > 0,
            QStringLiteral("the file list laid out no rows"));
        return ms;
    };
    const auto floor = [&] {
        // Freed after the timing, as the list's previous rows are.
        std::vector<std::string> names;
        const double ms = TimeMs([&] { names = readAndSort(path); });
        Require(names.size() == size_t(count), QStringLiteral("readdir missed files"));
        return ms;
    };
    const int rounds = count > SmallCount ? 5 : 9;
    const bool fast = ReportAgainstFloor(QStringLiteral("folder-read %1").arg(count),
        RunInterleaved(rounds, subject, floor), count == LargeCount ? 1.5 : 0);
    if (count != LargeCount)
        return fast;

    // The heap a listed file holds while it is shown: the list over the
    // empty folder, then over the full one.
    list.SetDirectory(empty);
    QCoreApplication::processEvents();
    const size_t before = ::mallinfo2().uordblks;
    list.SetDirectory(path);
    QCoreApplication::processEvents();
    const size_t after = ::mallinfo2().uordblks;
    Require(list.Count() == count, QStringLiteral("the file list missed files"));
    const double perFile = double(after > before ? after - before : 0) / count;
    const bool small = ReportLine(
        QStringLiteral("memory per listed file: %1 bytes (target < 200)").arg(perFile, 0, 'f', 0),
        perFile < 200);
    return fast && small;
}
