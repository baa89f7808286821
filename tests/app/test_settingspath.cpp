// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings of a copy of the program live: beside a copy run from a
// folder it may write (its build folder, a USB stick), in the configuration
// folder for an installed copy in a folder nobody may write.
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "settings/inipath.h"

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

    void copyInAWritableFolder()
    {
        QTemporaryDir folder;
        const QString executable = folder.path() + QStringLiteral("/stampkin");
        QCOMPARE(ResolveIniFileName(executable), folder.path() + QStringLiteral("/stampkin.ini"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsPath)
#include "test_settingspath.moc"
