// SPDX-License-Identifier: GPL-3.0-or-later
#include "opening/pathopening.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include "platform/core/filenames.h"
#include "platform/core/folderlisting.h"

namespace {

struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderId&) const = default;
};

// What looking at a folder gave: its identity, or the system's error.
struct FolderLook {
    FolderId id;
    int error = 0;
};

QString systemReason(int error)
{
    // A volume that did not answer in time (folderlisting.h).
    if (error == ETIMEDOUT)
        return QCoreApplication::translate("PathOpening", "Drive not ready");
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArrayView parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayView("/") : QByteArrayView(path).first(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

TOpening PlanOpening(const QList<QByteArray>& paths, const QByteArray& workingFolder)
{
    // One pass over the paths, each looked at once; the folders that hold
    // the files given are looked at once each, however many files they
    // hold, and a name is known to be taken without searching the list.
    TOpening plan;
    FolderId opened;
    QHash<QByteArray, FolderLook> folders;
    QSet<QByteArray> taken;
    // Files given together are mostly of one folder, given one after another.
    QByteArray lastFolder;
    FolderLook lastLook;
    const auto lookAtFolder = [&](QByteArrayView folderPath) {
        if (!lastFolder.isNull() && folderPath == lastFolder)
            return lastLook;
        lastFolder = folderPath.toByteArray();
        auto known = folders.constFind(lastFolder);
        if (known == folders.constEnd()) {
            struct stat info { };
            const int error = StatOnVolume(lastFolder, info);
            known = folders.insert(
                lastFolder, FolderLook { FolderId { info.st_dev, info.st_ino }, error });
        }
        lastLook = *known;
        return lastLook;
    };
    // Every path is looked at under the volumes' time limit, all in one
    // work: one that does not answer is "Drive not ready", and so are the
    // others on its volume.
    QList<QByteArray> absolute;
    absolute.reserve(paths.size());
    for (const QByteArray& given : paths) {
        absolute.append(given.isEmpty() || (!given.startsWith('/') && workingFolder.isEmpty())
                ? QByteArray()
                : given.startsWith('/') ? given
                                        : JoinPath(workingFolder, given));
    }
    QList<int> errors;
    QList<struct stat> infos;
    StatPathsOnVolume(absolute, errors, infos);
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QByteArray& given = paths[index];
        if (given.isEmpty()) {
            plan.problems.append({ given, systemReason(ENOENT) });
            continue;
        }
        if (!given.startsWith('/') && workingFolder.isEmpty()) {
            plan.problems.append({ given, systemReason(ENOENT) });
            continue;
        }
        const QByteArray& path = absolute[index];
        const struct stat& info = infos[index];
        if (const int error = errors[index]; error != 0) {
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
        const QByteArrayView folderPath = isFolder ? QByteArrayView(path) : parentOf(path);
        if (!isFolder) {
            const FolderLook parent = lookAtFolder(folderPath);
            if (parent.error != 0) {
                plan.problems.append({ given, systemReason(parent.error) });
                continue;
            }
            folder = parent.id;
        }
        if (plan.folder.isEmpty()) {
            plan.folder = folderPath.toByteArray();
            opened = folder;
        } else if (!(folder == opened)) {
            plan.leftOut.append(given);
            continue;
        }
        if (isFolder)
            continue;
        QByteArray name = nameOf(path);
        if (!taken.contains(name)) {
            taken.insert(name);
            plan.fileNames.append(std::move(name));
        }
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
        if (lines.size() == maxLines) {
            lines.append(QCoreApplication::translate("PathOpening", "and %1 more")
                             .arg(paths.size() - maxLines));
            break;
        }
        lines.append(DisplayFileName(path));
    }
    return lines.join(QLatin1Char('\n'));
}
