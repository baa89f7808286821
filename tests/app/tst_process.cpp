// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a process: what it prints, its exit status, and that a run
// that prints and exits opens no window and leaves no settings file. A copy
// of it runs from a fresh folder, where its settings file would appear.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

    QString configHome() const { return m_dir.filePath(QStringLiteral("config")); }
    bool settingsWritten() const
    {
        return QFile::exists(m_dir.filePath(QStringLiteral("bin/stampkin.ini")))
            || QDir(configHome()).exists();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work")));
        m_program = m_dir.filePath(QStringLiteral("bin/stampkin"));
        QVERIFY(QFile::copy(QStringLiteral(STAMPKIN_EXECUTABLE), m_program));
        QFile file(m_dir.filePath(QStringLiteral("work/a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void printsAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "no display": a display platform with no display to reach, so a
        // window or even the application object would fail.
        QTest::addColumn<bool>("noDisplay");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << true << 0
                                << QStringLiteral("Usage: stampkin [options] [PATH...]")
                                << QString();
        QTest::newRow("--version")
            << QStringList { QStringLiteral("--version") } << true << 0
            << QStringLiteral("stampkin " STAMPKIN_VERSION "\n") << QString();
        QTest::newRow("a missing path")
            << QStringList { QStringLiteral("a.txt"), QStringLiteral("missing") } << true << 2
            << QString()
            << QStringLiteral("stampkin: cannot open 'missing': No such file or directory\n");
        QTest::newRow("an unknown option")
            << QStringList { QStringLiteral("--bogus") } << true << 2 << QString()
            << QStringLiteral("stampkin: Unknown option 'bogus'.");
        // Qt's own options are known by name; what is left is decided
        // before Qt is asked for a display.
        QTest::newRow("a Qt option, then --version")
            << QStringList { QStringLiteral("-style"), QStringLiteral("fusion"),
                   QStringLiteral("--version") }
            << true << 0 << QStringLiteral("stampkin " STAMPKIN_VERSION "\n") << QString();
        QTest::newRow("a Qt option, then a missing path") << QStringList {
            QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("missing")
        } << true << 2 << QString() << QStringLiteral("'missing': No such file");
        QTest::newRow("a Qt option, then an unknown one") << QStringList {
            QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--bogus")
        } << true << 2 << QString() << QStringLiteral("stampkin: Unknown option 'bogus'.");
    }
    void printsAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, noDisplay);
        QFETCH(int, exitStatus);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        if (noDisplay) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.filePath(QStringLiteral("work")));
        process.start(m_program, arguments);
        QVERIFY(process.waitForStarted());
        // A window would keep it running.
        QVERIFY2(process.waitForFinished(20000), "still running: it opened its window");
        const QString standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitStatus);
        if (out.isEmpty())
            QCOMPARE(standardOutput, QString());
        else
            QVERIFY2(standardOutput.contains(out), qPrintable(standardOutput));
        // Qt may add its own warnings on standard error once it runs.
        if (err.isEmpty())
            QVERIFY2(!standardError.contains(QLatin1String("stampkin")), qPrintable(standardError));
        else
            QVERIFY2(standardError.contains(err), qPrintable(standardError));
        QVERIFY(!settingsWritten());
    }

    // Under a German LANG (no system locale of that name needed) the help,
    // Qt's own words in it and the messages are German, from a copy of the
    // program alone: the translation is in its resources.
    void speaksTheLanguageOfTheMessages()
    {
        const struct {
            QStringList arguments;
            int exitStatus;
            QString out;
            QString err;
        } runs[] = {
            { { QStringLiteral("--help") }, 0,
                QStringLiteral("Aufruf: stampkin [Optionen] [PATH...]\nSetzt Datum und Uhrzeit"),
                {} },
            { { QStringLiteral("missing") }, 2, {},
                QStringLiteral("stampkin: „missing“ kann nicht geöffnet werden: ") },
        };
        for (const auto& run : runs) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
            environment.remove(QStringLiteral("LC_ALL"));
            environment.remove(QStringLiteral("LANGUAGE"));
            environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(m_dir.filePath(QStringLiteral("work")));
            process.start(m_program, run.arguments);
            QVERIFY(process.waitForStarted());
            QVERIFY2(process.waitForFinished(20000), "still running: it opened its window");
            QCOMPARE(process.exitCode(), run.exitStatus);
            const QString standardOutput = QString::fromUtf8(process.readAllStandardOutput());
            const QString standardError = QString::fromUtf8(process.readAllStandardError());
            if (!run.out.isEmpty())
                QVERIFY2(standardOutput.startsWith(run.out), qPrintable(standardOutput));
            if (!run.err.isEmpty())
                QVERIFY2(standardError.startsWith(run.err), qPrintable(standardError));
        }
        QVERIFY(!settingsWritten());
    }

    // Files named like Qt's options, after "--", are paths to open, not a
    // platform plugin to load (a missing one would abort the program).
    void namesAfterDoubleDashAreNoQtOptions()
    {
        const QString work = m_dir.filePath(QStringLiteral("work"));
        for (const char* name : { "-platform", "bogus" }) {
            QFile file(work + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work);
        process.start(m_program,
            { QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("bogus") });
        QVERIFY(process.waitForStarted());
        // Still running, with its window open, after a while.
        QVERIFY2(!process.waitForFinished(3000), process.readAllStandardError().constData());
        process.kill();
        QVERIFY(process.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
