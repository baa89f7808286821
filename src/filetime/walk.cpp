// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/walk.h"

#include <cerrno>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "filetime/failurereason.h"
#include "platform/core/folderlisting.h"

int ReportedCause(int cause, int folder, const QByteArray& name)
{
    if (cause == EISDIR || cause == EINVAL || cause == ENXIO) {
        struct stat info { };
        if (::fstatat(folder, name.constData(), &info, 0) == 0 && !S_ISREG(info.st_mode))
            return causeNotRegularFile;
    }
    if (cause == EROFS) {
        struct statvfs volume { };
        if (folder >= 0 && ::fstatvfs(folder, &volume) == 0 && (volume.f_flag & ST_RDONLY) == 0)
            return causeMarkedReadOnly;
    }
    return cause;
}

int GoneVolumeCause(int cause, const QByteArray& folder, const QByteArray& name, dev_t device)
{
    // From the file's path: the folder itself is looked at first.
    if ((cause == ENOENT || cause == ENOTDIR) && device != 0
        && VolumeLeftPath(folder + '/' + name, device))
        return ENODEV;
    return cause;
}

void ReleaseFreedMemory()
{
    // The allocator keeps freed small blocks for the next request; a walk
    // of a million files frees hundreds of megabytes at once.
    ::malloc_trim(0);
}
