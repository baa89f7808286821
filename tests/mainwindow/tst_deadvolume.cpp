// SPDX-License-Identifier: GPL-3.0-or-later
// A volume that stops answering after its folder was listed: a vfat image
// served by fusefat, whose daemon is then stopped (SIGSTOP). Every read the
// window makes there gives up within the volume's time limit and says
// "Drive not ready"; nothing waits on the volume. A watchdog wakes the
// daemon after a generous while, so that a read that does wait ends the
// test with a failure rather than hanging it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "filetime/change.h"
#include "filetime/journal.h"
#include "opening/pathopening.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/core/volumework.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
constexpr auto Watchdog = std::chrono::seconds(30);

// The image, its mount point and the daemon serving it.
class FatVolume {
public:
    // Empty when it works, else why it cannot.
    QString Mount(const QString& parent)
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("no /dev/fuse");
        for (const char* tool : { "fusefat", "mkfs.vfat", "fusermount" }) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()
                && QStandardPaths::findExecutable(QLatin1String(tool), { QStringLiteral("/sbin"),
                       QStringLiteral("/usr/sbin") })
                       .isEmpty())
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        }
        m_image = parent + QStringLiteral("/volume.vfat");
        m_mountPoint = parent + QStringLiteral("/volume");
        QDir().mkpath(m_mountPoint);
        QProcess make;
        make.start(QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"),
                       { QStringLiteral("/sbin"), QStringLiteral("/usr/sbin") }),
            { QStringLiteral("-C"), m_image, QStringLiteral("4096") });
        if (!make.waitForFinished(10000) || make.exitCode() != 0)
            return QStringLiteral("mkfs.vfat failed");
        // In the foreground, so that its process is the one to stop; no
        // caches, so that every look at the volume asks the daemon.
        m_daemon.setProgram(QStringLiteral("fusefat"));
        m_daemon.setArguments({ QStringLiteral("-f"), QStringLiteral("-o"),
            QStringLiteral("rw+,entry_timeout=0,attr_timeout=0,negative_timeout=0"), m_image,
            m_mountPoint });
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000))
            return QStringLiteral("fusefat did not start");
        struct stat parentInfo { };
        ::stat(QFile::encodeName(parent).constData(), &parentInfo);
        for (int i = 0; i < 100; ++i) {
            struct stat info { };
            if (::stat(QFile::encodeName(m_mountPoint).constData(), &info) == 0
                && info.st_dev != parentInfo.st_dev)
                return {};
            QTest::qWait(50);
        }
        return QStringLiteral("fusefat did not mount the image (no FUSE here?)");
    }
    ~FatVolume()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        Wake();
        QProcess::execute(QStringLiteral("fusermount"),
            { QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint });
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString MountPoint() const { return m_mountPoint; }
    // Stops the daemon and waits until every thread of it has stopped: kill()
    // only asks, and a daemon that has not yet run since would still answer
    // the next request. False when it did not stop.
    bool Stop()
    {
        const pid_t pid = Pid();
        if (::kill(pid, SIGSTOP) != 0)
            return false;
        return QTest::qWaitFor([pid] { return allThreadsStopped(pid); }, 10000);
    }
    void Wake() { ::kill(pid_t(m_daemon.processId()), SIGCONT); }
    pid_t Pid() const { return pid_t(m_daemon.processId()); }

private:
    // Every thread's state in /proc is "T" (stopped).
    static bool allThreadsStopped(pid_t pid)
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString& thread : threads) {
            QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // "pid (comm) state ...": the state follows the last ')'.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close < 0 || close + 2 >= line.size() || line[close + 2] != 'T')
                return false;
        }
        return true;
    }

    QString m_image;
    QString m_mountPoint;
    QProcess m_daemon;
};

// Wakes the stopped daemon should the test still be waiting after
// Watchdog, so that a read that waits on the volume fails the test instead
// of hanging it.
class WatchdogThread {
public:
    explicit WatchdogThread(pid_t daemon)
        : m_thread([this, daemon] {
            const auto end = std::chrono::steady_clock::now() + Watchdog;
            while (!m_done && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!m_done) {
                m_fired = true;
                ::kill(daemon, SIGCONT);
            }
        })
    {
    }
    ~WatchdogThread()
    {
        m_done = true;
        m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_fired { false };
    std::thread m_thread;
};
} // namespace

