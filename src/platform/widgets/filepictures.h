// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

#include "platform/core/volumes.h"

// The pictures of the file controls, from the desktop's icon theme where it
// has one and drawn at the size shown otherwise.
QIcon FilePicture();
QIcon FolderPicture(bool open);
QIcon DrivePicture(TVolumeKind kind);
