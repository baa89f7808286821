// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/drivecombobox.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QSocketNotifier>

#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/widgets/comboaccessible.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filepictures.h"

namespace {
QString entryText(const TVolume& volume)
{
    QString text = DisplayFileName(volume.mountPoint);
    if (!volume.label.isEmpty())
        text += QStringLiteral("  [") + volume.label.toUpper() + QLatin1Char(']');
    return text;
}
QAccessibleInterface* driveAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(TDriveComboBox::staticMetaObject.className())
        && object->isWidgetType())
        return new TComboBoxAccessible(static_cast<TDriveComboBox*>(object));
    return nullptr;
}
} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_startFolder(StartFolder())
    , m_drive(DriveOfFolder(m_startFolder))
{
    setInsertPolicy(QComboBox::NoInsert);
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(driveAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    ConnectHandler(this, &QComboBox::activated, this, &TDriveComboBox::DriveActivated);
}

TDriveComboBox::~TDriveComboBox()
{
    if (m_mountTable >= 0)
        ::close(m_mountTable);
}

void TDriveComboBox::WatchMountTable()
{
    if (m_mountTable >= 0)
        return;
    m_mountTable = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountTable < 0)
        return;
    // The kernel marks the table with an exceptional condition (POLLPRI)
    // after every mount or unmount.
    auto* notifier = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // Reading the table to its end takes the mark back.
        char buffer[4096];
        ::lseek(m_mountTable, 0, SEEK_SET);
        while (::read(m_mountTable, buffer, sizeof buffer) > 0) { }
        if (!m_volumes.isEmpty())
            ListVolumes();
    });
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list)
{
    if (m_dirList)
        disconnect(m_dirList, nullptr, this, nullptr);
    m_dirList = list;
    if (list)
        connect(list, &TDirectoryListBox::Change, this, &TDriveComboBox::FollowDirList);
}

// Opening a folder can cross onto another volume (a mount point is a
// folder like any other); the box then shows that volume, as it always shows
// the drive of the folder listed. Its own Change is not raised: the folder
// list's Change has told the window already.
void TDriveComboBox::FollowDirList()
{
    if (!m_dirList)
        return;
    if (m_volumes.isEmpty()) {
        m_drive = DriveOfFolder(m_dirList->Directory());
        return;
    }
    const QByteArray drive = DriveOfFolder(m_dirList->Directory());
    // A volume mounted since the list was read, and not yet seen by the
    // watch, is listed first.
    if (!Drives().contains(drive)) {
        m_drive = drive;
        ListVolumes();
    }
    ShowDrive(drive);
}

QByteArray TDriveComboBox::Drive() const
{
    return m_drive;
}

QByteArray TDriveComboBox::DriveOf(const QByteArray& folder)
{
    return DriveOfFolder(folder);
}

QList<QByteArray> TDriveComboBox::Drives() const
{
    QList<QByteArray> drives;
    for (const TVolume& volume : m_volumes)
        drives.append(volume.mountPoint);
    return drives;
}

void TDriveComboBox::Fill()
{
    WatchMountTable();
    ListVolumes();
    const QByteArray folder = m_dirList ? m_dirList->Directory() : m_startFolder;
    ShowDrive(MountPointOf(folder, m_volumes));
    Q_EMIT Change();
}

void TDriveComboBox::SetDrive(const QByteArray& path)
{
    if (m_volumes.isEmpty())
        ListVolumes();
    const QByteArray drive = MountPointOf(path, m_volumes);
    if (drive == m_drive && currentIndex() >= 0)
        return;
    ChangeDrive(drive);
}

void TDriveComboBox::DriveActivated()
{
    const int index = currentIndex();
    if (index < 0 || index >= m_volumes.size() || m_volumes[index].mountPoint == m_drive)
        return;
    ChangeDrive(m_volumes[index].mountPoint);
}

void TDriveComboBox::ChangeDrive(const QByteArray& drive)
{
    ShowDrive(drive);
    if (m_dirList && MountPointOf(m_dirList->Directory(), m_volumes) != drive) {
        const QByteArray folder = DriveFolder(drive);
        try {
            m_dirList->SetDirectory(folder);
        } catch (const EInOutError&) {
            // The folder last shown there may be gone; the volume itself
            // decides whether it can be entered.
            if (folder == drive)
                throw;
            ForgetDriveFolder(drive);
            m_dirList->SetDirectory(drive);
        }
    }
    Q_EMIT Change();
}

void TDriveComboBox::ListVolumes()
{
    m_volumes = ReadDriveList();
    // The volume shown stays listed even when it has gone meanwhile: the
    // folder list may still be on it.
    if (!m_drive.isEmpty()
        && std::none_of(m_volumes.begin(), m_volumes.end(),
            [this](const TVolume& v) { return v.mountPoint == m_drive; })) {
        TVolume shown;
        shown.mountPoint = m_drive;
        m_volumes.insert(
            std::lower_bound(m_volumes.begin(), m_volumes.end(), shown,
                [](const TVolume& a, const TVolume& b) { return a.mountPoint < b.mountPoint; }),
            shown);
    }
    const QSignalBlocker blocker(this);
    clear();
    for (const TVolume& volume : m_volumes)
        addItem(DrivePicture(volume.kind), entryText(volume));
    setCurrentIndex(int(Drives().indexOf(m_drive)));
}

void TDriveComboBox::ShowDrive(const QByteArray& drive)
{
    m_drive = drive;
    const QSignalBlocker blocker(this);
    setCurrentIndex(int(Drives().indexOf(drive)));
}

void TDriveComboBox::showPopup()
{
    ListVolumes();
    QComboBox::showPopup();
}
