// SPDX-License-Identifier: GPL-3.0-or-later
// Adjust Dates' write, one line per source: the dialog's plan of 10,000
// files walked from its OK to the end of the command, against the window's
// own Change of the same files to one instant, timed from its question's OK
// to the end. Both write through the same walk and journal. Each run's plan
// changes every file: the shift goes a day back and forth, the other sources
// add a day every other run. The shift works where the other benchmarks'
// files are; the others on 10,000 files of their own on tmpfs (in /dev/shm
// where there is one): photos with their dates, names with a date, and
// files whose twins of the same name are in a folder beside them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "adjustdates/adjustdatesdialog.h"
#include "benchfiles.h"
#include "benchmarks.h"
#include "filetime/localtime.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "mediafixtures.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

namespace {
constexpr qint64 Day = 86'400;

qint64 modifiedAt(int folder, const QByteArray& name)
{
    struct stat info { };
    return ::fstatat(folder, name.constData(), &info, 0) == 0 ? info.st_mtim.tv_sec : -1;
}

void writeFile(const QString& path, const QByteArray& bytes, qint64 modified)
{
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
        QStringLiteral("cannot write ") + path);
    file.close();
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { time_t(modified), 0 } };
    Require(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0,
        QStringLiteral("cannot date ") + path);
}

QByteArray photo(int index)
{
    using namespace mediafixtures;
    const QByteArray date = QString::asprintf(
        "2019:07:%02d 15:%02d:%02d", 1 + index % 28, index / 60 % 60, index % 60)
                                .toLatin1();
    return Jpeg(
        Exif(date, QByteArray::number(index % 1000), index % 2 ? "+02:00" : QByteArray()).Build());
}

QString nameWithDate(int index)
{
    return QString::asprintf(
        "IMG_201907%02d_15%02d%02d_%05d.jpg", 1 + index % 28, index / 60 % 60, index % 60, index);
}

// The window's own Change of every listed file to one instant, and the
// dialog's plan for the source settings(run) gives, in turns.
bool benchSource(const QString& line, const QString& folderPath, const QString& settingsFolder,
    const std::function<TAdjustSettings(int)>& settings)
{
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folderPath, settingsFolder);
    TFileListBox& list = *window->FileListBox;
    Require(list.Count() == SmallCount, QStringLiteral("the window missed files"));
    const QByteArray first = list.Item(0);
    const int folder
        = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folder >= 0, QStringLiteral("cannot open the folder"));

    int run = 0;
    const auto adjust = [&] {
        TAdjustDatesDialog::SessionSettings() = settings(run++);
        qint64 okAt = 0;
        qint64 planned = -1;
        qsizetype changing = 0;
        ModalTestHooks::Clear();
        ModalTestHooks::Enqueue([&](QDialog& dialog) {
            auto& adjustDialog = static_cast<TAdjustDatesDialog&>(dialog);
            while (!adjustDialog.Filled())
                QCoreApplication::processEvents();
            for (const TAdjustEntry& entry : adjustDialog.Plan()) {
                changing += entry.newTime ? 1 : 0;
                if (entry.name == first && entry.newTime)
                    planned = entry.newTime->tv_sec;
            }
            okAt = MonotonicNs();
            adjustDialog.Buttons->button(QDialogButtonBox::Ok)->click();
        });
        window->MnuFileAdjustDatesClick();
        const double ms = double(MonotonicNs() - okAt) / 1e6;
        Require(okAt != 0 && changing == SmallCount && ModalTestHooks::ShownMessages().isEmpty()
                && planned >= 0 && modifiedAt(folder, first) == planned,
            QStringLiteral("Adjust Dates did not change every file: ") + line);
        return ms;
    };
    const auto change = [&] {
        const qint64 target = 1'300'000'000 + Day * (30 + run++ % 2);
        const TDateTime value = *LocalDateTimeOf(target, 0);
        window->GrpSetTo->SetItemIndex(smSpecified);
        window->DatePicker->SetDateTime(value);
        window->TimePicker->SetDateTime(value);
        qint64 okAt = 0;
        ModalTestHooks::Clear();
        ModalTestHooks::Enqueue([&](QDialog& dialog) {
            okAt = MonotonicNs();
            ModalTestHooks::ClickButton(QStringLiteral("OK"))(dialog);
        });
        window->MnuFileChangeClick();
        const double ms = double(MonotonicNs() - okAt) / 1e6;
        Require(okAt != 0 && modifiedAt(folder, first) == target,
            QStringLiteral("the Change command set another time"));
        return ms;
    };
    const bool met = ReportAgainstFloor(line, RunInterleaved(5, adjust, change), 1.3);
    ::close(folder);
    return met;
}

// Every other run a day later, so that each run changes every file.
TAdjustSettings withAdded(TAdjustSettings settings, int run)
{
    settings.addedSeconds = run % 2 == 0 ? 0 : Day;
    return settings;
}
} // namespace

bool BenchAdjustChange(const TBenchFolders& folders)
{
    bool met = benchSource(QStringLiteral("adjust-dates shift %1").arg(SmallCount), folders.small,
        folders.settings, [](int run) {
            TAdjustSettings settings;
            settings.shiftSeconds = run % 2 == 0 ? Day : -Day;
            return settings;
        });

    const QString shm = QStringLiteral("/dev/shm");
    const QString parent = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    QTemporaryDir root(parent + QStringLiteral("/stampkin-adjust-XXXXXX"));
    Require(root.isValid(), QStringLiteral("cannot make a folder in ") + parent);
    const QString photos = root.filePath(QStringLiteral("photos"));
    const QString named = root.filePath(QStringLiteral("named"));
    const QString twins = root.filePath(QStringLiteral("twins"));
    const QString originals = root.filePath(QStringLiteral("originals"));
    for (const QString& folder : { photos, named, twins, originals })
        Require(QDir().mkpath(folder), QStringLiteral("cannot make ") + folder);
    const qint64 now = 1'700'000'000;
    for (int i = 0; i < SmallCount; ++i) {
        const QString photoName = QStringLiteral("DSC_%1.jpg").arg(10000 + i);
        writeFile(photos + '/' + photoName, photo(i), now);
        writeFile(named + '/' + nameWithDate(i), QByteArray(), now);
        writeFile(twins + '/' + photoName, QByteArray(), now);
        writeFile(originals + '/' + photoName, QByteArray(), BenchFileTime(i));
    }

    TAdjustSettings media;
    media.source = TAdjustSource::FromMedia;
    met = benchSource(QStringLiteral("adjust-dates from the photo %1").arg(SmallCount), photos,
              folders.settings, [&](int run) { return withAdded(media, run); })
        && met;
    TAdjustSettings name;
    name.source = TAdjustSource::FromName;
    met = benchSource(QStringLiteral("adjust-dates from the name %1").arg(SmallCount), named,
              folders.settings, [&](int run) { return withAdded(name, run); })
        && met;
    TAdjustSettings twin;
    twin.source = TAdjustSource::FromTwin;
    twin.twinFolder = QFile::encodeName(originals);
    met = benchSource(QStringLiteral("adjust-dates from a twin %1").arg(SmallCount), twins,
              folders.settings, [&](int run) { return withAdded(twin, run); })
        && met;
    return met;
}