class TestDeadVolume : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsGiveUp_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("refresh the list") << "refresh";
        QTest::newRow("open a subfolder") << "subfolder";
        QTest::newRow("Lowest") << "lowest";
        QTest::newRow("focused file's date") << "focus";
        QTest::newRow("Change's details") << "details";
        QTest::newRow("a dropped path") << "drop";
        QTest::newRow("a command-line path") << "plan";
        QTest::newRow("Change") << "change";
        QTest::newRow("Undo") << "undo";
    }
    void readsGiveUp()
    {
        QFETCH(QString, action);
        WindowFixture fixture;
        FatVolume volume;
        if (const QString missing = volume.Mount(fixture.Folder() + QStringLiteral("/..")); !missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs a FUSE volume: ") + missing));
        const QString files = volume.MountPoint();
        for (const char* name : { "a.txt", "b.txt" }) {
            QFile file(files + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(files).mkdir(QStringLiteral("sub")));
        TMainWindow& window = fixture.Open();
        window.DirectoryListBox->SetDirectory(QFile::encodeName(files));
        QCOMPARE(window.FileListBox->Count(), 2);
        if (action == u"focus") {
            window.FileListBox->setFocus();
            window.FileListBox->setCurrentIndex(window.FileListBox->model()->index(0, 0));
        }
        if (action == u"undo") {
            // A Change made while the volume answers, to be undone once not.
            window.GrpSetTo->SetItemIndex(smSpecified);
            Enqueue(ClickButton(QStringLiteral("OK")));
            window.BtnChange->click();
            QVERIFY(JournalExists(JournalFolder()));
        }
        ClearShown();

        QVERIFY2(volume.Stop(), "the daemon did not stop");
        QString details = QStringLiteral("not asked");
        TOpening plan;
        {
            const WatchdogThread watchdog(volume.Pid());
            if (action == u"refresh") {
                window.MnuFileRefresh->trigger();
            } else if (action == u"subfolder") {
                RunGuarded([&] {
                    window.DirectoryListBox->SetDirectory(
                        window.DirectoryListBox->ItemPath(window.DirectoryListBox->Count() - 1));
                });
            } else if (action == u"lowest") {
                window.GrpSetTo->SetItemIndex(smLowest);
            } else if (action == u"focus") {
                QTest::keyClick(window.FileListBox, Qt::Key_Down);
            } else if (action == u"details") {
                window.GrpSetTo->SetItemIndex(smSpecified);
                Enqueue([&details](QDialog& dialog) {
                    details = Details(dialog);
                    ClickButton(QStringLiteral("Cancel"))(dialog);
                });
                window.BtnChange->click();
            } else if (action == u"change") {
                window.GrpSetTo->SetItemIndex(smSpecified);
                Enqueue(ClickButton(QStringLiteral("OK")));
                window.BtnChange->click();
            } else if (action == u"undo") {
                Enqueue(ClickButton(QStringLiteral("OK")));
                window.MnuFileUndo->trigger();
            } else if (action == u"drop") {
                RunGuarded([&] {
                    window.OpenPaths({ QFile::encodeName(files + QStringLiteral("/b.txt")) });
                });
            } else {
                plan = PlanOpening({ QFile::encodeName(files + QStringLiteral("/a.txt")) }, {});
            }
            QVERIFY2(!watchdog.Fired(), "the window waited on the stopped volume");
        }
        if (action == u"plan") {
            QCOMPARE(plan.problems.size(), 1);
            QCOMPARE(plan.problems[0].reason, QStringLiteral("Drive not ready"));
        } else if (action == u"details") {
            // No details rather than a wait; the question still comes.
            QCOMPARE(details, QString());
        } else if (action == u"drop") {
            // The path given is named, with the reason.
            QCOMPARE(ShownMessages().size(), 1);
            QVERIFY2(ShownMessages()[0].contains(QStringLiteral("b.txt: Drive not ready")),
                qPrintable(ShownMessages()[0]));
        } else {
            QVERIFY2(ShownMessages().contains(QStringLiteral("Error: Drive not ready")),
                qPrintable(ShownMessages().join(QLatin1Char('|'))));
        }
        QVERIFY(VolumeWorkTestHooks::AbandonedCount() > 0);
    }

    // A volume unmounted lazily between the planning and the walk: the file
    // the walk no longer finds is named, and the reason is the volume's.
    void lazyUnmountNamesTheFile()
    {
        if (::geteuid() != 0)
            QSKIP("needs root for a mount namespace of its own");
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("no private mount namespace here");
        WindowFixture fixture;
        const QByteArray mountPoint = QFile::encodeName(fixture.Folder()) + "/volume";
        QVERIFY(QDir().mkpath(QFile::decodeName(mountPoint)));
        QVERIFY(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") == 0);
        for (const char* name : { "a.txt", "b.txt" }) {
            QFile file(QFile::decodeName(mountPoint + '/' + name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const int held = ::open(mountPoint.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0);
        TMainWindow& window = fixture.Open();
        window.DirectoryListBox->SetDirectory(mountPoint);
        QCOMPARE(window.FileListBox->Count(), 2);
        // The volume leaves its path, and b.txt with it (as the files of a
        // pulled stick that no one holds).
        ChangeTestHooks::BeforeWalk = [&] {
            ::umount2(mountPoint.constData(), MNT_DETACH);
            ::unlinkat(held, "b.txt", 0);
        };
        ClearShown();
        window.GrpSetTo->SetItemIndex(smSpecified);
        Enqueue(ClickButton(QStringLiteral("OK")));
        window.BtnChange->click();
        ChangeTestHooks::BeforeWalk = nullptr;
        ::close(held);
        const QStringList shown = ShownMessages();
        QVERIFY2(std::any_of(shown.begin(), shown.end(),
                     [](const QString& text) {
                         return text.contains(QStringLiteral("file b.txt"))
                             && text.endsWith(QStringLiteral("The volume is not ready."));
                     }),
            qPrintable(shown.join(QLatin1Char('|'))));
    }

private:
    static void ClearShown()
    {
        Clear();
        SetCloseUnanswered(true);
    }
};

QTEST_MAIN(TestDeadVolume)
#include "tst_deadvolume.moc"
