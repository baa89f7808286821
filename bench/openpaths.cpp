// SPDX-License-Identifier: GPL-3.0-or-later
// Opening 100,000 files given on the command line, all in one folder: the
// command line read and checked, the folder listed and every file given
// selected, against the least that gives the same window: one look at each
// name given, the folder listed and the whole list selected.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/commandline.h"
#include "benchfiles.h"
#include "benchmarks.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/folderlisting.h"
#include "platform/widgets/filelistbox.h"

namespace {
constexpr double RatioTarget = 2.0;
// The window answers within this much after the start.
constexpr double AnswerMs = 1000;
} // namespace

bool BenchOpenPaths(const TBenchFolders& folders)
{
    const QByteArray large = QFile::encodeName(folders.large);
    const QByteArray empty = QFile::encodeName(folders.empty);
    QList<QByteArray> arguments { QByteArrayLiteral("stampkin") };
    for (const QByteArray& name : ReadFileNames(large, TFileListBox::DefaultMask()))
        arguments.append(large + '/' + name);
    Require(arguments.size() == LargeCount + 1, QStringLiteral("the folder misses files"));

    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.empty, folders.settings);
    TFileListBox& list = *window->FileListBox;
    const auto emptied = [&] {
        list.SetDirectory(empty);
        QCoreApplication::processEvents();
    };
    const auto subject = [&] {
        emptied();
        const double ms = TimeMs([&] {
            const TCommandLine line = ParseCommandLine(arguments, empty);
            Require(line.outcome == TCommandLine::Outcome::Open,
                QStringLiteral("the command line was refused"));
            window->OpenPlan(line.opening);
            QCoreApplication::processEvents();
        });
        Require(list.SelCount() == LargeCount, QStringLiteral("the window missed files"));
        return ms;
    };
    const auto floor = [&] {
        emptied();
        const double ms = TimeMs([&] {
            for (qsizetype i = 1; i < arguments.size(); ++i) {
                struct stat info { };
                Require(::stat(arguments[i].constData(), &info) == 0,
                    QStringLiteral("a file given is missing"));
            }
            list.SetDirectory(large);
            window->SetAllSelected(true);
            QCoreApplication::processEvents();
        });
        Require(list.SelCount() == LargeCount, QStringLiteral("the floor missed files"));
        return ms;
    };
    const TMedians medians = RunInterleaved(5, subject, floor);
    const bool fast
        = ReportAgainstFloor(QStringLiteral("open-paths %1").arg(LargeCount), medians, RatioTarget);
    return ReportLine(QStringLiteral("open-paths %1: the window answers after %2 (target < %3)")
                          .arg(LargeCount)
                          .arg(FormatMs(medians.subject))
                          .arg(FormatMs(AnswerMs)),
               medians.subject < AnswerMs)
        && fast;
}
