// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A path of the system held in a QString without losing a byte: valid UTF-8
// is decoded as usual, and every other byte 0xNN becomes the lone surrogate
// U+DCNN, which valid UTF-8 never yields. EncodeLocalPath gives the same bytes
// back, so a folder whose name is not UTF-8 can still be opened by its path.
// (QFile::decodeName turns such bytes into U+FFFD, and the path is lost.)
QString DecodeLocalPath(QByteArrayView bytes);
QByteArray EncodeLocalPath(const QString& path);

// The path for a message: each byte that is not UTF-8 as "\xNN".
QString DisplayLocalPath(const QString& path);

// The folder of a path in bytes ("." for a bare name, "/" for a name in the root).
QByteArray FolderOfLocalPath(const QByteArray& path);
// The path with every link and "." or ".." resolved; the path itself when it
// cannot be resolved (it does not exist, say).
QByteArray CanonicalLocalPath(const QByteArray& path);

// The running executable's path as the system gives it (/proc/self/exe),
// decoded as above; empty when it cannot be read.
QString ExecutableLocalPath();
