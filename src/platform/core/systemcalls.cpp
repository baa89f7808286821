// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/systemcalls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/filenames.h"

namespace {
// Makes the real system calls behind a table that can be swapped. Callers reach it through
// SystemCalls, which gives this object until SetSystemCalls installs another. Calls that can
// report a failure return the errno value as their result; VolumeLabels and RealPath give an empty
// result instead.
TSystemCalls realCalls;
// Not owned: a replacement must stay alive for as long as it is installed.
TSystemCalls* installedCalls = &realCalls;

int errnoOf(int result)
{
    // errno means something only after a failure, so it is read only then, and before any other
    // call can change it.
    return result == 0 ? 0 : errno;
}

// The by-label names escape what a file name cannot hold as "\xHH".
QByteArray unescapeLabel(const QByteArray& name)
{
    QByteArray label;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // The size check makes sure that both digits are there. "A\x20B" becomes "A B"; a
        // backslash that starts no such escape is kept as it is.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            bool ok = false;
            const int byte = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                label += char(byte);
                // Together with the loop's own step this passes over all four characters of the
                // escape.
                i += 3;
                continue;
            }
        }
        label += name[i];
    }
    return label;
}
} // namespace

TSystemCalls::~TSystemCalls() = default;

int TSystemCalls::ChangeDir(const QByteArray& path)
{
    return errnoOf(::chdir(path.constData()));
}

int TSystemCalls::CurrentDir(QByteArray& path)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (::getcwd(buffer.data(), size_t(buffer.size())) == nullptr) {
        // ERANGE means that the buffer is too small, and the call is repeated with twice the room.
        // On any other error path is left untouched.
        if (errno != ERANGE)
            return errno;
        buffer.resize(buffer.size() * 2);
    }
    path = QByteArray(buffer.constData());
    return 0;
}

int TSystemCalls::OpenDir(const QByteArray& path, DIR*& dir)
{
    dir = ::opendir(path.constData());
    return dir ? 0 : errno;
}

int TSystemCalls::ReadDir(DIR* dir, const dirent*& entry)
{
    // readdir returns null both at the end of the folder and on an error. Only errno tells them
    // apart, so it must be 0 beforehand.
    errno = 0;
    entry = ::readdir(dir);
    return entry ? 0 : errno;
}

void TSystemCalls::CloseDir(DIR* dir)
{
    ::closedir(dir);
}

int TSystemCalls::StatAt(DIR* dir, const char* name, struct stat& info)
{
    return errnoOf(::fstatat(::dirfd(dir), name, &info, 0));
}

int TSystemCalls::Stat(const QByteArray& path, struct stat& info)
{
    return errnoOf(::stat(path.constData(), &info));
}

int TSystemCalls::ReadMountTable(QByteArray& contents)
{
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    contents.clear();
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            contents.append(buffer, count);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            // An interrupted read goes round the loop again. After any other error contents may
            // hold part of the table, so callers must check the result before using it.
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

QList<TVolumeLabel> TSystemCalls::VolumeLabels()
{
    static const QByteArray folder = QByteArrayLiteral("/dev/disk/by-label");
    QList<TVolumeLabel> labels;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return labels;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Leaves out "." and "..", which are no labels.
        if (name.startsWith('.'))
            continue;
        // A virtual call, so a replacement that overrides only RealPath also changes the devices
        // found here.
        const QByteArray device = RealPath(JoinPath(folder, name));
        // A link that leads nowhere resolves to an empty path and is left out.
        if (!device.isEmpty())
            labels.append({ device, unescapeLabel(name) });
    }
    ::closedir(dir);
    return labels;
}

QByteArray TSystemCalls::RealPath(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

TSystemCalls& SystemCalls()
{
    return *installedCalls;
}

TSystemCalls* SetSystemCalls(TSystemCalls* calls)
{
    TSystemCalls* previous = installedCalls;
    // Never null, so SystemCalls can dereference it unchecked. Passing the returned pointer back
    // later restores the earlier table.
    installedCalls = calls ? calls : &realCalls;
    return previous;
}
