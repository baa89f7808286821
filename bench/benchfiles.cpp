// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchfiles.h"

#include <array>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "harness.h"
#include "mainwindow/mainwindow.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "settings/settings.h"

namespace {
// A folder of someone's photos, papers and downloads rather than one
// pattern: the sort then has common prefixes, case to ignore and names
// that are not ASCII.
constexpr std::array<const char*, 8> Stems { "IMG_", "report-", "Notes ", "data_", "Photo",
    "Ärger ", "invoice", "bébé-" };
constexpr std::array<const char*, 6> Extensions { ".jpg", ".TXT", ".pdf", ".Csv", ".tar.gz", "" };

QByteArray benchFileName(int index)
{
    // The number is scattered so that creation order is not name order.
    const quint32 scattered = quint32(index) * 2654435761u % 1000003u;
    // Index 1 scatters to 427799 and gives report-4277991.jpg. The stem changes with each index,
    // the extension with each third one, so every pair of the two turns up within 72 files.
    return QByteArray(Stems[size_t(index) % Stems.size()]) + QByteArray::number(scattered)
        + QByteArray::number(index) + Extensions[size_t(index / 3) % Extensions.size()];
}
} // namespace

TTmpfsFolder::TTmpfsFolder(const QString& path)
    : m_path(path)
{
    Require(QDir().mkpath(path), QStringLiteral("cannot make ") + path);
    const QByteArray bytes = QFile::encodeName(path);
    // A refused mount, as for a user without the privilege, is no error: /dev/shm is tried next.
    // The inode limit leaves room for a million files.
    if (::mount("tmpfs", bytes.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            "size=2g,nr_inodes=3m,mode=0755")
        == 0) {
        m_mounted = m_onTmpfs = true;
        return;
    }
    struct statfs shm { };
    if (::statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC) {
        // The folder made above is no longer needed. The process id keeps benches running at the
        // same time apart.
        QDir().rmdir(path);
        m_path = QStringLiteral("/dev/shm/stampkin-bench-%1").arg(::getpid());
        Require(QDir().mkpath(m_path), QStringLiteral("cannot make ") + m_path);
        m_onTmpfs = m_removeWhenDone = true;
    }
}

TTmpfsFolder::~TTmpfsFolder()
{
    // Detaching works even while the process has its current folder in there, where a plain
    // unmount would fail as busy. With neither flag set, the folder is left for its owner to
    // remove.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    else if (m_removeWhenDone)
        QDir(m_path).removeRecursively();
}

QString TTmpfsFolder::Where() const
{
    if (m_mounted)
        return QStringLiteral("on a tmpfs of its own");
    if (m_onTmpfs)
        return QStringLiteral("on tmpfs in /dev/shm");
    return QStringLiteral("in the work folder (no tmpfs)");
}

qint64 BenchFileTime(int index)
{
    // 2001-01-01 00:00 UTC, then about twenty years, even seconds only.
    constexpr qint64 Start = 978307200;
    // Index 1 adds 7777776, the product made even; index 82 is the first to wrap round and adds
    // 7777714. The product needs 64 bits: for a million files it passes the range of int.
    return Start + (qint64(index) * 7'777'777 % 630'000'000) / 2 * 2;
}

void MakeBenchFiles(const QString& folder, int count)
{
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (int i = 0; i < count; ++i) {
        const QByteArray path = base + benchFileName(i);
        // O_EXCL makes a name that already exists a failure, so that a return means count new
        // files.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        Require(fd >= 0, QStringLiteral("cannot make ") + QFile::decodeName(path));
        const struct timespec times[2] = { { BenchFileTime(i), 0 }, { BenchFileTime(i), 0 } };
        Require(
            ::futimens(fd, times) == 0, QStringLiteral("cannot date ") + QFile::decodeName(path));
        ::close(fd);
    }
}

std::unique_ptr<TMainWindow> OpenWindowIn(const QString& folder, const QString& settingsFolder)
{
    ModalTestHooks::Clear();
    ModalTestHooks::SetCloseUnanswered(true);
    TApplication::InstallDefaultErrorDisplay();
    TMainWindow::ExecutablePathOverride = settingsFolder + QStringLiteral("/stampkin");
    SetIniFileName(QString());
    // Set before the window is made, which is to find itself started in this folder. It holds for
    // the whole process and stays so after the return.
    QDir::setCurrent(folder);
    auto window = std::make_unique<TMainWindow>();
    window->show();
    // Lets the events that show() queued run, so that they do not fall into a caller's timing.
    QCoreApplication::processEvents();
    Require(window->FormShown, QStringLiteral("the window did not finish its first show"));
    return window;
}
