// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Files of the settings tests, written and read as bytes.

// A fresh temporary folder for each test, and the settings file's path in it.
class ScratchFolder {
public:
    bool Renew()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        dir.setPath(m_temp->path());
        ini = dir.filePath(QStringLiteral("stampkin.ini"));
        return m_temp->isValid();
    }

    QDir dir;
    QString ini;

private:
    std::unique_ptr<QTemporaryDir> m_temp;
};

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

// The permission bits, as the system holds them.
inline mode_t modeOf(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Junk of a fixed seed, so that a failure repeats.
inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// A small tmpfs mounted on a folder for as long as the object lives, to be
// filled up: a full disk for real, not a simulated error. Mounting needs
// root; Mount() says why it could not, so that the test can skip.
class SmallFileSystem {
public:
    static constexpr qsizetype PageSize = 4096;

    SmallFileSystem() = default;
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    }

    // Empty when mounted, else the reason.
    QString Mount(const QString& folder, int pages, int inodes)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a tmpfs needs root");
        const QByteArray options = "size=" + QByteArray::number(pages * PageSize)
            + ",nr_inodes=" + QByteArray::number(inodes);
        if (::mount("stampkin-test", QFile::encodeName(folder).constData(), "tmpfs",
                MS_NOSUID | MS_NODEV, options.constData())
            != 0)
            return QStringLiteral("cannot mount a tmpfs here: ")
                + QString::fromLocal8Bit(strerror(errno));
        m_mounted = true;
        m_root = folder;
        return {};
    }

    // Takes every free inode with empty files.
    bool FillInodes()
    {
        for (int i = 0;; ++i) {
            const QByteArray name = QFile::encodeName(m_root) + "/inode-" + QByteArray::number(i);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
    }

    // Takes every free block but freePages pages with one filler file. The
    // filler is made first, so call this after FillInodes only when an inode
    // is left for it, or before it.
    bool FillBlocks(int freePages)
    {
        const QByteArray name = QFile::encodeName(m_root) + "/filler";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(PageSize, 'f');
        off_t size = 0;
        for (;;) {
            const ssize_t written = ::write(fd, page.constData(), size_t(page.size()));
            if (written <= 0)
                break;
            size += written;
        }
        const bool full = errno == ENOSPC;
        const bool freed = ::ftruncate(fd, std::max<off_t>(0, size - freePages * PageSize)) == 0;
        ::close(fd);
        return full && freed;
    }

private:
    bool m_mounted = false;
    QString m_root;
};

inline bool isRoot()
{
    return ::geteuid() == 0;
}
