// SPDX-License-Identifier: GPL-3.0-or-later
// Undo against its Change: the same files changed through the window and
// then put back through the window, each timed from the command to its end;
// the memory Undo takes at its peak and keeps after it, per file, read from
// the process's own peak resident size (reset before the Undo); the longest
// the window goes unpainted in a Change and an Undo; and the journal's size
// per file when its folder's path is 200 characters long.
// A million files on a tmpfs of the benchmark's own where it may mount one
// (as root, in a private mount namespace), else the large folder.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "benchfiles.h"
#include "benchmarks.h"
#include "filetime/change.h"
#include "filetime/journal.h"
#include "filetime/localtime.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/walkprogress.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

namespace {
constexpr int TmpfsCount = 1'000'000;
constexpr qint64 Target = 1'300'000'000 + 86'400 * 30; // far from a daylight-saving change

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    Require(status.open(QIODevice::ReadOnly), QStringLiteral("cannot read /proc/self/status"));
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    Require(false, QStringLiteral("no %1 in /proc/self/status").arg(QLatin1String(key)));
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    Require(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1,
        QStringLiteral("cannot reset the peak resident size"));
}

bool hasTime(const QByteArray& path, qint64 seconds)
{
    struct stat info { };
    return ::stat(path.constData(), &info) == 0 && info.st_mtim.tv_sec == seconds;
}

// A tmpfs of our own at folder, seen by this process only.
bool mountTmpfs(const QString& folder)
{
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount(
               "tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4g,nr_inodes=2m")
        == 0;
}

// The longest the window went without a turn of its event loop (the only
// time it paints) while a command ran, and the first line of the progress
// shown when it turned again: a timer of its own fires at each turn.
class TUnpaintedWatch : public QObject {
public:
    TUnpaintedWatch()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, &TUnpaintedWatch::turned);
    }
    void Start()
    {
        m_last = MonotonicNs();
        m_longest = 0;
        m_timer.start();
    }
    void Stop()
    {
        turned();
        m_timer.stop();
    }
    double LongestMs() const { return double(m_longest) / 1e6; }
    QString LongestAt() const { return m_longestAt; }

private:
    void turned()
    {
        const qint64 now = MonotonicNs();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestAt = QStringLiteral("the command's end");
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(widget);
                if (dialog != nullptr && dialog->isVisible())
                    m_longestAt = dialog->labelText().section(QLatin1Char('\n'), 0, 0);
            }
        }
        m_last = now;
    }

    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    QString m_longestAt;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool journalSizeLine(const TBenchFolders& folders)
{
    // A folder whose absolute path is exactly 200 characters.
    QString folder = QFileInfo(folders.settings).path() + QStringLiteral("/journal-size");
    Require(QDir().mkpath(folder), QStringLiteral("cannot make ") + folder);
    while (folder.size() < 200) {
        const int room = 200 - int(folder.size()) - 1;
        folder += QLatin1Char('/') + QString(std::min(room, 50), QLatin1Char('d'));
        Require(QDir().mkdir(folder), QStringLiteral("cannot make ") + folder);
    }
    MakeBenchFiles(folder, SmallCount);
    const QByteArray path = QFile::encodeName(folder);
    QList<QByteArray> names;
    qint64 nameBytes = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        names.append(QFile::encodeName(name));
        nameBytes += names.last().size();
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArray journalFolder = QFile::encodeName(folders.settings) + "/journal-size-state";
    const TChangeReport report = RunChange(
        SameInstantPlan(path, fd, names, timespec { time_t(Target), 0 }), journalFolder, {});
    ::close(fd);
    Require(report.changed == names.size(), QStringLiteral("the journal's Change failed"));
    // The one journal the Change left, named with its sequence number.
    const QFileInfoList journals = QDir(QFile::decodeName(journalFolder))
                                       .entryInfoList({ QStringLiteral("last-change-*.journal") });
    Require(journals.size() == 1, QStringLiteral("the journal's Change left no journal"));
    const qint64 size = journals.first().size();
    const double perFile = double(size) / double(names.size());
    const double allowed = 64.0 + double(nameBytes) / double(names.size());
    return ReportLine(QStringLiteral("journal size, %1 files in a %2-character folder: %3 B per "
                                     "file, allowed %4 B: 64 and the names' %5 B")
                          .arg(names.size())
                          .arg(path.size())
                          .arg(perFile, 0, 'f', 1)
                          .arg(allowed, 0, 'f', 1)
                          .arg(double(nameBytes) / double(names.size()), 0, 'f', 1),
        perFile <= allowed);
}
} // namespace

