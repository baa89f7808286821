// SPDX-License-Identifier: GPL-3.0-or-later
// Scan: the suggestion in Lowest over every listed file of a large folder,
// against one fstatat per file relative to the folder, opened once.
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <QList>

#include "benchfiles.h"
#include "benchmarks.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"

bool BenchScan(const TBenchFolders& folders)
{
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.large, folders.settings);
    Require(window->FileListBox->Count() == LargeCount, QStringLiteral("the window missed files"));
    window->GrpSetTo->SetItemIndex(smLowest);
    const TDateTime lowest = window->DatePicker->DateTime();

    // The names the scan reads, bare, relative to the listed folder.
    const QByteArray folderPath = QFile::encodeName(folders.large);
    QList<QByteArray> names;
    for (int i = 0; i < window->FileListBox->Count(); ++i)
        names.append(window->FileListBox->Item(i));

    const auto subject = [&] {
        const double ms = TimeMs([&] { window->ShowTargetDateTime(); });
        Require(window->DatePicker->DateTime() == lowest,
            QStringLiteral("the scan found another date"));
        return ms;
    };
    const auto floor = [&] {
        time_t earliest = std::numeric_limits<time_t>::max();
        int found = 0;
        const double ms = TimeMs([&] {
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
        Require(found == LargeCount && earliest == BenchFileTime(0),
            QStringLiteral("stat missed files"));
        return ms;
    };
    return ReportAgainstFloor(
        QStringLiteral("scan %1").arg(LargeCount), RunInterleaved(7, subject, floor), 1.3);
}
