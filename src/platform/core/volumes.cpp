// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/volumes.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <QHash>
#include <QSet>

#include "platform/core/systemcalls.h"

namespace {
// Turns the kernel's mount table into the list of drives to choose from, and finds the volume a
// folder lies on. ParseMountTable reads the text, BrowsableVolumes filters and sorts the entries,
// and ReadDriveList adds the disk labels. While a TMountTableSnapshot lives, ReadMountedVolumes
// answers from a list read once. A separate map, kept for the whole run, holds a folder for each
// mount point.
const QByteArray Root = QByteArrayLiteral("/");

// File systems that hold no user files: the kernel's views of itself and the
// helpers of the desktop session.
const QSet<QByteArray>& pseudoFileSystems()
{
    static const QSet<QByteArray> types = {
        "proc",
        "sysfs",
        "cgroup",
        "cgroup2",
        "devpts",
        "mqueue",
        "debugfs",
        "tracefs",
        "securityfs",
        "pstore",
        "bpf",
        "configfs",
        "fusectl",
        "hugetlbfs",
        "autofs",
        "binfmt_misc",
        "efivarfs",
        "rpc_pipefs",
        "nsfs",
        "selinuxfs",
        "devtmpfs",
        "fuse.gvfsd-fuse",
        "fuse.portal",
        "nfsd",
    };
    return types;
}

const QSet<QByteArray>& networkFileSystems()
{
    // Being listed here decides only the kind; it does not hide a volume as the list above does.
    static const QSet<QByteArray> types = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs",
        "9p", "afs", "ceph", "glusterfs", "fuse.rclone", "davfs" };
    return types;
}

// mountinfo writes blanks, tabs, newlines and backslashes as "\ooo".
QByteArray unescapeMountField(const QByteArray& field)
{
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray result;
    result.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // All three octal digits must be there, otherwise the backslash is kept. "\040" gives 4 <<
        // 3 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1])
            && isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            result += char(
                ((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        result += field[i];
    }
    return result;
}

TVolumeKind kindOf(const QByteArray& fsType, const QByteArray& mountPoint)
{
    if (fsType == "iso9660" || fsType == "udf")
        return TVolumeKind::Optical;
    // The type is tested before the place, so a network share mounted below /media is Network and
    // not Removable.
    if (networkFileSystems().contains(fsType))
        return TVolumeKind::Network;
    if (fsType == "tmpfs" || fsType == "ramfs")
        return TVolumeKind::Memory;
    if (IsInFolder(mountPoint, "/media") || IsInFolder(mountPoint, "/run/media"))
        return TVolumeKind::Removable;
    return TVolumeKind::Fixed;
}

QHash<QByteArray, QByteArray>& driveFolders()
{
    static QHash<QByteArray, QByteArray> folders;
    return folders;
}
} // namespace

QList<TVolume> ParseMountTable(const QByteArray& mountInfo)
{
    QList<TVolume> mounts;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so type and source are counted from the "-". Index
        // 6 is its earliest place: in "36 35 98:0 / /mnt rw - ext4 /dev/sda1 rw" it stands there,
        // with the type at 7 and the source at 8.
        const qsizetype separator = fields.indexOf("-", 6);
        // Also skips the empty piece that split leaves after the last line end.
        if (fields.size() < 5 || separator < 0 || separator + 2 >= fields.size())
            continue;
        TVolume volume;
        // Decoded only after the line was split, as a decoded blank would break the field in two.
        volume.mountPoint = unescapeMountField(fields[4]);
        volume.fsType = fields[separator + 1];
        volume.source = unescapeMountField(fields[separator + 2]);
        volume.kind = kindOf(volume.fsType, volume.mountPoint);
        mounts.append(volume);
    }
    return mounts;
}

bool IsBrowsableVolume(const TVolume& volume)
{
    if (pseudoFileSystems().contains(volume.fsType))
        return false;
    const QByteArray& point = volume.mountPoint;
    // Needed besides the type test: a tmpfs on /dev/shm has a type that is not listed as pseudo.
    if (IsInFolder(point, "/proc") || IsInFolder(point, "/sys") || IsInFolder(point, "/dev"))
        return false;
    // The session's run-time folders; removable media mounted below /run/media stay.
    if (volume.kind == TVolumeKind::Memory && IsInFolder(point, "/run"))
        return false;
    return true;
}

QList<TVolume> BrowsableVolumes(const QList<TVolume>& mounts)
{
    QList<TVolume> volumes;
    for (const TVolume& mount : mounts) {
        if (!IsBrowsableVolume(mount))
            continue;
        // A later entry for the same mount point replaces the earlier one, since a mount hides
        // what was mounted there before.
        const auto same = std::find_if(volumes.begin(), volumes.end(),
            [&](const TVolume& v) { return v.mountPoint == mount.mountPoint; });
        if (same != volumes.end())
            *same = mount;
        else
            volumes.append(mount);
    }
    // The root is added when no entry names it, so the result is never empty, not even for an
    // empty mount list.
    if (std::none_of(
            volumes.begin(), volumes.end(), [](const TVolume& v) { return v.mountPoint == Root; }))
        volumes.append(TVolume { Root, {}, {}, TVolumeKind::Fixed, {} });
    std::sort(volumes.begin(), volumes.end(), [](const TVolume& a, const TVolume& b) {
        // "/" sorts before every other absolute path in byte order already.
        return a.mountPoint < b.mountPoint;
    });
    return volumes;
}

