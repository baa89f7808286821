// SPDX-License-Identifier: GPL-3.0-or-later
// The settings saved at a close. With a value changed: the save against the
// least that gives the same file (a new file beside it, written, synced,
// renamed over the old one, the folder synced). With nothing changed: the
// save against one read of the file, since nothing need be written. The
// fifteen key-by-key rewrites a close made before are a line for reference.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "benchmarks.h"
#include "harness.h"
#include "platform/core/inifile.h"
#include "settings/settings.h"

namespace {
// A save is one replace: within this of the hand-made one.
constexpr double ChangedTarget = 1.3;
// Nothing written: within this of reading the file once (the save also
// parses it and sets fifteen keys on it in memory).
constexpr double UnchangedTarget = 3.0;
constexpr int UnchangedRepeats = 100;

class TBenchWindow : public TSettingsWindow {
public:
    int dirWidth = 260;
    int WindowLeft() const override { return 120; }
    void SetWindowLeft(int) override { }
    int WindowTop() const override { return 80; }
    void SetWindowTop(int) override { }
    int WindowWidth() const override { return 640; }
    void SetWindowWidth(int) override { }
    int WindowHeight() const override { return 480; }
    void SetWindowHeight(int) override { }
    int DirWidth() const override { return dirWidth; }
    void SetDirWidth(int) override { }
    TFontSpec& FileInfoFont() override { return m_fileInfo; }
    void ApplyFileInfoFont() override { }
    TFontSpec& DateTimeFont() override { return m_dateTime; }
    void ApplyDateTimeFont() override { }
    double PixelsPerInch() const override { return 96.0; }

private:
    TFontSpec m_fileInfo;
    TFontSpec m_dateTime;
};

QByteArray readWhole(const QByteArray& path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0, QStringLiteral("cannot read the settings file"));
    char buffer[16384];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// The floor of a changed save: the same bytes through one replace by hand.
void replaceByHand(const QByteArray& folder, const QByteArray& path, const QByteArray& content)
{
    const QByteArray temporary = folder + "/.floor.new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    Require(fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size()
            && ::fsync(fd) == 0 && ::fchmod(fd, 0644) == 0 && ::close(fd) == 0
            && ::rename(temporary.constData(), path.constData()) == 0,
        QStringLiteral("the hand-made replace failed"));
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folderFd >= 0 && ::fsync(folderFd) == 0, QStringLiteral("cannot sync the folder"));
    ::close(folderFd);
}
} // namespace

bool BenchClose(const TBenchFolders& folders)
{
    const QString iniPath = folders.settings + QStringLiteral("/close.ini");
    const QByteArray folder = QFile::encodeName(folders.settings);
    const QByteArray path = QFile::encodeName(iniPath);
    const QString previous = IniFileName();
    SetIniFileName(iniPath);
    TBenchWindow window;
    Require(SaveSettings(window), QStringLiteral("the first save failed"));

    // Each save changes one value, so that each is written.
    const TMedians changed = RunInterleaved(
        15,
        [&] {
            window.dirWidth = window.dirWidth == 260 ? 261 : 260;
            return TimeMs([&] { Require(SaveSettings(window), QStringLiteral("a save failed")); });
        },
        [&] {
            const QByteArray content = readWhole(path);
            return TimeMs([&] { replaceByHand(folder, path, content); });
        });
    // Too quick to time one at a time: each run is a hundred.
    const TMedians unchanged = RunInterleaved(
        15,
        [&] {
            return TimeMs([&] {
                for (int i = 0; i < UnchangedRepeats; ++i)
                    Require(SaveSettings(window), QStringLiteral("a save failed"));
            });
        },
        [&] {
            return TimeMs([&] {
                for (int i = 0; i < UnchangedRepeats; ++i)
                    Require(!readWhole(path).isEmpty(), QStringLiteral("no settings file"));
            });
        });

    // What a close cost before: each key written by a replace of its own.
    const TMedians keyByKey = RunInterleaved(
        5,
        [&] {
            window.dirWidth = window.dirWidth == 260 ? 261 : 260;
            return TimeMs([&] {
                const TIniFile ini(iniPath);
                for (const char* key : { "Left", "Top", "Width", "Height", "DirWidth" })
                    ini.WriteIniInteger(
                        QStringLiteral("Position"), QLatin1String(key), window.dirWidth);
                for (const char* section : { "FileInfoFont", "DateTimeFont" }) {
                    for (const char* key : { "Name", "Size", "Bold", "Italic" })
                        ini.WriteIniString(
                            QLatin1String(section), QLatin1String(key), QStringLiteral("1"));
                }
                ini.WriteIniInteger(QStringLiteral("FileInfoFont"), QStringLiteral("Color"), 0);
                ini.WriteIniBool(QStringLiteral("Options"), QStringLiteral("Calendar"), true);
            });
        },
        [&] {
            const QByteArray content = readWhole(path);
            return TimeMs([&] { replaceByHand(folder, path, content); });
        });
    SetIniFileName(previous);

    const bool changedMet = ReportAgainstFloor(
        QStringLiteral("close, a setting changed (one replace)"), changed, ChangedTarget);
    const bool unchangedMet = ReportAgainstFloor(
        QStringLiteral("close, nothing changed (against one read)"), unchanged, UnchangedTarget);
    ReportAgainstFloor(
        QStringLiteral("close, fifteen key-by-key rewrites, as before"), keyByKey, 0);
    return changedMet && unchangedMet;
}
