// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window fixture with what the fault tests need beside it: entries made
// under exact byte names, and a picture of the folder taken with lstat alone
// (kind, permissions, size, modification and access time of every entry), so
// that a test can show that nothing but the times it expects has changed.
// Contents are compared last and read without touching the access time.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTest>

#include "fixturefiles.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

inline QDateTime LocalAt(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// What Change writes in these tests: an even second, so it is kept exactly.
inline QDateTime ChangeTarget()
{
    return LocalAt(2005, 6, 7, 8, 9, 10);
}

inline bool SetTimes(const QByteArray& path, const QDateTime& when)
{
    const struct timespec times[2]
        = { { when.toSecsSinceEpoch(), 0 }, { when.toSecsSinceEpoch(), 0 } };
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Reads a file without moving its access time, so that the check of the
// contents cannot hide a read by the program.
inline QByteArray ContentsOf(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray contents;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        contents.append(buffer, count);
    ::close(fd);
    return contents;
}

class FaultFixture : public WindowFixture {
public:
    // As the system spells the folder, taken while it exists: a test may remove it.
    QByteArray FolderBytes() const { return m_folder; }
    QByteArray Bytes(const QByteArray& name) const { return FolderBytes() + '/' + name; }
    // The folder above the listed one (the temporary folder itself).
    QByteArray ParentBytes() const { return FolderBytes().left(FolderBytes().lastIndexOf('/')); }

    // A regular file under the exact bytes of name, its times both set to modified.
    void Make(
        const QByteArray& name, const QDateTime& modified, const QByteArray& contents = "data")
    {
        const QByteArray path = Bytes(name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY2(fd >= 0, path.constData());
        QCOMPARE(
            ::write(fd, contents.constData(), size_t(contents.size())), ssize_t(contents.size()));
        QCOMPARE(::close(fd), 0);
        QVERIFY(SetTimes(path, modified));
        m_contents[name] = contents;
    }
    // The three files most tests change, listed in this order.
    void MakeThree()
    {
        Make("a.txt", LocalAt(2001, 5, 1, 10), "alpha");
        Make("b.txt", LocalAt(1999, 3, 2, 11), "bravo");
        Make("c.txt", LocalAt(2003, 7, 4, 12), "charlie");
    }
    void Forget(const QByteArray& name) { m_contents.remove(name); }
    void Expect(const QByteArray& name, const QByteArray& contents) { m_contents[name] = contents; }

    // One line per entry of the folder, in byte order. A link's own access
    // time is left out: every lookup through it reads it.
    QStringList Picture() const
    {
        QMap<QByteArray, QString> lines;
        DIR* dir = ::opendir(FolderBytes().constData());
        if (!dir)
            return { QStringLiteral("folder missing") };
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat info { };
            if (::lstat(Bytes(name).constData(), &info) != 0)
                continue;
            // The name is no format: its percent signs are not place markers.
            lines[name] = QString::fromLatin1(name.toPercentEncoding())
                + QStringLiteral(" %1 %2 size %3 mtime %4.%5 atime %6.%7")
                      .arg(kindOf(info.st_mode))
                      .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
                      .arg(info.st_size)
                      .arg(info.st_mtim.tv_sec)
                      .arg(info.st_mtim.tv_nsec)
                      .arg(S_ISLNK(info.st_mode) ? 0 : info.st_atim.tv_sec)
                      .arg(S_ISLNK(info.st_mode) ? 0 : info.st_atim.tv_nsec);
        }
        ::closedir(dir);
        return lines.values();
    }

    // The picture with the modification time of the named entries set to
    // when: what the folder must look like after those entries alone changed.
    QStringList PictureWithChanged(
        QStringList picture, const QList<QByteArray>& names, const QDateTime& when) const
    {
        for (const QByteArray& name : names) {
            const QString key = QString::fromLatin1(name.toPercentEncoding()) + QLatin1Char(' ');
            for (QString& line : picture) {
                if (line.startsWith(key)) {
                    const qsizetype from = line.indexOf(QLatin1String(" mtime ")) + 7;
                    const qsizetype to = line.indexOf(QLatin1String(" atime "));
                    line.replace(
                        from, to - from, QStringLiteral("%1.0").arg(when.toSecsSinceEpoch()));
                }
            }
        }
        return picture;
    }

    // Every regular file made here still holds what it was made with.
    void VerifyContents() const
    {
        for (auto it = m_contents.cbegin(); it != m_contents.cend(); ++it)
            QVERIFY2(ContentsOf(Bytes(it.key())) == it.value(),
                it.key().toPercentEncoding().constData());
    }

    // Mode Specified with the pickers on ChangeTarget(), then the Change
    // button, answering OK to the question and then each given answer.
    void ChangeTo(TMainWindow& window, const QList<ModalTestHooks::Answer>& answers = {})
    {
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(1990, 1, 1, 8, 9, 10));
        ModalTestHooks::Enqueue(ModalTestHooks::ClickButton(QStringLiteral("OK")));
        for (const ModalTestHooks::Answer& answer : answers)
            ModalTestHooks::Enqueue(answer);
        QVERIFY(window.BtnChange->isEnabled());
        window.BtnChange->click();
        QCOMPARE(ModalTestHooks::Pending(), 0);
    }

    static QList<QByteArray> Items(const TFileListBox& list)
    {
        QList<QByteArray> items;
        for (int i = 0; i < list.Count(); ++i)
            items.append(list.Item(i));
        return items;
    }

private:
    static QString kindOf(mode_t mode)
    {
        if (S_ISREG(mode))
            return QStringLiteral("file");
        if (S_ISDIR(mode))
            return QStringLiteral("folder");
        if (S_ISLNK(mode))
            return QStringLiteral("link");
        if (S_ISFIFO(mode))
            return QStringLiteral("fifo");
        if (S_ISSOCK(mode))
            return QStringLiteral("socket");
        return S_ISCHR(mode) ? QStringLiteral("chardev") : QStringLiteral("other");
    }

    QByteArray m_folder = QFile::encodeName(QFileInfo(Folder()).canonicalFilePath());
    QHash<QByteArray, QByteArray> m_contents;
};
