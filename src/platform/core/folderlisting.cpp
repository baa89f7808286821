// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/folderlisting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/ioerror.h"
#include "platform/core/maskmatch.h"
#include "platform/core/systemcalls.h"
#include "platform/core/volumes.h"
#include "platform/core/volumework.h"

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

// Runs on the volume's own thread (volumework.h): every call that answered
// says so.
class FolderReader {
public:
    FolderReader(const QByteArray& folder, TVolumeWork& volume)
        : m_volume(volume)
    {
        if (const int error
            = retryWhileResultIsEintr([&] { return SystemCalls().OpenDir(folder, m_dir); }))
            RaiseInOutError(error);
        m_volume.Answered();
    }
    ~FolderReader() { SystemCalls().CloseDir(m_dir); }

    TFolderIdentity Identity()
    {
        struct stat info { };
        if (const int error
            = retryWhileResultIsEintr([&] { return SystemCalls().StatAt(m_dir, ".", info); }))
            RaiseInOutError(error);
        m_volume.Answered();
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
            m_volume.Answered();
            if (m_volume.Stopped())
                RaiseInOutError(ETIMEDOUT);
            if (!entry || entry->d_name[0] != '.')
                return entry;
        }
    }

    // d_type spares a stat for every plain file and folder; only links and
    // file systems that do not fill it in cost one (LookedUpKind).
    static std::optional<EntryKind> TypeKind(const dirent& entry)
    {
        switch (entry.d_type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_LNK:
        case DT_UNKNOWN:
            return std::nullopt;
        default:
            return EntryKind::Other;
        }
    }

    EntryKind LookedUpKind(const dirent& entry)
    {
        struct stat info { };
        // A link that leads nowhere, or an entry gone since it was read, is
        // simply not listed.
        const int error = retryWhileResultIsEintr(
            [&] { return SystemCalls().StatAt(m_dir, entry.d_name, info); });
        m_volume.Answered();
        if (error)
            return EntryKind::Other;
        if (S_ISREG(info.st_mode))
            return EntryKind::File;
        return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
    }

private:
    TVolumeWork& m_volume;
    DIR* m_dir = nullptr;
};

// One pass over a folder for the file list, the folder list or both.
struct ListingWanted {
    bool files = false;
    bool subfolders = false;
    bool identity = false;
};

// Decodes, matches and gathers the names read: first on the reading thread,
// then, once the folder proves big, on a thread of its own, so that the
// reading of the next names and the work on the last ones overlap.
class TNameGatherer {
public:
    TNameGatherer(const QString& mask, ListingWanted wanted)
        : m_mask(mask)
        , m_files(wanted.files)
        , m_subfolders(wanted.subfolders)
    {
    }
    ~TNameGatherer()
    {
        // A read that failed leaves its names unwanted.
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_queue.clear();
        }
        stopThread();
    }
    TNameGatherer(const TNameGatherer&) = delete;
    TNameGatherer& operator=(const TNameGatherer&) = delete;

    // Whether an entry of this kind can be listed at all (its name unseen).
    bool Wanted(EntryKind kind) const
    {
        return (m_files && kind == EntryKind::File) || (m_subfolders && kind == EntryKind::Folder);
    }

    void Add(const char* name, EntryKind kind)
    {
        if (!m_started) {
            gather(name, kind);
            if (++m_inline == InlineEntries)
                startThread();
            return;
        }
        m_batch.names.append(name, std::strlen(name) + 1);
        m_batch.kinds.push_back(kind);
        if (m_batch.kinds.size() == BatchEntries)
            pushBatch();
    }

    // Whether the mask takes the name; key is the caller's own buffer.
    bool Matches(const char* name, std::u32string& key) const
    {
        FileNameKeyInto(name, key);
        return m_files && m_mask.MatchCount(key) > 0;
    }

    // More than QuickReadLimit files gathered (read on any thread).
    bool Many() const { return m_many.load(std::memory_order_relaxed); }

    // Waits for the names still on their way; the error of the gathering
    // thread, if any, is raised here.
    void Finish()
    {
        if (!m_started)
            return;
        pushBatch();
        stopThread();
        if (m_error)
            std::rethrow_exception(m_error);
    }

    // The names in the listing's order, once Finish has returned.
    void SortInto(TFolderListing& listing)
    {
        listing.files = m_fileNames.Take();
        listing.subfolders = m_folderNames.Take();
    }

