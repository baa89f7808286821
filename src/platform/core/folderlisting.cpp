// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/folderlisting.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/ioerror.h"
#include "platform/core/maskmatch.h"
#include "platform/core/systemcalls.h"

namespace {
// For the system calls' seam, which returns the error number (0: done).
template <typename Call> int retryWhileResultIsEintr(Call&& call)
{
    int error = 0;
    do {
        error = call();
    } while (error == EINTR);
    return error;
}

enum class EntryKind { File, Folder, Other };

class FolderReader {
public:
    explicit FolderReader(const QByteArray& folder)
    {
        if (const int error
            = retryWhileResultIsEintr([&] { return SystemCalls().OpenDir(folder, m_dir); }))
            RaiseInOutError(error);
    }
    ~FolderReader() { SystemCalls().CloseDir(m_dir); }

    TFolderIdentity Identity()
    {
        struct stat info { };
        if (const int error
            = retryWhileResultIsEintr([&] { return SystemCalls().StatAt(m_dir, ".", info); }))
            RaiseInOutError(error);
        return { info.st_dev, info.st_ino };
    }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry that is not hidden, or null at the end.
    const dirent* Next()
    {
        for (;;) {
            const dirent* entry = nullptr;
            if (const int error
                = retryWhileResultIsEintr([&] { return SystemCalls().ReadDir(m_dir, entry); }))
                RaiseInOutError(error);
            if (!entry || entry->d_name[0] != '.')
                return entry;
        }
    }

    // d_type spares a stat for every plain file and folder; only links and
    // file systems that do not fill it in cost one.
    EntryKind Kind(const dirent& entry)
    {
        switch (entry.d_type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_LNK:
        case DT_UNKNOWN:
            break;
        default:
            return EntryKind::Other;
        }
        struct stat info { };
        // A link that leads nowhere, or an entry gone since it was read, is
        // simply not listed.
        if (retryWhileResultIsEintr(
                [&] { return SystemCalls().StatAt(m_dir, entry.d_name, info); }))
            return EntryKind::Other;
        if (S_ISREG(info.st_mode))
            return EntryKind::File;
        return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
    }

private:
    DIR* m_dir = nullptr;
};

} // namespace

namespace {
// Empty until the first folder is entered: until then the process's own
// current directory is the program's.
QByteArray& currentFolder()
{
    static QByteArray folder;
    return folder;
}

QByteArray systemCurrentDirectory()
{
    QByteArray path;
    if (const int error = retryWhileResultIsEintr([&] { return SystemCalls().CurrentDir(path); }))
        RaiseInOutError(error);
    return path;
}
} // namespace

void ChangeDirectory(const QByteArray& folder)
{
    QByteArray target = folder;
    if (!target.startsWith('/')) {
        QByteArray base;
        try {
            base = CurrentDirectory();
        } catch (const EInOutError&) {
        }
        if (!base.isEmpty())
            target = base + (base.endsWith('/') ? "" : "/") + target;
    }
    // Entering the folder checks it and gives the system's spelling of its
    // path; the process leaves it straight away. A volume whose server does
    // not answer would hold the window in the first call, so the calls run
    // aside and a folder that has not answered in time is a drive that is
    // not ready (the calls are left to end on their own).
    struct Entry {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        int error = 0;
        QByteArray resolved;
    };
    const auto entry = std::make_shared<Entry>();
    std::thread([entry, target] {
        int error = retryWhileResultIsEintr([&] { return SystemCalls().ChangeDir(target); });
        QByteArray resolved;
        if (!error) {
            error = retryWhileResultIsEintr([&] { return SystemCalls().CurrentDir(resolved); });
            retryWhileResultIsEintr([] { return SystemCalls().ChangeDir(QByteArrayLiteral("/")); });
        }
        const std::lock_guard<std::mutex> guard(entry->lock);
        entry->finished = true;
        entry->error = error;
        entry->resolved = resolved;
        entry->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(entry->lock);
    if (!entry->done.wait_for(wait, FolderAnswerTime, [&] { return entry->finished; }))
        RaiseInOutError(ETIMEDOUT);
    if (entry->error)
        RaiseInOutError(entry->error);
    currentFolder() = entry->resolved;
}

QByteArray CurrentDirectory()
{
    // A process directory other than "/" was set since (the start, or a
    // test): it is the folder to take.
    const QByteArray system = systemCurrentDirectory();
    if (system != "/" || currentFolder().isEmpty())
        return system;
    return currentFolder();
}

bool VolumeLeftPath(const QByteArray& folder, dev_t device)
{
    QByteArray path = folder;
    for (;;) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash < 0)
            return false;
        path.truncate(qMax<qsizetype>(slash, 1));
        struct stat info { };
        if (SystemCalls().Stat(path, info) == 0)
            return info.st_dev != device;
        if (path == "/")
            return false;
    }
}

TOpenFolder::TOpenFolder(const QByteArray& path, const TFolderIdentity& expected)
{
    do {
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        const int error = errno;
        RaiseInOutError(
            error == ENOENT && expected.IsKnown() && VolumeLeftPath(path, expected.device) ? ENODEV
                                                                                           : error);
    }
    if (!expected.IsKnown())
        return;
    struct stat info { };
    const int error = ::fstat(m_fd, &info) == 0 ? 0 : errno;
    const int mismatch = error ? error
        : info.st_dev != expected.device ? ENODEV
        : info.st_ino != expected.inode  ? ENOENT
                                         : 0;
    if (mismatch) {
        ::close(m_fd);
        m_fd = -1;
        RaiseInOutError(mismatch);
    }
}

TOpenFolder::~TOpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RestoreDirectory(const QByteArray& folder) noexcept
{
    try {
        ChangeDirectory(folder);
    } catch (const Exception&) {
    }
}

QByteArray StartFolder()
{
    try {
        return CurrentDirectory();
    } catch (const EInOutError&) {
        return QByteArrayLiteral("/");
    }
}

QList<QByteArray> ReadFileNames(const QByteArray& folder, const QString& mask,
    const std::function<void()>& onManyNames, TFolderIdentity* identity)
{
    const TFileMask fileMask(mask);
    FolderReader reader(folder);
    if (identity)
        *identity = reader.Identity();
    TSortedNames listing;
    bool many = false;
    std::u32string key;
    while (const dirent* entry = reader.Next()) {
        FileNameKeyInto(entry->d_name, key);
        const int times = fileMask.MatchCount(key);
        if (times > 0 && reader.Kind(*entry) == EntryKind::File)
            listing.Add(QByteArray(entry->d_name), key, times);
        if (!many && listing.Count() > size_t(QuickReadLimit)) {
            many = true;
            if (onManyNames)
                onManyNames();
        }
    }
    return listing.Take();
}

QList<QByteArray> ReadSubfolderNames(const QByteArray& folder)
{
    FolderReader reader(folder);
    TSortedNames listing;
    std::u32string key;
    while (const dirent* entry = reader.Next()) {
        if (reader.Kind(*entry) == EntryKind::Folder) {
            FileNameKeyInto(entry->d_name, key);
            listing.Add(QByteArray(entry->d_name), key);
        }
    }
    return listing.Take();
}
