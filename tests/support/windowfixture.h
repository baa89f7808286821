// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window over a fresh temporary folder: files made there with chosen
// modification times, the settings file kept in a folder of its own beside
// them, every modal dialog answered or closed, and the clock replaceable.

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/clock.h"
#include "mainwindow/mainwindow.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "settings/settings.h"

inline TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateTimeFromParts(QDate(y, m, d), QTime(h, mi, s));
}

// The modification time of a file as local wall-clock time, from stat.
inline QDateTime ModificationTime(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

class WindowFixture {
public:
    WindowFixture()
    {
        m_oldCwd = QDir::currentPath();
        QDir(m_dir.path()).mkdir(QStringLiteral("files"));
        QDir(m_dir.path()).mkdir(QStringLiteral("program"));
        // A journal of its own: Undo sees only this fixture's Changes.
        m_oldStateHome = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/state")));
        ModalTestHooks::Clear();
        ModalTestHooks::SetCloseUnanswered(true);
        TApplication::InstallDefaultErrorDisplay();
        TMainWindow::ExecutablePathOverride = m_dir.path() + QStringLiteral("/program/stampkin");
        SetIniFileName(QString());
        SetDropDownCalendar(false);
    }
    ~WindowFixture()
    {
        // Qt 6.4's Wayland client can take a buffer's release or a frame's
        // end on its event thread while the window's surface or backing
        // store is being destroyed, and abort in libwayland: the last frame
        // (a focus moved back as a dialog closed) is let end before the
        // window is hidden, and what the compositor still sends is taken
        // before the window goes.
        if (window && window->isVisible()) {
            QTest::qWait(50);
            window->hide();
            QTest::qWait(50);
        }
        window.reset();
        ResetClock();
        QDir::setCurrent(m_oldCwd);
        TMainWindow::ExecutablePathOverride.clear();
        qputenv("XDG_STATE_HOME", m_oldStateHome);
    }

    QString Folder() const { return m_dir.path() + QStringLiteral("/files"); }
    QString Path(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
    QString IniPath() const { return m_dir.path() + QStringLiteral("/program/stampkin.ini"); }
    QString StateFolder() const { return m_dir.path() + QStringLiteral("/state/stampkin"); }

    // A file with the given local modification time.
    void MakeFile(
        const QString& name, const QDateTime& modified, const QByteArray& contents = "data")
    {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        SetTime(name, modified);
    }
    // The three files of the usual example, listed as a, b, c: the lowest
    // date is b's, the highest c's.
    void MakeThree()
    {
        MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        MakeFile(QStringLiteral("b.txt"), QDateTime(QDate(1999, 3, 2), QTime(11, 0)));
        MakeFile(QStringLiteral("c.txt"), QDateTime(QDate(2003, 7, 4), QTime(12, 0)));
    }
    void SetTime(const QString& name, const QDateTime& modified)
    {
        struct timespec times[2]
            = { { modified.toSecsSinceEpoch(), 0 }, { modified.toSecsSinceEpoch(), 0 } };
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(Path(name)).constData(), times, 0), 0);
    }

    // Opens the window in the files folder, as if the program were started
    // there, and waits for its first show.
    TMainWindow& Open()
    {
        QDir::setCurrent(Folder());
        window = std::make_unique<TMainWindow>();
        window->show();
        QTest::qWait(0);
        return *window;
    }

    std::unique_ptr<TMainWindow> window;

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QByteArray m_oldStateHome;
};
