// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/inifile.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringDecoder>

#include "platform/core/exceptions.h"
#include "platform/core/localpath.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// UTF-8 text as it stands. QString::fromUtf8 drops a leading byte-order
// mark, so a value or name that begins with U+FEFF would not read back.
QString decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(QByteArrayView stored, const QString& wanted)
{
    // ASCII names, as the program's own are, compare without decoding.
    const bool storedAscii
        = std::all_of(stored.begin(), stored.end(), [](char c) { return uchar(c) < 0x80; });
    const bool wantedAscii
        = std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (storedAscii && wantedAscii) {
        if (stored.size() != wanted.size())
            return false;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (lowerAscii(stored[i]) != lowerAscii(char(wanted[i].unicode())))
                return false;
        }
        return true;
    }
    return decodeUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isQuoted(QByteArrayView value)
{
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// Where a key stands in the file, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    // Just after the section's header or its last key line: a new key goes here.
    qsizetype sectionEnd = 0;
    bool keyFound = false;
    // The key's value runs from after "=" and the blanks that follow it to the
    // end of the line (before any CR of a CRLF line end).
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

KeyPlace findKey(const QByteArray& content, const QString& section, const QString& key)
{
    KeyPlace place;
    bool inSection = false;
    const qsizetype size = content.size();
    // A byte-order mark that an editor put before the first line.
    qsizetype pos = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < size) {
        const qsizetype lineBreak = content.indexOf('\n', pos);
        const qsizetype next = lineBreak < 0 ? size : lineBreak + 1;
        qsizetype end = lineBreak < 0 ? size : lineBreak;
        if (end > pos && content[end - 1] == '\r')
            --end;
        qsizetype first = pos;
        while (first < end && isBlank(content[first]))
            ++first;
        const QByteArrayView line(content.constData() + first, end - first);
        if (!line.isEmpty() && line.front() == '[') {
            // Only the first section of the name counts, so the search ends
            // at the header that follows it.
            if (inSection)
                break;
            const qsizetype close = line.indexOf(']');
            const QByteArrayView name = line.sliced(1, (close < 0 ? line.size() : close) - 1);
            if (sameName(trimBlanks(name), section)) {
                inSection = true;
                place.sectionFound = true;
                place.sectionEnd = next;
            }
        } else if (inSection && !line.isEmpty() && line.front() != ';' && line.front() != '#') {
            const qsizetype equals = line.indexOf('=');
            if (equals >= 0) {
                place.sectionEnd = next;
                if (sameName(trimBlanks(line.first(equals)), key)) {
                    qsizetype valueBegin = first + equals + 1;
                    while (valueBegin < end && isBlank(content[valueBegin]))
                        ++valueBegin;
                    place.keyFound = true;
                    place.valueBegin = valueBegin;
                    place.valueEnd = end;
                    return place;
                }
            }
        }
        pos = next;
    }
    return place;
}

