// SPDX-License-Identifier: GPL-3.0-or-later
// Photo dates: the recorded date of 10,000 JPEGs on tmpfs (made in /dev/shm
// where there is one). Two lines. The read: open, the date read through the
// descriptor, close, against the floor of open, one pread of 64 KiB and close
// of the same files. The change: what the program does for each file when
// it takes its date from the photo (a read-only open, fstat, the date read,
// close; then the write's open, fstat, futimens, close), against
// `jhead -ft` on a copy of the same files, started with the names as its
// arguments. Half the photos record their offset from UTC, half do not; all
// have sub-seconds, which jhead drops.
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QTableView>

#include "adjustdates/adjustdatesdialog.h"
#include "benchmarks.h"
#include "filetime/localtime.h"
#include "harness.h"
#include "mediadate/mediadate.h"
#include "mediafixtures.h"

extern char** environ;

namespace {

constexpr int PhotoCount = SmallCount;
constexpr qint64 ReadSize = 64 * 1024;
constexpr int ExiftoolCount = 300;

QByteArray photo(int index)
{
    using namespace mediafixtures;
    const int day = 1 + index % 28;
    const int second = index % 60;
    const QByteArray date = QString::asprintf("2019:07:%02d 15:30:%02d", day, second).toLatin1();
    TTiff exif = Exif(date, QByteArray::number(index % 1000), index % 2 ? "+02:00" : QByteArray());
    exif.ifd0.append(Text(0x0110, "Model of camera"));
    // A scan of a few KiB after the metadata, as a small image would have.
    QByteArray jpeg = Jpeg(exif.Build());
    jpeg.chop(2);
    return jpeg + QByteArray("\xff\xda\0\x08\x01\x01\0\0\x3f\0", 10) + QByteArray(6000, '\x55')
        + QByteArray("\xff\xd9", 2);
}

QList<QByteArray> makePhotos(const QString& folder)
{
    QList<QByteArray> names;
    for (int i = 0; i < PhotoCount; ++i) {
        const QByteArray name = QByteArray("IMG_") + QByteArray::number(10000 + i) + ".jpg";
        QFile file(folder + '/' + QString::fromLatin1(name));
        Require(file.open(QIODevice::WriteOnly) && file.write(photo(i)) > 0,
            QStringLiteral("cannot write the photos"));
        names << name;
    }
    return names;
}

// The dialog shown, its preview filled and painted.
std::unique_ptr<TAdjustDatesDialog> showFilled(
    const QByteArray& folder, const QList<TAdjustInput>& inputs)
{
    auto dialog = std::make_unique<TAdjustDatesDialog>(folder, inputs);
    dialog->show();
    while (!dialog->Filled())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    dialog->Preview->viewport()->repaint();
    return dialog;
}

bool isDated(const TAdjustEntry& entry)
{
    return entry.newTime || entry.leftAlone == TLeftAlone::Unchanged;
}

int openFolder(const QString& folder)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(fd >= 0, QStringLiteral("cannot open ") + folder);
    return fd;
}

// The instant a photo's date stands for: its own offset, else local time.
bool instantOf(const TMediaDate& date, timespec& when)
{
    if (date.status != TMediaStatus::Found)
        return false;
    if (date.time.IsInstant()) {
        when.tv_sec = date.time.UnixSeconds();
    } else {
        const TWallTime& w = date.time.wall;
        const auto seconds = UnixSecondsOf({ w.year, w.month, w.day, w.hour, w.minute, w.second });
        if (!seconds)
            return false;
        when.tv_sec = *seconds;
    }
    when.tv_nsec = date.time.nanoseconds;
    return true;
}

double readDates(int folder, const QList<QByteArray>& names, std::vector<timespec>* found)
{
    int read = 0;
    const double ms = TimeMs([&] {
        for (const QByteArray& name : names) {
            const int fd
                = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat info { };
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
                const TMediaDate date = ReadMediaDateOfDescriptor(fd, info.st_size);
                // The read alone does not place a local time.
                timespec when {};
                if (found ? instantOf(date, when) : date.status == TMediaStatus::Found) {
                    ++read;
                    if (found)
                        found->push_back(when);
                }
            }
            ::close(fd);
        }
    });
    Require(read == names.size(), QStringLiteral("the reader missed dates"));
    return ms;
}

double readFloor(int folder, const QList<QByteArray>& names)
{
    std::vector<char> buffer(ReadSize);
    qint64 total = 0;
    const double ms = TimeMs([&] {
        for (const QByteArray& name : names) {
            const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            total += ::pread(fd, buffer.data(), buffer.size(), 0);
            ::close(fd);
        }
    });
    Require(total > names.size() * 6000, QStringLiteral("the floor read nothing"));
    return ms;
}

double readAndSet(int folder, const QList<QByteArray>& names)
{
    std::vector<timespec> times;
    times.reserve(size_t(names.size()));
    return TimeMs([&] {
        times.clear();
        readDates(folder, names, &times);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int fd = ::openat(
                folder, names[i].constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat info { };
            const timespec set[2] = { { 0, UTIME_OMIT }, times[size_t(i)] };
            Require(fd >= 0 && ::fstat(fd, &info) == 0 && ::futimens(fd, set) == 0,
                QStringLiteral("cannot set a photo's time"));
            ::close(fd);
        }
    });
}

