// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings of a copy of the program live: beside a copy run from a
// folder it may write (its build folder, a USB stick), in the configuration
// folder for an installed copy in a folder nobody may write.
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/core/localpath.h"
#include "settings/inipath.h"

namespace {

QByteArray ownExecutable()
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// Sets an environment variable for as long as the object lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { m_wasSet ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace

class TestSettingsPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installedCopyFromReadOnlyPrefix()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral(CMAKE_COMMAND_PATH),
            { QStringLiteral("--install"), QStringLiteral(STAMPKIN_BUILD_DIR),
                QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                QStringLiteral("Unspecified") });
        QVERIFY(install.waitForFinished(120000));
        QCOMPARE(install.exitCode(), 0);
        const QString executable = prefix.path() + QStringLiteral("/bin/stampkin");
        QVERIFY(QFileInfo(executable).isExecutable());

        const QString bin = prefix.path() + QStringLiteral("/bin");
        QCOMPARE(::chmod(QFile::encodeName(bin).constData(), 0555), 0);
        const QString configured
            = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/stampkin/stampkin.ini");
        QCOMPARE(ResolveIniFileName(executable), configured);

        // A settings file already beside it (a portable copy) is kept there.
        QCOMPARE(::chmod(QFile::encodeName(bin).constData(), 0755), 0);
        QFile beside(bin + QStringLiteral("/stampkin.ini"));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        QCOMPARE(::chmod(QFile::encodeName(bin).constData(), 0555), 0);
        QCOMPARE(ResolveIniFileName(executable), bin + QStringLiteral("/stampkin.ini"));
        QCOMPARE(::chmod(QFile::encodeName(bin).constData(), 0755), 0);
    }

    // An installed copy (the folder this build installs into, a system
    // folder, ~/.local/bin) keeps its settings in the configuration folder,
    // even when its folder can be written, as /usr/bin can by root; unless a
    // settings file already sits beside it.
    void installedCopyInAWritableFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("~/.local/bin") << "HOME/.local/bin";
        QTest::newRow("/usr/bin") << "/usr/bin";
        QTest::newRow("the build's install folder") << STAMPKIN_INSTALL_BINDIR;
    }
    void installedCopyInAWritableFolder()
    {
        QFETCH(QString, folder);
        QTemporaryDir home;
        const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
        folder.replace(QStringLiteral("HOME"), home.path());
        if (QFileInfo::exists(folder + QStringLiteral("/stampkin.ini")))
            QSKIP("this machine has a settings file in that folder");
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.local/bin")));
        const QString configured
            = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/stampkin/stampkin.ini");
        QCOMPARE(ResolveIniFileName(folder + QStringLiteral("/stampkin")), configured);

        if (!folder.startsWith(home.path()))
            return; // a settings file is put beside only in a folder of the test's own
        QFile beside(folder + QStringLiteral("/stampkin.ini"));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        QCOMPARE(ResolveIniFileName(folder + QStringLiteral("/stampkin")), beside.fileName());
    }

    // Run as a copy too (see portableCopyInAFolderNotUtf8): the settings
    // file of this very executable sits beside it, byte for byte.
    void ownSettingsBesideItself()
    {
        const QByteArray executable = ownExecutable();
        QVERIFY(!executable.isEmpty());
        QCOMPARE(EncodeLocalPath(ExecutableLocalPath()), executable);
        QCOMPARE(EncodeLocalPath(ResolveIniFileName(ExecutableLocalPath())), executable + ".ini");
    }

    // A portable copy in a folder whose name is not UTF-8 keeps its
    // settings beside it, not in the configuration folder.
    void portableCopyInAFolderNotUtf8()
    {
        QTemporaryDir root;
        const QByteArray folder = QFile::encodeName(root.path()) + "/stick-\xff\xfe";
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const QByteArray copy = folder + "/test_settingspath";
        QVERIFY(QFile::copy(
            QString::fromLocal8Bit(ownExecutable()), root.filePath(QStringLiteral("copy"))));
        QCOMPARE(::rename(QFile::encodeName(root.filePath(QStringLiteral("copy"))).constData(),
                     copy.constData()),
            0);
        QCOMPARE(::chmod(copy.constData(), 0755), 0);
        // The copy is started through a link with a plain name; the system
        // still reports its real path.
        const QString link = root.filePath(QStringLiteral("run"));
        QCOMPARE(::symlink(copy.constData(), QFile::encodeName(link).constData()), 0);
        QProcess run;
        run.start(link, { QStringLiteral("ownSettingsBesideItself") });
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
    }

    void copyInAWritableFolder()
    {
        QTemporaryDir folder;
        const QString executable = folder.path() + QStringLiteral("/stampkin");
        QCOMPARE(ResolveIniFileName(executable), folder.path() + QStringLiteral("/stampkin.ini"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsPath)
#include "tst_settingspath.moc"