// New lines follow the file's own line ends.
QByteArray lineBreakOf(const QByteArray& content)
{
    const qsizetype lineBreak = content.indexOf('\n');
    if (lineBreak > 0 && content[lineBreak - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

QByteArray encodeValue(const QString& value)
{
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray bytes = oneLine.toUtf8();
    if (!bytes.isEmpty() && (isBlank(bytes.front()) || isBlank(bytes.back()) || isQuoted(bytes)))
        bytes = '"' + bytes + '"';
    return bytes;
}

QString limitLength(QString value)
{
    if (value.size() > MaxIniValueLength) {
        value.truncate(MaxIniValueLength);
        // Never leave half of a character that takes two UTF-16 units.
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

// The whole content of an open file, read from its start.
std::optional<QByteArray> readWhole(int fd)
{
    QByteArray content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, off_t(content.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return content;
        content.append(buffer, got);
    }
}

// Reads the file when it is a regular file that can be read; a FIFO or a
// device at the path is never waited for, so that no read can block.
std::optional<QByteArray> readRegularFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> content;
    struct stat status { };
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        content = readWhole(fd);
    ::close(fd);
    return content;
}

[[noreturn]] void raiseUnableToWrite(const QString& fileName)
{
    throw Exception(QCoreApplication::translate("TIniFile", "Unable to write to %1")
                        .arg(DisplayLocalPath(fileName)));
}

// The file a write goes to: a symbolic link at the path is followed, so that
// the link stays and its target is rewritten.
QByteArray targetPath(const QByteArray& path)
{
    struct stat status { };
    if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    return CanonicalLocalPath(path);
}

QByteArray baseNameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool makeFolders(const QByteArray& folder)
{
    struct stat status { };
    if (::stat(folder.constData(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const QByteArray parent = FolderOfLocalPath(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST;
}

bool writeAllAt(int fd, QByteArrayView bytes, off_t offset)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), size_t(bytes.size()), offset);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing and reports no error would loop forever.
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
        offset += written;
    }
    return true;
}

// The new file of a save is ".<name>.<pid>-<random>.new" beside the file. A
// save killed half-way leaves one behind; the process that made it is gone
// then, and the next save removes it. The file of a save still running in
// another process is left alone.
QByteArray temporaryPrefix(const QByteArray& baseName)
{
    return '.' + baseName + '.';
}

constexpr char TemporarySuffix[] = ".new";

void removeLeftovers(const QByteArray& folder, const QByteArray& baseName)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = temporaryPrefix(baseName);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(prefix) || !name.endsWith(TemporarySuffix))
            continue;
        const QByteArrayView tag = name.sliced(prefix.size());
        const qsizetype dash = tag.indexOf('-');
        if (dash <= 0)
            continue;
        bool isNumber = false;
        const qlonglong pid = tag.first(dash).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue;
        // Between two writes this process has no save under way, so a file
        // of its own is a leftover too.
        const bool ours = pid == ::getpid();
        if (!ours && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue;
        struct stat status { };
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes the new file; -1 (with errno) when the folder takes none. A file
// made from scratch gets the umask's mode, as any new file; one that
// replaces another is readable by its owner alone until it has been written
// and given the old one's mode in takeOver.
int createTemporary(
    const QByteArray& folder, const QByteArray& baseName, mode_t mode, QByteArray& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + '/' + temporaryPrefix(baseName) + QByteArray::number(::getpid()) + '-'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + TemporarySuffix;
        const int fd
            = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the new file the old one's mode, owner and group, once it has been
// written: a write by a user who is not root clears the set-group-id bit of
// a file. False when the owner or group cannot be given (a user rewriting a
// file of a group of another's, say): the file is then written in place,
// which keeps them.
bool takeOver(int fd, const struct stat& old)
{
    struct stat made { };
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid)
        && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After fchown, which clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The keys of a write set on a content.
using ContentEdit = std::function<QByteArray(QByteArray)>;

// What stands in for a cut-off tail until the cut: a last line of blanks,
// which a reader skips, after a line end where the text has none.
QByteArray blanksAfter(const QByteArray& text, qsizetype count)
{
    QByteArray blanks(count, ' ');
    if (count > 0 && !text.endsWith('\n'))
        blanks[0] = '\n';
    return blanks;
}

// How long an in-place rewrite waits for another program's to end.
constexpr int InPlaceLockWaitMs = 2000;

// Takes the file's lock for a rewrite in place, so that two programs
// rewriting it at once (a hard-linked file, say) do so one after the other.
// False when another holds it for longer than a save takes.
bool lockForRewrite(int fd)
{
    for (int waited = 0;; waited += 10) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= InPlaceLockWaitMs)
            return false;
        ::usleep(10000);
    }
}

// Rewrites the file in place, for a file that the replace would split or
// could not give its owner, or a folder that takes no new file. The keys are
// set anew on the content the file holds once its lock is taken, so that a
// save of another program that came in between is built on, not undone. A
// kill at any moment leaves the old content or the new one, at most
// followed by blanks that a reader skips:
// - a longer content first takes its room beyond the file's end, without
//   moving the end (or, where the file system cannot reserve room, with
//   blanks after the old content), so that a full disk leaves the old file;
// - then one write turns the old content into the new one from the first
//   byte where they differ. A shorter content is padded with blanks to the
//   old length, so that no byte of the old tail outlives the write. One
//   write within a page is never cut short by a signal;
// - then, for a shorter content, the padding is cut off, after the new
//   content is on disk.
// An error after the first change puts the old content back as far as it
// can, and the write fails either way.
bool rewriteInPlace(const QByteArray& path, const ContentEdit& edit)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status { };
    std::optional<QByteArray> current;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && lockForRewrite(fd))
        current = readWhole(fd);
    if (!current) {
        ::close(fd);
        return false;
    }
    const QByteArray old = *std::move(current);
    const QByteArray content = edit(old);
    if (content == old)
        return ::close(fd) == 0;
    const qsizetype oldSize = old.size();
    const qsizetype newSize = content.size();
    if (newSize > oldSize
        && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(oldSize), off_t(newSize - oldSize)) != 0) {
        const bool reserved = (errno == EOPNOTSUPP || errno == ENOSYS)
            && writeAllAt(fd, blanksAfter(old, newSize - oldSize), off_t(oldSize));
        if (!reserved) {
            (void)::ftruncate(fd, off_t(oldSize));
            ::close(fd);
            return false;
        }
    }
    qsizetype same = 0;
    while (same < oldSize && same < newSize && content[same] == old[same])
        ++same;
    const QByteArray change
        = content.sliced(same) + blanksAfter(content, qMax<qsizetype>(0, oldSize - newSize));
    const bool written = writeAllAt(fd, change, off_t(same))
        && (newSize >= oldSize || (::fdatasync(fd) == 0 && ::ftruncate(fd, off_t(newSize)) == 0))
        && ::fsync(fd) == 0;
    if (!written) {
        writeAllAt(fd, old, 0);
        (void)::ftruncate(fd, off_t(oldSize));
        ::fsync(fd);
    }
    // A write by a user who is not root clears the set-group-id bit; its
    // owner may put it back.
    if (struct stat after {}; ::fstat(fd, &after) == 0 && after.st_mode != status.st_mode)
        (void)::fchmod(fd, status.st_mode & 07777);
    // Linux closes the descriptor (and so lets go of its lock) even when
    // close reports an error.
    return ::close(fd) == 0 && written;
}

