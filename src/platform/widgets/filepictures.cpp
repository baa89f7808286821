// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/filepictures.h"

#include <QApplication>
#include <QStyle>

namespace {
QIcon picture(const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(
        QLatin1String(themeName), QApplication::style()->standardIcon(fallback));
}
} // namespace

QIcon FilePicture()
{
    return picture("text-x-generic", QStyle::SP_FileIcon);
}

QIcon FolderPicture(bool open)
{
    return open ? picture("folder-open", QStyle::SP_DirOpenIcon)
                : picture("folder", QStyle::SP_DirClosedIcon);
}

QIcon DrivePicture(TVolumeKind kind)
{
    switch (kind) {
    case TVolumeKind::Removable:
        return picture("drive-removable-media", QStyle::SP_DriveFDIcon);
    case TVolumeKind::Optical:
        return picture("drive-optical", QStyle::SP_DriveCDIcon);
    case TVolumeKind::Network:
        return picture("folder-remote", QStyle::SP_DriveNetIcon);
    case TVolumeKind::Memory:
        return picture("media-flash", QStyle::SP_DriveHDIcon);
    case TVolumeKind::Fixed:
        break;
    }
    return picture("drive-harddisk", QStyle::SP_DriveHDIcon);
}
