// SPDX-License-Identifier: GPL-3.0-or-later
// Scan: the suggestion in Lowest over every listed file of the biggest
// folder, against one fstatat per file relative to the folder, opened once;
// and how soon its progress shows.
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFile>

#include <QList>

#include "benchfiles.h"
#include "benchmarks.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/walkprogress.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"

bool BenchScan(const TBenchFolders& folders)
{
    const int count = folders.hugeCount;
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.huge, folders.settings);
    Require(window->FileListBox->Count() == count, QStringLiteral("the window missed files"));
    window->GrpSetTo->SetItemIndex(smLowest);
    // Kept as the expected answer: each timed run below must arrive at this same date.
    const TDateTime lowest = window->DatePicker->DateTime();

    // The names the scan reads, bare, relative to the listed folder.
    const QByteArray folderPath = QFile::encodeName(folders.huge);
    QList<QByteArray> names;
    for (int i = 0; i < window->FileListBox->Count(); ++i)
        names.append(window->FileListBox->Item(i));

    const auto subject = [&] {
        // Lowest is still selected from above, so the call works out its suggestion again. The
        // check of the result stays outside the timed lambda and adds nothing to the figure.
        const double ms = TimeMs([&] { window->ShowTargetDateTime(); });
        Require(window->DatePicker->DateTime() == lowest,
            QStringLiteral("the scan found another date"));
        return ms;
    };
    const auto floor = [&] {
        // Both start afresh in each run: a count carried over would reach twice the files in the
        // second run and fail the check below. The largest time_t lets the first file's time
        // replace it.
        time_t earliest = std::numeric_limits<time_t>::max();
        int found = 0;
        const double ms = TimeMs([&] {
            // Opening and closing the folder count towards the floor. If the open fails, the
            // descriptor is -1, no bare name can be resolved against it, and the check after the
            // timing fails.
            const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (const QByteArray& name : names) {
                struct stat info { };
                if (::fstatat(folder, name.constData(), &info, 0) == 0) {
                    ++found;
                    earliest = std::min(earliest, info.st_mtim.tv_sec);
                }
            }
            ::close(folder);
        });
        Require(
            found == count && earliest == BenchFileTime(0), QStringLiteral("stat missed files"));
        return ms;
    };
    return ReportAgainstFloor(QStringLiteral("scan %1 files %2").arg(count).arg(folders.hugeWhere),
        RunInterleaved(7, subject, floor), 1.1);
}

namespace {
// Notes when the scan's progress dialog is first shown.
class ProgressShowWatch : public QObject {
public:
    // Zero means not shown yet; the benchmark sets it back before each scan.
    qint64 shownAt = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the events of the whole application, so the cheap tests come first and
        // the name is compared only for a Show. Later shows leave the first moment in place.
        if (event->type() == QEvent::Show && shownAt == 0
            && watched->objectName() == QLatin1String("WalkProgress"))
            shownAt = MonotonicNs();
        return false;
    }
};
} // namespace

bool BenchScanProgress(const TBenchFolders& folders)
{
    const int count = folders.hugeCount;
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.huge, folders.settings);
    Require(window->FileListBox->Count() == count, QStringLiteral("the window missed files"));
    ProgressShowWatch watch;
    qApp->installEventFilter(&watch);
    double scanMs = 0;
    const auto subject = [&] {
        // Later runs would otherwise begin at Lowest already; leaving it first, untimed, makes the
        // timed step a real change of mode.
        window->GrpSetTo->SetItemIndex(smNoChange);
        watch.shownAt = 0;
        const qint64 start = MonotonicNs();
        scanMs = TimeMs([&] { window->GrpSetTo->SetItemIndex(smLowest); });
        Require(window->SetMode() == smLowest, QStringLiteral("the scan did not end in Lowest"));
        // A scan may end without a dialog only if it took less than 1.2 times the wait: with a
        // wait of 500 ms, under 600 ms.
        Require(watch.shownAt > 0 || scanMs < double(TWalkProgress::ShowAfter.count()) * 1.2,
            QStringLiteral("a scan of %1 ms showed no progress").arg(scanMs));
        // Nanoseconds to milliseconds; without a dialog, the whole scan's time stands in.
        return watch.shownAt > 0 ? double(watch.shownAt - start) / 1e6 : scanMs;
    };
    // The floor is the wait that the progress is allowed before it shows.
    const auto floor = [] { return double(TWalkProgress::ShowAfter.count()); };
    const TMedians medians = RunInterleaved(3, subject, floor);
    qApp->removeEventFilter(&watch);
    // The scan time in the label is the last run's, not a median.
    return ReportAgainstFloor(QStringLiteral("scan %1 files %2: first progress shown (scan %3)")
                                  .arg(count)
                                  .arg(folders.hugeWhere, FormatMs(scanMs)),
        medians, 1.2);
}
