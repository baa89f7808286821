// SPDX-License-Identifier: GPL-3.0-or-later
// Select All: setting the whole selection and painting it, over 100,000 rows
// and over 10,000; the time per row must not grow with the rows.
#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include "benchfiles.h"
#include "benchmarks.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "platform/widgets/filelistbox.h"

namespace {
// The selection is too quick for one timing on a busy machine: each run is
// the median of a few, the selection cleared untimed between them.
constexpr int RepeatsPerRun = 5;

// At most this much slower per row at ten times the rows: linear or better.
constexpr double PerRowTarget = 1.5;
} // namespace

bool BenchSelectAll(const TBenchFolders& folders)
{
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.large, folders.settings);
    TFileListBox& list = *window->FileListBox;

    const auto runOver = [&](const QString& folder, int count) {
        const QByteArray path = QFile::encodeName(folder);
        if (list.Directory() != path)
            list.SetDirectory(path);
        Require(list.Count() == count, QStringLiteral("the window missed files"));
        std::vector<double> times;
        for (int i = 0; i < RepeatsPerRun; ++i) {
            window->SetAllSelected(false);
            QCoreApplication::processEvents();
            times.push_back(TimeMs([&] {
                window->SetAllSelected(true);
                // The repaint of the selected rows.
                QCoreApplication::processEvents();
            }));
            Require(list.SelCount() == count, QStringLiteral("Select All missed rows"));
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const TMedians medians = RunInterleaved(
        9, [&] { return runOver(folders.large, LargeCount); },
        [&] { return runOver(folders.small, SmallCount); });

    const double perRowRatio = (medians.subject / LargeCount) / (medians.floor / SmallCount);
    const bool ok = perRowRatio <= PerRowTarget;
    return ReportLine(QStringLiteral("select-all %1: stampkin %2, at %3 rows %4, per-row ratio %5 "
                                     "(target <= %6)")
                          .arg(LargeCount)
                          .arg(FormatMs(medians.subject))
                          .arg(SmallCount)
                          .arg(FormatMs(medians.floor))
                          .arg(perRowRatio, 0, 'f', 2)
                          .arg(PerRowTarget, 0, 'f', 1),
        ok);
}
