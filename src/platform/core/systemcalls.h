// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QList>

// The system calls of the file controls, behind one replaceable table: tests
// make a single call fail with the errno they need (they run as root, where
// permissions alone cannot make a folder unreadable). Each call returns 0 or
// the errno value; EINTR comes back as it is and the callers retry it.
struct TVolumeLabel {
    QByteArray device; // the device node the label names, links resolved
    QByteArray label; // as the system spells it, bytes
};

class TSystemCalls {
public:
    virtual ~TSystemCalls();

    virtual int ChangeDir(const QByteArray& path);
    virtual int CurrentDir(QByteArray& path);
    virtual int OpenDir(const QByteArray& path, DIR*& dir);
    // entry is null at the end of the folder.
    virtual int ReadDir(DIR* dir, const dirent*& entry);
    virtual void CloseDir(DIR* dir);
    // Follows symbolic links, as every file operation of the program does.
    virtual int StatAt(DIR* dir, const char* name, struct stat& info);
    virtual int Stat(const QByteArray& path, struct stat& info);
    // The kernel's table of this process's mounts (mountinfo format).
    virtual int ReadMountTable(QByteArray& contents);
    virtual QList<TVolumeLabel> VolumeLabels();
    // The path with every link resolved; empty when it cannot be resolved.
    virtual QByteArray RealPath(const QByteArray& path);
};

TSystemCalls& SystemCalls();

// Installs a replacement (nullptr puts the real calls back) and returns the
// one it replaces. The caller keeps ownership.
TSystemCalls* SetSystemCalls(TSystemCalls* calls);