namespace {
struct SnapshotState {
    bool active = false;
    // No value until the first read, so a snapshot during which nobody asks for the volumes never
    // reads the table.
    std::optional<QList<TVolume>> volumes;
};
SnapshotState& snapshot()
{
    static SnapshotState state;
    return state;
}

QList<TVolume> readMountedVolumesNow()
{
    QByteArray table;
    int error = 0;
    do {
        error = SystemCalls().ReadMountTable(table);
    } while (error == EINTR);
    // After an error the table may be incomplete and is not parsed; the list is then just "/".
    return BrowsableVolumes(error ? QList<TVolume>() : ParseMountTable(table));
}
} // namespace

// Snapshots may be nested. Only the one that found none active clears the state at its end, so an
// inner one leaves the stored list to the outer; they must therefore end in reverse order of
// creation.
TMountTableSnapshot::TMountTableSnapshot()
    : m_outermost(!snapshot().active)
{
    snapshot().active = true;
}

TMountTableSnapshot::~TMountTableSnapshot()
{
    if (m_outermost)
        snapshot() = SnapshotState {};
}

QList<TVolume> ReadMountedVolumes()
{
    SnapshotState& state = snapshot();
    if (!state.active)
        return readMountedVolumesNow();
    // A mount made or removed after this read stays unseen until the outermost snapshot ends.
    if (!state.volumes)
        state.volumes = readMountedVolumesNow();
    // Returned by value, so the labels that ReadDriveList fills in do not reach the stored list.
    return *state.volumes;
}

QList<TVolume> ReadDriveList()
{
    // Nothing here touches a volume: one whose server does not answer would
    // hold the window. A mount point that cannot be entered shows its error
    // when it is chosen.
    QList<TVolume> volumes = ReadMountedVolumes();
    // Read on every call, even during a snapshot, which covers only the mount table.
    const QList<TVolumeLabel> labels = SystemCalls().VolumeLabels();
    if (!labels.isEmpty()) {
        for (TVolume& volume : volumes) {
            // Only device nodes are resolved; a network source is no path.
            QByteArray device;
            // The labels carry resolved device paths, so a source that is itself a link, as those
            // in /dev/mapper often are, would not compare equal without this.
            if (volume.source.startsWith("/dev/"))
                device = SystemCalls().RealPath(volume.source);
            // A source that is no device node, or could not be resolved, is compared as it is
            // written.
            if (device.isEmpty())
                device = volume.source;
            for (const TVolumeLabel& label : labels) {
                // The search does not stop at a match, so of several labels for one device the
                // last one stays.
                if (label.device == device)
                    volume.label = QString::fromUtf8(label.label);
            }
        }
    }
    return volumes;
}

bool IsInFolder(const QByteArray& folder, const QByteArray& prefix)
{
    // The general test looks for a slash right after the prefix, which fails for "/": in "/home"
    // an "h" follows.
    if (prefix == Root)
        return folder.startsWith('/');
    // The slash keeps "/media2" out of "/media". The index is in range: a folder that starts with
    // the prefix and is not equal to it is longer.
    return folder == prefix || (folder.startsWith(prefix) && folder[prefix.size()] == '/');
}

QByteArray MountPointOf(const QByteArray& folder, const QList<TVolume>& volumes)
{
    QByteArray best = Root;
    for (const TVolume& volume : volumes) {
        // The longest mount point wins, whatever the order of the list: with "/" and "/home"
        // mounted, "/home/a" belongs to "/home". "/" is the answer when nothing else fits.
        if (volume.mountPoint.size() > best.size() && IsInFolder(folder, volume.mountPoint))
            best = volume.mountPoint;
    }
    return best;
}

QByteArray DriveOfFolder(const QByteArray& folder)
{
    // Outside a snapshot each call reads the mount table anew; hold one around a series of calls.
    return MountPointOf(folder, ReadMountedVolumes());
}

void RememberDriveFolder(const QByteArray& mountPoint, const QByteArray& folder)
{
    // Replaces a folder remembered earlier for the same mount point.
    driveFolders().insert(mountPoint, folder);
}

void ForgetDriveFolder(const QByteArray& mountPoint)
{
    driveFolders().remove(mountPoint);
}

QByteArray DriveFolder(const QByteArray& mountPoint)
{
    // Without a remembered folder the mount point itself is the answer.
    return driveFolders().value(mountPoint, mountPoint);
}