// Replaces the file whole: a new file beside it, written, synced, closed and
// checked at each step, then renamed over the old one. Every write error
// (a short write, ENOSPC or EDQUOT at write, sync or close) leaves the old
// file as it was. QSaveFile is not used: in Qt 6.4 its commit() renames a
// short file over the old one after a failed flush.
void replaceFile(const QString& fileName, const QByteArray& path, const QByteArray& content,
    const std::optional<struct stat>& oldStatus, const ContentEdit& edit)
{
    // A rename would split a file of several names: the others would keep
    // the old content.
    if (oldStatus && oldStatus->st_nlink > 1) {
        if (rewriteInPlace(path, edit))
            return;
        raiseUnableToWrite(fileName);
    }
    const QByteArray folder = FolderOfLocalPath(path);
    const QByteArray baseName = baseNameOf(path);
    removeLeftovers(folder, baseName);

    QByteArray temporary;
    const int fd = createTemporary(folder, baseName, oldStatus ? 0600 : 0666, temporary);
    if (fd < 0) {
        // A folder that takes no new file may still hold a writable file.
        if (oldStatus && rewriteInPlace(path, edit))
            return;
        raiseUnableToWrite(fileName);
    }
    const bool written = writeAllAt(fd, content, 0);
    if (written && oldStatus && !takeOver(fd, *oldStatus)) {
        ::close(fd);
        ::unlink(temporary.constData());
        if (rewriteInPlace(path, edit))
            return;
        raiseUnableToWrite(fileName);
    }
    const bool synced = written && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        raiseUnableToWrite(fileName);
    }
    // The rename is on disk once the folder is.
    if (const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

// Ends the file's last line before something is put after it: a last line
// that ends in a lone CR gets the LF that makes it a CRLF, since a second
// line end would leave that CR in the line's value.
void endLastLine(QByteArray& content, qsizetype at, const QByteArray& lineBreak)
{
    if (at > 0 && content[at - 1] == '\n')
        return;
    if (at > 0 && content[at - 1] == '\r')
        content.insert(at, '\n');
    else if (at > 0)
        content.insert(at, lineBreak);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

void setKey(QByteArray& content, const IniKeyWrite& write)
{
    const KeyPlace place = findKey(content, write.section, write.key);
    const QByteArray encoded = encodeValue(write.value);
    if (place.keyFound) {
        content.replace(place.valueBegin, place.valueEnd - place.valueBegin, encoded);
        return;
    }
    const QByteArray lineBreak = lineBreakOf(content);
    const QByteArray keyLine = write.key.toUtf8() + '=' + encoded + lineBreak;
    if (place.sectionFound) {
        const qsizetype before = content.size();
        endLastLine(content, place.sectionEnd, lineBreak);
        content.insert(place.sectionEnd + (content.size() - before), keyLine);
    } else {
        endLastLine(content, content.size(), lineBreak);
        content += '[' + write.section.toUtf8() + ']' + lineBreak + keyLine;
    }
}

// A last line of blanks without a line end holds nothing for a reader: it is
// what an in-place rewrite killed before its cut leaves, and goes at the
// next write.
void dropBlankLastLine(QByteArray& content)
{
    qsizetype end = content.size();
    while (end > 0 && content[end - 1] == ' ')
        --end;
    if (end < content.size() && end > 0 && content[end - 1] == '\n')
        content.truncate(end);
}

enum class IfUnchanged { Write, Skip };

// Sets the keys in order on the file's content as it is now, and writes the
// result in one replace: the same bytes as one write per key would leave.
void writeKeys(
    const QString& fileName, const std::vector<IniKeyWrite>& writes, IfUnchanged unchanged)
{
    const ContentEdit edit = [&writes](QByteArray content) {
        dropBlankLastLine(content);
        for (const IniKeyWrite& write : writes)
            setKey(content, write);
        return content;
    };
    // A file that already holds every value is not opened for writing at
    // all, and costs no more than its reading.
    if (unchanged == IfUnchanged::Skip) {
        if (const std::optional<QByteArray> current = readRegularFile(EncodeLocalPath(fileName));
            current && edit(*current) == *current)
            return;
    }

    const QByteArray path = targetPath(EncodeLocalPath(fileName));
    std::optional<struct stat> oldStatus;
    std::optional<QByteArray> old;
    if (struct stat status {}; ::stat(path.constData(), &status) == 0) {
        oldStatus = status;
        if (S_ISREG(status.st_mode))
            old = readRegularFile(path);
    } else if (errno != ENOENT) {
        raiseUnableToWrite(fileName);
    }
    const QByteArray content = edit(old.value_or(QByteArray()));
    if (unchanged == IfUnchanged::Skip && old && content == *old)
        return;

    if (oldStatus) {
        // A file without any write permission bit is marked read-only and
        // stays as it is, even for root; otherwise the user must be allowed
        // to write it, since the rename over it would ignore its own rights.
        // A file that could not be read is never rewritten from nothing.
        if (!old || (oldStatus->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || ::access(path.constData(), W_OK) != 0)
            raiseUnableToWrite(fileName);
    } else if (!makeFolders(FolderOfLocalPath(path))) {
        raiseUnableToWrite(fileName);
    }
    replaceFile(fileName, path, content, oldStatus, edit);
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

TIniFile TIniFile::Snapshot(QString fileName)
{
    TIniFile file(std::move(fileName));
    file.m_snapshot = readRegularFile(EncodeLocalPath(file.m_fileName));
    return file;
}

std::optional<QByteArray> TIniFile::content() const
{
    return m_snapshot ? *m_snapshot : readRegularFile(EncodeLocalPath(m_fileName));
}

QString TIniFile::ReadIniString(
    const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QByteArray> content = this->content();
    if (!content)
        return defaultValue;
    const KeyPlace place = findKey(*content, section, key);
    if (!place.keyFound)
        return defaultValue;
    QByteArrayView value = trimBlanks(
        QByteArrayView(content->constData() + place.valueBegin, place.valueEnd - place.valueBegin));
    if (isQuoted(value))
        value = value.sliced(1, value.size() - 2);
    return limitLength(decodeUtf8(value));
}

int TIniFile::ReadIniInteger(const QString& section, const QString& key, int defaultValue) const
{
    return ParseIniInteger(ReadIniString(section, key, QString())).value_or(defaultValue);
}

bool TIniFile::ReadIniBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadIniInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteIniString(
    const QString& section, const QString& key, const QString& value) const
{
    writeKeys(m_fileName, { { section, key, value } }, IfUnchanged::Write);
}

void TIniFile::WriteIniInteger(const QString& section, const QString& key, int value) const
{
    WriteIniString(section, key, QString::number(value));
}

void TIniFile::WriteIniBool(const QString& section, const QString& key, bool value) const
{
    WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TIniFileBatch::TIniFileBatch(QString fileName)
    : m_fileName(std::move(fileName))
{
}

void TIniFileBatch::WriteIniString(const QString& section, const QString& key, const QString& value)
{
    m_writes.push_back({ section, key, value });
}

void TIniFileBatch::WriteIniInteger(const QString& section, const QString& key, int value)
{
    WriteIniString(section, key, QString::number(value));
}

void TIniFileBatch::WriteIniBool(const QString& section, const QString& key, bool value)
{
    WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFileBatch::Commit()
{
    writeKeys(m_fileName, m_writes, IfUnchanged::Skip);
    m_writes.clear();
}

std::optional<qint32> ParseIniInteger(QStringView source)
{
    QString text = source.toString();
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.replace(0, 2, QLatin1Char('$'));
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i] == u' ')
        ++i;

    if (i < size && text[i] == u'$') {
        ++i;
        if (i == size)
            return std::nullopt;
        quint64 value = 0;
        for (; i < size; ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + quint64(digit);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return qint32(quint32(value));
    }

    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == size)
        return std::nullopt;
    const quint64 limit = negative ? 2147483648u : 2147483647u;
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + quint64(c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
}