// Runs a peer program on the names, started in their folder.
void runPeer(const QStringList& command, const QString& folder, const QList<QByteArray>& names)
{
    // Argument lists of at most half of what exec takes, as xargs does.
    const size_t limit = size_t(::sysconf(_SC_ARG_MAX)) / 2;
    std::vector<std::vector<std::string>> commands;
    size_t used = limit;
    for (const QByteArray& name : names) {
        const size_t cost = size_t(name.size()) + 1 + sizeof(char*);
        if (used + cost > limit) {
            commands.emplace_back();
            for (const QString& word : command)
                commands.back().push_back(QFile::encodeName(word).toStdString());
            used = 256;
        }
        commands.back().emplace_back(name.constData());
        used += cost;
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    for (const std::vector<std::string>& words : commands) {
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_t child = 0;
        Require(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0,
            QStringLiteral("cannot start ") + command.first());
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, command.first() + " failed");
    }
    QDir::setCurrent(previous);
}

} // namespace

bool BenchPhotoDate(const TBenchFolders&)
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString parent = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    QTemporaryDir root(parent + QStringLiteral("/stampkin-photos-XXXXXX"));
    Require(root.isValid(), QStringLiteral("cannot make a folder in ") + parent);
    const QString ours = root.filePath(QStringLiteral("ours"));
    const QString theirs = root.filePath(QStringLiteral("jhead"));
    Require(QDir().mkpath(ours) && QDir().mkpath(theirs), QStringLiteral("cannot make folders"));
    const QList<QByteArray> names = makePhotos(ours);
    makePhotos(theirs);
    const int oursFd = openFolder(ours);

    bool met = ReportAgainstFloor(QStringLiteral("photo-date read %1").arg(PhotoCount),
        RunInterleaved(
            9, [&] { return readDates(oursFd, names, nullptr); },
            [&] { return readFloor(oursFd, names); }),
        1.5);

    const QString jhead = QStandardPaths::findExecutable(QStringLiteral("jhead"));
    if (jhead.isEmpty()) {
        ReportLine(QStringLiteral("photo-date change %1: jhead is not installed "
                                  "(tools/setup-debian.sh --bench), no line")
                       .arg(PhotoCount),
            true);
    } else {
        const TMedians medians = RunInterleaved(
            5, [&] { return readAndSet(oursFd, names); },
            [&] { return TimeMs([&] {
                      runPeer({ jhead, "-q", "-ft" }, theirs, names);
                  }); });
        const double ratio = medians.Ratio();
        met = ReportLine(QStringLiteral("photo-date change %1: stampkin %2, jhead -ft %3, "
                                        "ratio %4 (target <= 1.5)")
                             .arg(PhotoCount)
                             .arg(FormatMs(medians.subject), FormatMs(medians.floor))
                             .arg(ratio, 0, 'f', 2),
                  ratio <= 1.5)
            && met;
    }

    // exiftool takes some milliseconds a file: a few hundred of the photos
    // tell its time per file.
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        ReportLine(QStringLiteral("photo-date against exiftool: exiftool is not installed "
                                  "(tools/setup-debian.sh --test), no line"),
            true);
    } else {
        const QList<QByteArray> some = names.mid(0, ExiftoolCount);
        const TMedians medians = RunInterleaved(
            3, [&] { return readAndSet(oursFd, some); },
            [&] {
                return TimeMs([&] {
                    runPeer(
                        { exiftool, "-q", "-m", "-FileModifyDate<DateTimeOriginal" }, theirs, some);
                });
            });
        const double faster = medians.subject > 0 ? medians.floor / medians.subject : 0;
        met = ReportLine(QStringLiteral("photo-date change %1 against exiftool: stampkin %2, "
                                        "exiftool %3, %4 times faster (target >= 100)")
                             .arg(ExiftoolCount)
                             .arg(FormatMs(medians.subject), FormatMs(medians.floor))
                             .arg(faster, 0, 'f', 0),
                  faster >= 100)
            && met;
    }

    // The preview of the dialog, filled in slices while it takes events,
    // against the plan built in one loop.
    TAdjustSettings& session = TAdjustDatesDialog::SessionSettings();
    const TAdjustSettings kept = session;
    session = TAdjustSettings {};
    session.source = TAdjustSource::FromMedia;
    QList<TAdjustInput> inputs;
    for (const QByteArray& name : names)
        inputs.append({ name, std::nullopt });
    const QByteArray oursPath = QFile::encodeName(ours);
    met = ReportAgainstFloor(QStringLiteral("photo-date preview %1").arg(PhotoCount),
              RunInterleaved(
                  5,
                  [&] {
                      std::unique_ptr<TAdjustDatesDialog> dialog;
                      const double ms = TimeMs([&] { dialog = showFilled(oursPath, inputs); });
                      // The photos took their dates above: most now have them.
                      int dated = 0;
                      for (const TAdjustEntry& entry : dialog->Plan())
                          dated += isDated(entry) ? 1 : 0;
                      Require(dated == PhotoCount, QStringLiteral("the preview missed photos"));
                      return ms;
                  },
                  [&] {
                      // The same dialog shown over no file, and the plan
                      // built in one loop.
                      int changed = 0;
                      const double shown = TimeMs([&] { showFilled(oursPath, {}); });
                      const double ms = TimeMs([&] {
                          TAdjustPlanner planner(oursPath, session);
                          for (const TAdjustInput& input : inputs)
                              changed += isDated(planner.Plan(input)) ? 1 : 0;
                      });
                      Require(changed == PhotoCount, QStringLiteral("the plan missed photos"));
                      return shown + ms;
                  }),
              1.2)
        && met;
    session = kept;

    ::close(oursFd);
    return met;
}
