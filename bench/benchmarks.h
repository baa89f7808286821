// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The benchmarks. Each prints its line and returns whether it met its
// target.

#include <QString>

struct TBenchFolders {
    QString empty;
    QString small; // 10,000 files
    QString large; // 100,000 files
    QString settings; // where the windows keep their settings file
    QString start; // StartCount files: where the start-up runs
    QString programs; // where the start-up executables are
    // The biggest folder: HugeCount files on tmpfs where the machine allows,
    // else LargeCount where the others are; hugeWhere says which.
    QString huge;
    int hugeCount = 0;
    QString hugeWhere;
};

inline constexpr int SmallCount = 10'000;
inline constexpr int LargeCount = 100'000;
inline constexpr int HugeCount = 1'000'000;
inline constexpr int StartCount = 1'000;

bool BenchFolderRead(const TBenchFolders& folders, const QString& folder, int count);
bool BenchScan(const TBenchFolders& folders);
bool BenchScanProgress(const TBenchFolders& folders);
bool BenchChange(const TBenchFolders& folders);
bool BenchChangeProgress(const TBenchFolders& folders);
bool BenchSelectAll(const TBenchFolders& folders);
bool BenchStartUp(const TBenchFolders& folders);
bool BenchUndo(const TBenchFolders& folders);
bool BenchClose(const TBenchFolders& folders);
bool BenchOpenPaths(const TBenchFolders& folders);
// Makes its own photos on tmpfs.
bool BenchPhotoDate(const TBenchFolders& folders);
bool BenchAdjustChange(const TBenchFolders& folders);
