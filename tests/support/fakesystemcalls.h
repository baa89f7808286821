// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>

#include <QByteArray>
#include <QHash>
#include <QList>

#include "platform/core/systemcalls.h"

// The real system calls, except where a test asks one of them to fail or to
// answer otherwise. Installed for the lifetime of the object.
class FakeSystemCalls : public TSystemCalls {
public:
    struct Failure {
        int error = 0;
        int skip = 0; // successful calls before the failures start
        int times = -1; // failures before it works again; -1 for ever
    };

    FakeSystemCalls() { m_previous = SetSystemCalls(this); }
    ~FakeSystemCalls() override { SetSystemCalls(m_previous); }
    FakeSystemCalls(const FakeSystemCalls&) = delete;
    FakeSystemCalls& operator=(const FakeSystemCalls&) = delete;

    // Keyed by the exact path the caller passes.
    QHash<QByteArray, Failure> changeDirFailures;
    QHash<QByteArray, Failure> openDirFailures;
    QHash<QByteArray, Failure> statFailures;
    // Every path given to Stat, in order.
    QList<QByteArray> statPaths;
    // Fails every folder's ReadDir once that many entries were returned.
    int readDirFailAfter = -1;
    int readDirError = 0;
    // Pretends the file system fills in no d_type.
    bool hideEntryTypes = false;
    // Runs at every ReadDir, before it answers.
    std::function<void()> onReadDir;
    int statAtCalls = 0;

    // A mountinfo text in place of the system's, when set.
    QByteArray mountTable;
    QList<TVolumeLabel> labels;

    // One mountinfo line.
    static QByteArray MountLine(
        const QByteArray& mountPoint, const QByteArray& type, const QByteArray& source)
    {
        QByteArray escaped = mountPoint;
        escaped.replace("\\", "\\134").replace(" ", "\\040");
        return "25 1 8:1 / " + escaped + " rw,relatime shared:1 - " + type + ' ' + source + " rw\n";
    }

    int ChangeDir(const QByteArray& path) override
    {
        if (const int error = take(changeDirFailures, path))
            return error;
        return TSystemCalls::ChangeDir(path);
    }
    int OpenDir(const QByteArray& path, DIR*& dir) override
    {
        if (const int error = take(openDirFailures, path)) {
            dir = nullptr;
            return error;
        }
        const int error = TSystemCalls::OpenDir(path, dir);
        m_entriesRead[dir] = 0;
        return error;
    }
    int ReadDir(DIR* dir, const dirent*& entry) override
    {
        if (onReadDir)
            onReadDir();
        if (readDirFailAfter >= 0 && m_entriesRead.value(dir) >= readDirFailAfter) {
            entry = nullptr;
            return readDirError;
        }
        const int error = TSystemCalls::ReadDir(dir, entry);
        if (entry) {
            ++m_entriesRead[dir];
            if (hideEntryTypes) {
                // Field by field: the system's record may be shorter than a dirent.
                m_entry.d_ino = entry->d_ino;
                m_entry.d_type = DT_UNKNOWN;
                const size_t length
                    = std::min(std::strlen(entry->d_name), sizeof m_entry.d_name - 1);
                std::memcpy(m_entry.d_name, entry->d_name, length);
                m_entry.d_name[length] = '\0';
                entry = &m_entry;
            }
        }
        return error;
    }
    void CloseDir(DIR* dir) override
    {
        m_entriesRead.remove(dir);
        TSystemCalls::CloseDir(dir);
    }
    int StatAt(DIR* dir, const char* name, struct stat& info) override
    {
        ++statAtCalls;
        return TSystemCalls::StatAt(dir, name, info);
    }
    int Stat(const QByteArray& path, struct stat& info) override
    {
        statPaths.append(path);
        if (const int error = take(statFailures, path))
            return error;
        return TSystemCalls::Stat(path, info);
    }
    int ReadMountTable(QByteArray& contents) override
    {
        if (mountTable.isNull())
            return TSystemCalls::ReadMountTable(contents);
        contents = mountTable;
        return 0;
    }
    QList<TVolumeLabel> VolumeLabels() override { return labels; }

private:
    static int take(QHash<QByteArray, Failure>& failures, const QByteArray& path)
    {
        const auto found = failures.find(path);
        if (found == failures.end())
            return 0;
        Failure& failure = *found;
        if (failure.skip > 0) {
            --failure.skip;
            return 0;
        }
        if (failure.times == 0)
            return 0;
        if (failure.times > 0)
            --failure.times;
        return failure.error;
    }

    TSystemCalls* m_previous = nullptr;
    QHash<DIR*, int> m_entriesRead;
    dirent m_entry {};
};
