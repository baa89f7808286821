// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The volumes a user can browse stand in for drives: read from the mount
// table, pseudo file systems and the system's own mounts left out, the root
// first, then by mount point.

enum class TVolumeKind { Fixed, Removable, Optical, Network, Memory };

struct TVolume {
    QByteArray mountPoint;
    QByteArray fsType;
    QByteArray source;
    TVolumeKind kind = TVolumeKind::Fixed;
    QString label; // empty when the volume has none

    friend bool operator==(const TVolume&, const TVolume&) = default;
};

// Every mount of a mountinfo text, in its order, escapes ("\040") decoded.
QList<TVolume> ParseMountTable(const QByteArray& mountInfo);

bool IsBrowsableVolume(const TVolume& volume);

// The browsable volumes, the last mount on a mount point winning (it hides
// the ones below it), sorted; the root is always there.
QList<TVolume> BrowsableVolumes(const QList<TVolume>& mounts);

// BrowsableVolumes of the system's table, without further system calls: the
// root alone when the table cannot be read.
QList<TVolume> ReadMountedVolumes();

// While one exists, ReadMountedVolumes answers with the table as it was read
// when the first of them began: the window's creation and first show ask
// for it from several controls, and the system's table is read once for
// them all.
class TMountTableSnapshot {
public:
    TMountTableSnapshot();
    ~TMountTableSnapshot();
    TMountTableSnapshot(const TMountTableSnapshot&) = delete;
    TMountTableSnapshot& operator=(const TMountTableSnapshot&) = delete;

private:
    bool m_outermost = false;
};

// What the drive box lists: ReadMountedVolumes with the mounts that are no
// folders (files bound over files) left out and the labels filled in.
QList<TVolume> ReadDriveList();

// Whether folder is prefix itself or lies below it, a whole folder name at a time.
bool IsInFolder(const QByteArray& folder, const QByteArray& prefix);

// The mount point of the volume folder lies on: the longest one that holds it.
QByteArray MountPointOf(const QByteArray& folder, const QList<TVolume>& volumes);

// The drive of a folder: MountPointOf with the volumes mounted now.
QByteArray DriveOfFolder(const QByteArray& folder);

// Each volume's current folder as the layer remembers it during the run: the
// last folder shown on it, or its mount point before it was visited.
void RememberDriveFolder(const QByteArray& mountPoint, const QByteArray& folder);
void ForgetDriveFolder(const QByteArray& mountPoint);
QByteArray DriveFolder(const QByteArray& mountPoint);
