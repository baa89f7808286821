// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QList>
#include <QPointer>

#include "platform/core/volumes.h"

class TDirectoryListBox;

// The drive box: the mounted volumes a user can browse, each with a picture
// of its kind, its mount point and its label in upper case. Choosing another
// volume moves the linked folder list to that volume's current folder (its
// mount point the first time), and when the folder list has followed, Change
// is raised. When the folder list cannot follow, the box already shows the
// new volume and the EInOutError goes on to the application's handler.
// When the folder list moves onto another volume by itself (a mount point is
// a folder like any other), the box shows that volume without raising Change.
// Once filled, the list follows the system's mount table as it changes.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    // Takes the drive of the process's current folder; lists nothing until Fill.
    explicit TDriveComboBox(QWidget* parent = nullptr);
    ~TDriveComboBox() override;

    void SetDirList(TDirectoryListBox* list);

    // The mount point of the volume shown.
    QByteArray Drive() const;
    // Selects the volume that holds path (a mount point selects itself). The
    // volume already shown: nothing happens and nothing is raised. Another
    // one: the box shows it, the folder list moves to its current folder
    // unless it is already on that volume, then Change is raised.
    void SetDrive(const QByteArray& path);

    // The first listing at the window's first show: lists the volumes,
    // selects the drive of the folder list's folder and raises Change.
    void Fill();

    // The mount point of the volume that holds folder (the longest mount
    // point that is a leading folder path of it), from the system's table.
    static QByteArray DriveOf(const QByteArray& folder);

    // The mount point each entry stands for, in list order.
    QList<QByteArray> Drives() const;

Q_SIGNALS:
    void Change();

protected:
    // The list is read again before it opens, so that a volume mounted
    // meanwhile can be chosen.
    void showPopup() override;

private:
    void DriveActivated();
    void FollowDirList();
    void ChangeDrive(const QByteArray& drive);
    void ListVolumes();
    void ShowDrive(const QByteArray& drive);

    void WatchMountTable();

    QByteArray m_startFolder;
    QByteArray m_drive;
    QList<TVolume> m_volumes;
    QPointer<TDirectoryListBox> m_dirList;
    // The kernel's mount table, open for its change signal; -1 when it
    // cannot be watched (the list is then read again when dropped down).
    int m_mountTable = -1;
};
