// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window at its design size to a PNG, for anyone without a
// display (and for the README's picture):
//   QT_QPA_PLATFORM=offscreen stampkin-screenshot out.png [folder]
// The window lists the given folder (default: the current one).
//   QT_QPA_PLATFORM=offscreen stampkin-screenshot --undo out.png
// changes a few files of its own (in a temporary folder, with a journal of
// its own), then shows the File menu offering Undo beside the next Change's
// question with its details open.
//   QT_QPA_PLATFORM=offscreen stampkin-screenshot --adjust-dates out.png
// shows the Adjust Dates dialog taking the dates of a few files of its own
// from their names.
#include <cstdio>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

#include "adjustdates/adjustdatesdialog.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/translations.h"
#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

namespace {
QDateTime local(int y, int m, int d, int h, int mi)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi));
}

bool makeFile(const QString& path, const QDateTime& modified)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { modified.toSecsSinceEpoch(), 0 } };
    const bool ok = ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}

// The File menu offering Undo after a Change, and the next Change's question
// with its details shown, side by side.
QImage undoAndDetails(const QString& folder)
{
    const struct {
        const char* name;
        QDateTime modified;
    } files[] = {
        { "holiday-01.jpg", local(2024, 7, 14, 9, 12) },
        { "holiday-02.jpg", local(2024, 7, 14, 9, 15) },
        { "holiday-03.jpg", local(2024, 7, 15, 18, 40) },
        { "notes.txt", local(2024, 7, 20, 8, 30) },
        { "route.gpx", local(2024, 7, 20, 8, 30) },
    };
    for (const auto& file : files) {
        if (!makeFile(folder + QLatin1Char('/') + QLatin1String(file.name), file.modified))
            return {};
    }
    if (!QDir::setCurrent(folder))
        return {};
    TMainWindow window;
    window.show();
    window.resize(TMainWindow::DesignClientWidth, window.height());
    QCoreApplication::processEvents();

    // A first Change, of the first file only, is what Undo offers to take back.
    window.FileListBox->SetSelected(0, true);
    window.GrpSetTo->SetItemIndex(smSpecified);
    window.DatePicker->SetDateTime(DateTimeFromParts(QDate(2024, 7, 1), QTime(12, 0)));
    window.TimePicker->SetDateTime(DateTimeFromParts(QDate(2024, 7, 1), QTime(12, 0)));
    ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
    window.MnuFileChangeClick();
    window.FileListBox->SetAllSelected(false);

    // The next one: every file to the time of the last two.
    window.GrpSetTo->SetItemIndex(smSpecified);
    window.DatePicker->SetDateTime(DateTimeFromParts(QDate(2024, 7, 20), QTime(8, 30)));
    window.TimePicker->SetDateTime(DateTimeFromParts(QDate(2024, 7, 20), QTime(8, 30)));
    QImage question;
    ModalTestHooks::Enqueue([&question](QDialog& dialog) {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->text().startsWith(QStringLiteral("Show Details")))
                button->click();
        }
        dialog.adjustSize();
        QCoreApplication::processEvents();
        question = dialog.grab().toImage();
        dialog.reject();
    });
    window.MnuFileChangeClick();

    window.MnuFileClick();
    window.MnuFile->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    QCoreApplication::processEvents();
    window.MnuFile->setActiveAction(window.MnuFileUndo);
    QCoreApplication::processEvents();
    const QImage menu = window.MnuFile->grab().toImage();
    window.MnuFile->hide();
    const QImage main = window.grab().toImage();

    const int gap = 16;
    QImage picture(main.width() + gap + question.width(), qMax(main.height(), question.height()),
        QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, main);
    painter.drawImage(4, window.menuBar()->height(), menu);
    painter.drawImage(main.width() + gap, 0, question);
    return picture;
}
// The Adjust Dates dialog over files named by phones and chat programs.
QImage adjustDates(const QString& folder)
{
    const char* const names[]
        = { "IMG_20240714_091200.jpg", "IMG_20240714_091533.jpg", "PXL_20240715_184012345.jpg",
              "IMG-20240716-WA0003.jpg", "Screenshot_2024-07-17-08-30-00.png", "notes.txt" };
    QList<TAdjustInput> files;
    for (const char* name : names) {
        if (!makeFile(folder + QLatin1Char('/') + QLatin1String(name), local(2024, 8, 2, 10, 0)))
            return {};
        files.append({ QByteArray(name), std::nullopt });
    }
    TAdjustDatesDialog::SessionSettings().source = TAdjustSource::FromName;
    TAdjustDatesDialog dialog(QFile::encodeName(folder), files);
    dialog.show();
    while (!dialog.Filled())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return dialog.grab().toImage();
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // In the user's language, as the program shows it (the C locale: English).
    InstallTranslations();
    if (argc < 2) {
        std::fprintf(stderr,
            "usage: %s out.png [folder] | --undo out.png | --adjust-dates out.png\n", argv[0]);
        return 2;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--adjust-dates") {
        TApplication::SetTitle(QStringLiteral("Stampkin"));
        const QString out = QDir::current().absoluteFilePath(QFile::decodeName(argv[2]));
        QTemporaryDir scratch;
        const QImage picture = adjustDates(scratch.path());
        if (picture.isNull() || !picture.save(out)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("%s\n", argv[2]);
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--undo") {
        TApplication::SetTitle(QStringLiteral("Stampkin"));
        TApplication::InstallDefaultErrorDisplay();
        ModalTestHooks::SetCloseUnanswered(true);
        // The window works in its own folder: the picture's path is fixed first.
        const QString out = QDir::current().absoluteFilePath(QFile::decodeName(argv[2]));
        QTemporaryDir scratch;
        qputenv("XDG_STATE_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("state"))));
        QDir(scratch.path()).mkdir(QStringLiteral("photos"));
        const QImage picture = undoAndDetails(scratch.filePath(QStringLiteral("photos")));
        if (picture.isNull() || !picture.save(out)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("%s\n", argv[2]);
        std::fflush(stdout);
        return 0;
    }
    if (argc > 2 && ::chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    TApplication::SetTitle(TApplication::ProgramName());
    TApplication::InstallDefaultErrorDisplay();
    ModalTestHooks::SetCloseUnanswered(true);

    TMainWindow window;
    window.show();
    window.resize(TMainWindow::DesignClientWidth, window.height());
    QCoreApplication::processEvents();
    const QString path = QFile::decodeName(argv[1]);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    // The settings are not saved: the picture leaves nothing behind.
    std::fflush(stdout);
    std::_Exit(0);
}
