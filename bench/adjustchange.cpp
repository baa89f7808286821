// SPDX-License-Identifier: GPL-3.0-or-later
// Adjust Dates' write: the dialog's plan of 10,000 files (a shift of a day,
// back and forth, so that every run changes every file) walked from its OK
// to the end of the command, against the window's own Change of the same
// files to one instant, timed from its question's OK to the end. Both write
// through the same walk and journal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include "adjustdates/adjustdatesdialog.h"
#include "benchfiles.h"
#include "benchmarks.h"
#include "filetime/localtime.h"
#include "harness.h"
#include "mainwindow/mainwindow.h"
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
} // namespace

bool BenchAdjustChange(const TBenchFolders& folders)
{
    std::unique_ptr<TMainWindow> window = OpenWindowIn(folders.small, folders.settings);
    TFileListBox& list = *window->FileListBox;
    Require(list.Count() == SmallCount, QStringLiteral("the window missed files"));
    const QByteArray first = list.Item(0);
    const int folder
        = ::open(QFile::encodeName(folders.small).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folder >= 0, QStringLiteral("cannot open the folder"));

    int run = 0;
    const auto adjust = [&] {
        const qint64 shift = run++ % 2 == 0 ? Day : -Day;
        const qint64 before = modifiedAt(folder, first);
        TAdjustDatesDialog::SessionSettings() = TAdjustSettings {};
        TAdjustDatesDialog::SessionSettings().shiftSeconds = shift;
        qint64 okAt = 0;
        ModalTestHooks::Clear();
        ModalTestHooks::Enqueue([&](QDialog& dialog) {
            auto& adjustDialog = static_cast<TAdjustDatesDialog&>(dialog);
            while (!adjustDialog.Filled())
                QCoreApplication::processEvents();
            okAt = MonotonicNs();
            adjustDialog.Buttons->button(QDialogButtonBox::Ok)->click();
        });
        window->MnuFileAdjustDatesClick();
        const double ms = double(MonotonicNs() - okAt) / 1e6;
        Require(okAt != 0 && ModalTestHooks::ShownMessages().isEmpty()
                && modifiedAt(folder, first) == before + shift,
            QStringLiteral("Adjust Dates did not shift the files"));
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
    const bool met = ReportAgainstFloor(QStringLiteral("adjust-dates shift %1").arg(SmallCount),
        RunInterleaved(5, adjust, change), 1.3);
    ::close(folder);
    return met;
}
