// SPDX-License-Identifier: GPL-3.0-or-later
// stampkin-bench WORK-FOLDER [BENCHMARK...]
//
// Makes its files in a fresh folder under WORK-FOLDER, runs the benchmarks
// named (all when none is: folder-read, scan, scan-progress, change,
// change-progress, select-all, start-up, undo, close, open-paths, photo-date,
// adjust-dates) and prints one line for each. Exits 1 when a target was
// missed, 2 when a benchmark could not run.
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "benchfiles.h"
#include "benchmarks.h"
#include "harness.h"
#include "platform/core/exceptions.h"

namespace {
// One row of the table in main. The two flags say which of the costly folders the benchmark reads,
// so that main fills them only when a chosen benchmark needs them.
struct TBenchmark {
    const char* name;
    bool needsLarge;
    bool needsHuge;
    std::function<bool(const TBenchFolders&)> run;
};

// The offscreen platform says this for every message box the Change command
// shows, between the result lines; every other message passes through.
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    // An installed handler replaces Qt's own output, so what is to be seen must be formatted and
    // printed here.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Gives main's exit code for a run that could not be done. It is called while main's temporary
// folder still exists, so the process steps out of that folder before it is removed.
int failed(const QString& workFolder, const QString& message)
{
    std::fprintf(stderr, "stampkin-bench: %s\n", qPrintable(message));
    QDir::setCurrent(workFolder);
    return 2;
}

// mkdir, unlike mkpath, fails when the folder is already there, so the path returned is that of a
// new, empty folder.
QString makeFolder(const QString& parent, const QString& name)
{
    Require(QDir(parent).mkdir(name),
        QStringLiteral("cannot make ") + parent + QLatin1Char('/') + name);
    return parent + QLatin1Char('/') + name;
}
} // namespace

int main(int argc, char* argv[])
{
    // Installed before the application object, so that messages from its construction pass through
    // it too.
    qInstallMessageHandler(dropSizeHintNotice);
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: stampkin-bench WORK-FOLDER [BENCHMARK...]\n");
        return 2;
    }
    // What remains in arguments after this are the benchmark names.
    const QString workFolder = arguments.takeFirst();

    // The order here is the order of the runs, whatever the order on the command line; a name
    // given twice still runs once.
    const std::vector<TBenchmark> benchmarks {
        { "folder-read", true, false,
            [](const TBenchFolders& folders) {
                // Run on a line of its own, and kept out of the right side of the && below, so
                // that both sizes are measured even when one misses its target.
                const bool small = BenchFolderRead(folders, folders.small, SmallCount);
                return BenchFolderRead(folders, folders.large, LargeCount) && small;
            } },
        { "scan", false, true, BenchScan },
        { "scan-progress", false, true, BenchScanProgress },
        { "change", false, false, BenchChange },
        { "change-progress", true, false, BenchChangeProgress },
        { "select-all", true, false, BenchSelectAll },
        { "start-up", false, true, BenchStartUp },
        { "undo", false, false, BenchUndo },
        { "close", false, false, BenchClose },
        { "open-paths", true, false, BenchOpenPaths },
        { "photo-date", false, false, BenchPhotoDate },
        { "adjust-dates", false, false, BenchAdjustChange },
    };
    // Points into benchmarks, which is const and lives until main returns.
    std::vector<const TBenchmark*> chosen;
    for (const TBenchmark& benchmark : benchmarks) {
        if (arguments.isEmpty() || arguments.contains(QLatin1String(benchmark.name)))
            chosen.push_back(&benchmark);
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "stampkin-bench: no such benchmark\n");
        return 2;
    }
    bool needsLarge = false;
    bool needsHuge = false;
    for (const TBenchmark* benchmark : chosen) {
        needsLarge = needsLarge || benchmark->needsLarge;
        needsHuge = needsHuge || benchmark->needsHuge;
    }

    bool allMet = true;
    // Declared outside the try block so that it outlives tmpfs inside it: the mount on its huge
    // folder is detached before this folder is removed, also when an exception ends the run.
    QTemporaryDir root(workFolder + QStringLiteral("/stampkin-bench-XXXXXX"));
    try {
        Require(root.isValid(), QStringLiteral("cannot make a folder in ") + workFolder);
        TBenchFolders folders;
        folders.empty = makeFolder(root.path(), QStringLiteral("empty"));
        folders.small = makeFolder(root.path(), QStringLiteral("small"));
        folders.large = makeFolder(root.path(), QStringLiteral("large"));
        folders.settings = makeFolder(root.path(), QStringLiteral("settings"));
        folders.start = makeFolder(root.path(), QStringLiteral("start"));
        folders.programs = QCoreApplication::applicationDirPath();
        // The Change benchmarks' undo journals stay in the work folder.
        qputenv(
            "XDG_STATE_HOME", QFile::encodeName(makeFolder(root.path(), QStringLiteral("state"))));
        std::fprintf(stderr, "making the files in %s\n", qPrintable(root.path()));
        MakeBenchFiles(folders.small, SmallCount);
        MakeBenchFiles(folders.start, StartCount);
        // The large folder itself exists in any case, but stays empty when no chosen benchmark
        // needs it.
        if (needsLarge)
            MakeBenchFiles(folders.large, LargeCount);
        std::unique_ptr<TTmpfsFolder> tmpfs;
        if (needsHuge) {
            tmpfs = std::make_unique<TTmpfsFolder>(root.path() + QStringLiteral("/huge"));
            folders.huge = tmpfs->Path();
            folders.hugeWhere = tmpfs->Where();
            // Without tmpfs the count drops from 1,000,000 to 100,000 files, as they then land on
            // the work folder's file system.
            folders.hugeCount = tmpfs->OnTmpfs() ? HugeCount : LargeCount;
            std::fprintf(
                stderr, "making %d files %s\n", folders.hugeCount, qPrintable(folders.hugeWhere));
            MakeBenchFiles(folders.huge, folders.hugeCount);
        }

        // The run stands left of the && so that a missed target does not skip the benchmarks after
        // it.
        for (const TBenchmark* benchmark : chosen)
            allMet = benchmark->run(folders) && allMet;
    } catch (const Exception& error) {
        // One failure ends the whole run with 2, even when earlier benchmarks have met their
        // targets.
        return failed(workFolder, error.Message());
    } catch (const std::runtime_error& error) {
        return failed(workFolder, QString::fromStdString(error.what()));
    }
    // Out of the folders before they go.
    QDir::setCurrent(workFolder);
    return allMet ? 0 : 1;
}