private:
    // A few thousand names: a small folder never starts the thread.
    static constexpr int InlineEntries = 4096;
    static constexpr size_t BatchEntries = 4096;
    struct Batch {
        std::string names; // each ends with its 0 byte
        std::vector<EntryKind> kinds;
    };

    void gather(const char* name, EntryKind kind)
    {
        FileNameKeyInto(name, m_key);
        const int times = m_files && kind == EntryKind::File ? m_mask.MatchCount(m_key) : 0;
        if (times > 0) {
            m_fileNames.Add(QByteArray(name), m_key, times);
            if (m_fileNames.Count() > size_t(QuickReadLimit))
                m_many.store(true, std::memory_order_relaxed);
        } else if (m_subfolders && kind == EntryKind::Folder) {
            m_folderNames.Add(QByteArray(name), m_key);
        }
    }

    void startThread()
    {
        try {
            m_thread = std::thread([this] { run(); });
            m_started = true;
        } catch (const std::system_error&) {
            // No thread to spare: the reading thread gathers every name.
            m_inline = InlineEntries + 1;
        }
    }

    void pushBatch()
    {
        if (m_batch.kinds.empty())
            return;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_queue.push_back(std::move(m_batch));
        }
        m_changed.notify_one();
        m_batch = Batch {};
        m_batch.kinds.reserve(BatchEntries);
    }

    void stopThread()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

    void run()
    {
        try {
            for (;;) {
                Batch batch;
                {
                    std::unique_lock<std::mutex> hold(m_lock);
                    m_changed.wait(hold, [this] { return !m_queue.empty() || m_done; });
                    if (m_queue.empty())
                        return;
                    batch = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                const char* name = batch.names.data();
                for (const EntryKind kind : batch.kinds) {
                    gather(name, kind);
                    name += std::strlen(name) + 1;
                }
            }
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    const TFileMask m_mask;
    const bool m_files;
    const bool m_subfolders;
    std::u32string m_key;
    TSortedNames m_fileNames;
    TSortedNames m_folderNames;
    std::atomic<bool> m_many { false };
    int m_inline = 0;
    bool m_started = false;
    Batch m_batch;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Batch> m_queue;
    bool m_done = false;
    std::exception_ptr m_error;
};

TFolderListing readListing(const QByteArray& folder, const QString& mask, ListingWanted wanted,
    const std::function<void()>& onManyNames, TVolumeWork& volume)
{
    TFolderListing listing;
    listing.folder = folder;
    listing.mask = mask;
    TNameGatherer gatherer(mask, wanted);
    FolderReader reader(folder, volume);
    if (wanted.identity)
        listing.identity = reader.Identity();
    bool many = false;
    std::u32string key;
    while (const dirent* entry = reader.Next()) {
        std::optional<EntryKind> kind = FolderReader::TypeKind(*entry);
        if (!kind) {
            // Names the mask leaves out are not looked at, unless the
            // folders are wanted too.
            if (!wanted.subfolders && !gatherer.Matches(entry->d_name, key))
                continue;
            kind = reader.LookedUpKind(*entry);
        }
        if (!gatherer.Wanted(*kind))
            continue;
        gatherer.Add(entry->d_name, *kind);
        if (!many && gatherer.Many()) {
            many = true;
            if (onManyNames)
                volume.OnCallerThread(onManyNames);
        }
    }
    // Gathering and sorting are the processor's work, not the volume's: a
    // million names sorted on a slow machine are no silence of the volume.
    volume.SetAway(true);
    gatherer.Finish();
    // The last names gathered may be the ones that make the folder big,
    // before its sort.
    if (!many && gatherer.Many() && onManyNames)
        volume.OnCallerThread(onManyNames);
    gatherer.SortInto(listing);
    return listing;
}

TFolderListing readListingAside(const QByteArray& folder, const QString& mask,
    ListingWanted wanted, const std::function<void()>& onManyNames)
{
    return *RunOnVolume<TFolderListing>([folder, mask, wanted, onManyNames](TVolumeWork& volume) {
        return readListing(folder, mask, wanted, onManyNames, volume);
    });
}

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
    // path; the process leaves it straight away.
    currentFolder() = *RunOnVolume<QByteArray>([target](TVolumeWork& volume) {
        if (const int error
            = retryWhileResultIsEintr([&] { return SystemCalls().ChangeDir(target); }))
            RaiseInOutError(error);
        volume.Answered();
        QByteArray resolved;
        const int error
            = retryWhileResultIsEintr([&] { return SystemCalls().CurrentDir(resolved); });
        retryWhileResultIsEintr([] { return SystemCalls().ChangeDir(QByteArrayLiteral("/")); });
        if (error)
            RaiseInOutError(error);
        return resolved;
    });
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

namespace {
// A descriptor that closes itself unless taken: what a work left behind
// opened is closed when it ends.
class TOwnedDescriptor {
public:
    explicit TOwnedDescriptor(int fd)
        : m_fd(fd)
    {
    }
    TOwnedDescriptor(TOwnedDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    TOwnedDescriptor& operator=(TOwnedDescriptor&&) = delete;
    ~TOwnedDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Take() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};
} // namespace

TOpenFolder::TOpenFolder(const QByteArray& path, const TFolderIdentity& expected)
{
    // Opened under the time limit: the folder may be on a volume that no
    // longer answers.
    m_fd = RunOnVolume<TOwnedDescriptor>([path, expected](TVolumeWork&) {
        int fd = -1;
        do {
            fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            const int error = errno;
            RaiseInOutError(error == ENOENT && expected.IsKnown()
                        && VolumeLeftPath(path, expected.device)
                    ? ENODEV
                    : error);
        }
        TOwnedDescriptor owned(fd);
        if (!expected.IsKnown())
            return owned;
        struct stat info { };
        const int error = ::fstat(fd, &info) == 0 ? 0 : errno;
        const int mismatch = error ? error
            : info.st_dev != expected.device ? ENODEV
            : info.st_ino != expected.inode  ? ENOENT
                                             : 0;
        if (mismatch)
            RaiseInOutError(mismatch);
        return owned;
    })->Take();
}

TOpenFolder::~TOpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int StatOnVolume(const QByteArray& path, struct stat& info)
{
    QList<int> errors;
    QList<struct stat> infos;
    StatPathsOnVolume({ path }, errors, infos);
    info = infos.value(0);
    return errors.value(0, ETIMEDOUT);
}

void StatPathsOnVolume(
    const QList<QByteArray>& paths, QList<int>& errors, QList<struct stat>& infos)
{
    errors = QList<int>(paths.size(), ETIMEDOUT);
    infos = QList<struct stat>(paths.size());
    struct Progress {
        QList<int> errors;
        QList<struct stat> infos;
        std::atomic<qsizetype> next { 0 };
    };
    QList<QByteArray> deadVolumes;
    qsizetype start = 0;
    while (start < paths.size()) {
        const auto progress = std::make_shared<Progress>();
        progress->errors = QList<int>(paths.size(), ETIMEDOUT);
        progress->infos = QList<struct stat>(paths.size());
        progress->next = start;
        const QList<QByteArray> skipped = deadVolumes;
        QList<TVolume> volumes;
        if (!skipped.isEmpty())
            volumes = ReadMountedVolumes();
        try {
            RunOnVolumeAside([paths, start, progress, skipped, volumes](TVolumeWork& volume) {
                for (qsizetype i = start; i < paths.size() && !volume.Stopped(); ++i) {
                    progress->next = i;
                    if (paths[i].isEmpty()) {
                        progress->errors[i] = ENOENT;
                        continue;
                    }
                    if (!skipped.isEmpty()
                        && skipped.contains(MountPointOf(paths[i], volumes)))
                        continue;
                    struct stat info { };
                    int error = 0;
                    do {
                        error = SystemCalls().Stat(paths[i], info);
                    } while (error == EINTR);
                    progress->errors[i] = error;
                    progress->infos[i] = info;
                    volume.Answered();
                }
                progress->next = paths.size();
            });
        } catch (const EInOutError&) {
            // The path being read hangs: its volume is given up, and the
            // paths after it are read on a fresh thread.
        }
        // The work has ended or was left behind; either way only the entries
        // before next are its final word (a work left behind writes no
        // more of them than the one it hangs in).
        const qsizetype reached = std::min(progress->next.load(), paths.size());
        for (qsizetype i = start; i < reached; ++i) {
            errors[i] = progress->errors.at(i);
            infos[i] = progress->infos.at(i);
        }
        if (reached >= paths.size())
            break;
        deadVolumes.append(MountPointOf(paths[reached], ReadMountedVolumes()));
        start = reached + 1;
    }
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
    TFolderListing listing = readListingAside(folder, mask, { true, false, identity != nullptr }, onManyNames);
    if (identity)
        *identity = listing.identity;
    return std::move(listing.files);
}

QList<QByteArray> ReadSubfolderNames(const QByteArray& folder)
{
    return readListingAside(folder, QString(), { false, true, false }, {}).subfolders;
}

TFolderListing ReadFolderListing(
    const QByteArray& folder, const QString& mask, const std::function<void()>& onManyNames)
{
    return readListingAside(folder, mask, { true, true, true }, onManyNames);
}