bool BenchUndo(const TBenchFolders& folders)
{
    const bool sized = journalSizeLine(folders);

    QString folder = QFileInfo(folders.settings).path() + QStringLiteral("/undo");
    Require(QDir().mkdir(folder), QStringLiteral("cannot make ") + folder);
    const bool tmpfs = mountTmpfs(folder);
    const int count = tmpfs ? TmpfsCount : LargeCount;
    const QString where = tmpfs ? QStringLiteral("%1 files on tmpfs").arg(count)
                                : QStringLiteral("%1 files on the work folder's file system "
                                                 "(no tmpfs could be mounted)")
                                      .arg(count);
    std::fprintf(stderr, "making %s\n", qPrintable(where));
    MakeBenchFiles(folder, count);
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folder, folders.settings);
    Require(window->FileListBox->Count() == count, QStringLiteral("the window missed files"));
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray first = folderPath + '/' + window->FileListBox->Item(0);
    const QByteArray last = folderPath + '/' + window->FileListBox->Item(count - 1);
    const TDateTime value = *LocalDateTimeOf(Target, 0);

    std::vector<double> changes, undos;
    qint64 peak = 0, kept = 0;
    for (int round = 0; round < 3; ++round) {
        window->GrpSetTo->SetItemIndex(smSpecified);
        window->DatePicker->SetDateTime(value);
        window->TimePicker->SetDateTime(value);
        ModalTestHooks::Clear();
        ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
        changes.push_back(TimeMs([&] { window->MnuFileChangeClick(); }));
        Require(ModalTestHooks::ShownMessages().size() == 1 && hasTime(first, Target)
                && hasTime(last, Target),
            QStringLiteral("the Change did not change every file"));

        ModalTestHooks::Clear();
        ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
        const qint64 before = statusBytes("VmRSS");
        resetPeak();
        undos.push_back(TimeMs([&] { window->MnuFileUndoClick(); }));
        peak = std::max(peak, statusBytes("VmHWM") - before);
        kept = std::max(kept, statusBytes("VmRSS") - before);
        Require(ModalTestHooks::ShownMessages().size() == 1 && !hasTime(first, Target)
                && !hasTime(last, Target) && !JournalExists(JournalFolder()),
            QStringLiteral("the Undo did not put back every file"));
    }

    // Once more with the progress shown from the first file: every step
    // (the journal's reading and writing included) then turns the event loop
    // as it goes, and the longest stretch without a turn is a step that does
    // not. The floor is the wait the progress is allowed before it shows.
    const std::chrono::milliseconds usualShowAfter = TWalkProgress::ShowAfter;
    TWalkProgress::ShowAfter = std::chrono::milliseconds(0);
    TUnpaintedWatch changeWatch, undoWatch;
    window->GrpSetTo->SetItemIndex(smSpecified);
    window->DatePicker->SetDateTime(value);
    window->TimePicker->SetDateTime(value);
    ModalTestHooks::Clear();
    ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
    changeWatch.Start();
    window->MnuFileChangeClick();
    changeWatch.Stop();
    Require(hasTime(first, Target) && hasTime(last, Target),
        QStringLiteral("the watched Change did not change every file"));
    ModalTestHooks::Clear();
    ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
    undoWatch.Start();
    window->MnuFileUndoClick();
    undoWatch.Stop();
    TWalkProgress::ShowAfter = usualShowAfter;
    Require(!hasTime(first, Target) && !hasTime(last, Target) && !JournalExists(JournalFolder()),
        QStringLiteral("the watched Undo did not put back every file"));
    window.reset();
    if (tmpfs)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);

    const TMedians medians { median(undos), median(changes) };
    const bool fast = ReportAgainstFloor(
        QStringLiteral("undo %1 against its change (%2)").arg(count).arg(where), medians, 1.05);
    const double peakPerFile = double(peak) / count;
    const bool small = ReportLine(
        QStringLiteral("undo %1 memory: peak +%2 B per file (target <= 100), kept +%3 B per file "
                       "after it (target 0, within the allocator's rounding)")
            .arg(count)
            .arg(peakPerFile, 0, 'f', 1)
            .arg(double(kept) / count, 0, 'f', 1),
        peakPerFile <= 100);
    const double allowed = double(usualShowAfter.count());
    bool painted = true;
    for (const auto& [command, watch] :
        { std::pair { "change", &changeWatch }, std::pair { "undo", &undoWatch } }) {
        painted = ReportAgainstFloor(
                      QStringLiteral("%1 %2: longest without a paint, with the progress shown "
                                     "from the start (ending at \"%3\")")
                          .arg(QLatin1String(command))
                          .arg(count)
                          .arg(watch->LongestAt()),
                      TMedians { watch->LongestMs(), allowed }, 1.0)
            && painted;
    }
    return sized && fast && small && painted;
}
