// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pathopening.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QCoreApplication>

#include "platform/core/filenames.h"
#include "platform/core/folderlisting.h"

namespace {

// Device and inode together identify a folder, so PlanOpening can match two spellings of one
// folder, such as /a/b and /a/b/, that would differ as text.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderId&) const = default;
};

QString systemReason(int error)
{
    // A volume that did not answer in time (folderlisting.h).
    if (error == ETIMEDOUT)
        return QCoreApplication::translate("PathOpening", "Drive not ready");
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray parentOf(const QByteArray& path)
{
    // For /a/b.txt the slash is at 2 and the result is /a; for /b.txt it is at 0, where left(0)
    // would give an empty path, so the root is returned instead.
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

TOpening PlanOpening(const QList<QByteArray>& paths, const QByteArray& workingFolder)
{
    TOpening plan;
    FolderId opened;
    for (const QByteArray& given : paths) {
        if (given.isEmpty()) {
            plan.problems.append({ given, systemReason(ENOENT) });
            continue;
        }
        // A relative path has nothing to be resolved against here, so it is reported like a
        // missing file. The loop goes on after each problem, so one call collects them all.
        if (!given.startsWith('/') && workingFolder.isEmpty()) {
            plan.problems.append({ given, systemReason(ENOENT) });
            continue;
        }
        const QByteArray path = given.startsWith('/') ? given : JoinPath(workingFolder, given);
        struct stat info { };
        if (const int error = StatOnVolume(path, info); error != 0) {
            plan.problems.append({ given, systemReason(error) });
            continue;
        }
        const bool isFolder = S_ISDIR(info.st_mode);
        if (!isFolder && !S_ISREG(info.st_mode)) {
            plan.problems.append({ given,
                QCoreApplication::translate("PathOpening", "neither a folder nor a file") });
            continue;
        }
        // A file is known by the folder that holds its name, not by its target's.
        FolderId folder { info.st_dev, info.st_ino };
        const QByteArray folderPath = isFolder ? path : parentOf(path);
        if (!isFolder) {
            struct stat parent { };
            if (const int error = StatOnVolume(folderPath, parent); error != 0) {
                plan.problems.append({ given, systemReason(error) });
                continue;
            }
            folder = { parent.st_dev, parent.st_ino };
        }
        // The first path that passes the checks decides the folder, and an empty plan.folder means
        // none has yet. Later paths are measured against it: /a/x, /b/y, /a/z give folder /a,
        // names x and z, and /b/y in leftOut, which unlike a problem does not empty the plan.
        if (plan.folder.isEmpty()) {
            plan.folder = folderPath;
            opened = folder;
        } else if (!(folder == opened)) {
            plan.leftOut.append(given);
            continue;
        }
        // A folder given itself adds no name, and a file given twice is listed once.
        if (!isFolder && !plan.fileNames.contains(nameOf(path)))
            plan.fileNames.append(nameOf(path));
    }
    // A plan with problems opens nothing: the caller reports them instead.
    if (!plan.problems.isEmpty()) {
        plan.folder.clear();
        plan.fileNames.clear();
        plan.leftOut.clear();
    }
    return plan;
}

QString LeftOutText(const QList<QByteArray>& paths, int maxLines)
{
    QStringList lines;
    for (const QByteArray& path : paths) {
        // Checked before appending, so the closing line comes on top of maxLines names: five paths
        // with a limit of 3 give three names and "and 2 more", while exactly three paths give no
        // closing line.
        if (lines.size() == maxLines) {
            lines.append(QCoreApplication::translate("PathOpening", "and %1 more")
                             .arg(paths.size() - maxLines));
            break;
        }
        lines.append(DisplayFileName(path));
    }
    return lines.join(QLatin1Char('\n'));
}
