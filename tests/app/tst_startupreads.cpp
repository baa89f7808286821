// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up does each thing once: the real program, run under strace until
// its window has been shown, lists the folder it starts in once (folders and
// files from the same reading), opens its settings file once and reads the
// mount table once.
#include <sched.h>
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestStartUpReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachThingOnce();
};

void TestStartUpReads::eachThingOnce()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir(work).mkpath(QStringLiteral("sub")));
    for (int i = 0; i < 20; ++i) {
        QFile file(work + QStringLiteral("/f%1.txt").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The program's own executable name, so that it keeps its settings
    // beside it: bin/stampkin.ini.
    const QString program = dir.filePath(QStringLiteral("bin/stampkin"));
    QVERIFY(QFile::copy(QStringLiteral(STAMPKIN_PROBE), program));
    const QString ini = dir.filePath(QStringLiteral("bin/stampkin.ini"));
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Position]\nLeft=10\nTop=10\n[Options]\nDropDownCalendar=1\n");
    }
    // A mount table of its own (the program inherits it): the program reads
    // the table again whenever it changes, and the tests that run beside
    // this one mount and unmount volumes.
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        qInfo("no mount table of its own: a mount beside it counts as a read");
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcess run;
    run.setWorkingDirectory(work);
    // The leak checker of a sanitizer build cannot run under a tracer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    run.setProcessEnvironment(environment);
    run.start(strace,
        { QStringLiteral("-f"), QStringLiteral("-qq"),
            QStringLiteral("-e"), QStringLiteral("trace=openat,getdents64,read,close,write"),
            QStringLiteral("-o"), trace, program });
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    // The probe prints the moment its window was shown: that is where
    // start-up ends and the settings are saved at the quit that follows.
    QVERIFY(!run.readAllStandardOutput().trimmed().isEmpty());

    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray workPath = QFile::encodeName(work);
    const QByteArray iniPath = QFile::encodeName(ini);
    // By descriptor (the threads share them): the path it was opened for,
    // and whether it has been read since.
    QHash<QString, QByteArray> openFor;
    QHash<QString, bool> counted;
    int folderListings = 0;
    int iniOpens = 0;
    int mountTableReads = 0;
    const QRegularExpression openLine(
        QStringLiteral("^\\d+\\s+openat\\([^,]+, \"([^\"]*)\".* = (\\d+)$"));
    const QRegularExpression useLine(
        QStringLiteral("^\\d+\\s+(getdents64|read|close|write)\\((\\d+)[,)].* = (-?\\d+)"));
    // Calls of two threads at once come in two parts: "<unfinished ...>",
    // then "<... call resumed>"; they are joined by thread.
    QHash<QString, QString> unfinished;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QString thread = line.section(QLatin1Char(' '), 0, 0);
        if (line.endsWith(QLatin1String("<unfinished ...>"))) {
            unfinished.insert(thread, line.chopped(int(qstrlen("<unfinished ...>"))));
            continue;
        }
        if (const qsizetype resumed = line.indexOf(QLatin1String(" resumed>")); resumed > 0) {
            line = unfinished.take(thread) + line.mid(resumed + qstrlen(" resumed>"));
        }
        if (const auto open = openLine.match(line); open.hasMatch()) {
            const QByteArray path = QFile::encodeName(open.captured(1));
            openFor.insert(open.captured(2), path);
            counted.remove(open.captured(2));
            if (path == iniPath)
                ++iniOpens;
            continue;
        }
        const auto use = useLine.match(line);
        if (!use.hasMatch())
            continue;
        const QString call = use.captured(1);
        const QString fd = use.captured(2);
        // The probe prints once the window is shown: start-up ends there.
        if (call == u"write" && fd == u"1")
            break;
        if (call == u"close") {
            openFor.remove(fd);
            continue;
        }
        if (!openFor.contains(fd) || counted.value(fd))
            continue;
        const QByteArray path = openFor.value(fd);
        if (call == u"getdents64" && path == workPath) {
            ++folderListings;
            counted.insert(fd, true);
        } else if (call == u"read" && path == "/proc/self/mountinfo") {
            ++mountTableReads;
            counted.insert(fd, true);
        }
    }
    QCOMPARE(folderListings, 1);
    QCOMPARE(iniOpens, 1);
    QCOMPARE(mountTableReads, 1);
}

QTEST_GUILESS_MAIN(TestStartUpReads)
#include "tst_startupreads.moc"
