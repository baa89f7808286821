// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QByteArray>
#include <QList>

// Folder entries of every kind for the listing tests, made with the system
// calls on raw bytes (names need not be UTF-8).
namespace FixtureFiles {

inline bool MakeFile(const QByteArray& path, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return fd >= 0 && ::close(fd) == 0 && ::chmod(path.constData(), mode) == 0;
}

inline bool MakeFolder(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

inline bool MakeLink(const QByteArray& target, const QByteArray& path)
{
    return ::symlink(target.constData(), path.constData()) == 0;
}

inline bool MakeFifo(const QByteArray& path)
{
    return ::mkfifo(path.constData(), 0644) == 0;
}

// A bound socket leaves its entry behind once closed.
inline bool MakeSocket(const QByteArray& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

inline bool MakeFiles(const QByteArray& folder, const QList<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        if (!MakeFile(folder + '/' + name))
            return false;
    }
    return true;
}

} // namespace FixtureFiles
