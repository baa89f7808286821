// SPDX-License-Identifier: GPL-3.0-or-later
// What a list of paths opens, over real files: the folder, the files selected
// in it, the paths left out and the ones that cannot be opened at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "opening/pathopening.h"

namespace {
// A name that is not valid UTF-8.
const QByteArray RawName = QByteArrayLiteral("caf\xe9.txt");
} // namespace

// The folder tree is built once in initTestCase and shared by the tests, so a test that changed it
// would affect those after it. Tables write paths with "@", which resolved() turns into real ones
// before PlanOpening sees them and before results are compared.
class TestPathOpening : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Canonical, so expected paths match byte for byte even when the temporary folder is reached
    // through a link.
    QByteArray m_root;

    QByteArray at(const QByteArray& relative) const
    {
        return relative.isEmpty() ? m_root : m_root + '/' + relative;
    }
    // "@/x" in a table stands for the temporary folder's x.
    QList<QByteArray> resolved(const QList<QByteArray>& paths) const
    {
        QList<QByteArray> result;
        // A lone "@" is the temporary folder itself, and anything else, such as "/", passes
        // unchanged.
        for (const QByteArray& path : paths)
            result.append(path.startsWith("@/") ? at(path.mid(2)) : path == "@" ? m_root : path);
        return result;
    }
    // A failed QVERIFY here records the failure but returns from this helper alone; the caller
    // goes on.
    static void touch(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(QDir(m_dir.path()).canonicalPath());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("one/sub")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("two")));
        for (const char* name : { "one/a.txt", "one/b.txt", "two/c.txt" })
            touch(at(name));
        // A fifo exists but is neither a folder nor a regular file, which gives the problem test a
        // path that is present and still cannot be opened.
        QCOMPARE(::mkfifo(at("one/fifo").constData(), 0600), 0);
        // The target is relative to the link's own folder, so from one/ it leads to two/c.txt.
        QCOMPARE(::symlink("../two/c.txt", at("one/link-to-c").constData()), 0);
        QCOMPARE(::symlink("two", at("two-link").constData()), 0);
    }

    void plan_data()
    {
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QList<QByteArray>>("fileNames");
        QTest::addColumn<QList<QByteArray>>("leftOut");
        using L = QList<QByteArray>;
        QTest::newRow("a folder") << L { "@/one" } << QByteArray("@/one") << L {} << L {};
        // A repeated path keeps its first place: b, a, b gives b, a.
        QTest::newRow("files of one folder, in the order given, once each")
            << L { "@/one/b.txt", "@/one/a.txt", "@/one/b.txt" } << QByteArray("@/one")
            << L { "b.txt", "a.txt" } << L {};
        // The first path settles the folder; files elsewhere are left out, not reported as
        // problems.
        QTest::newRow("files of two folders: the first one's")
            << L { "@/two/c.txt", "@/one/a.txt", "@/two/c.txt" } << QByteArray("@/two")
            << L { "c.txt" } << L { "@/one/a.txt" };
        QTest::newRow("a folder, then a file in it and another folder")
            << L { "@/one", "@/one/a.txt", "@/two" } << QByteArray("@/one") << L { "a.txt" }
            << L { "@/two" };
        // Both later paths lead to two/ and its c.txt, so nothing is left out and c.txt is
        // selected once. Chopping the six characters of "/c.txt" leaves "@/two".
        QTest::newRow("the same folder by another way is no other folder")
            << L { "@/two/c.txt", "@/one/../two-link", "@/one/sub/../../two/c.txt" }
            << QByteArray("@/two/c.txt").chopped(6) << L { "c.txt" } << L {};
        // Both paths reach the same file, but the link counts as an entry of one/, which makes the
        // target's own path one of another folder.
        QTest::newRow("a link is selected in its own folder, not its target's")
            << L { "@/one/link-to-c", "@/two/c.txt" } << QByteArray("@/one") << L { "link-to-c" }
            << L { "@/two/c.txt" };
        QTest::newRow("the root") << L { "/" } << QByteArray("/") << L {} << L {};
    }
    void plan()
    {
        QFETCH(QList<QByteArray>, paths);
        QFETCH(QByteArray, folder);
        QFETCH(QList<QByteArray>, fileNames);
        QFETCH(QList<QByteArray>, leftOut);
        const TOpening opening = PlanOpening(resolved(paths), m_root);
        QVERIFY(opening.problems.isEmpty());
        QCOMPARE(opening.folder, resolved({ folder }).value(0));
        QCOMPARE(opening.fileNames, fileNames);
        QCOMPARE(opening.leftOut, resolved(leftOut));
    }

    // One good file beside two bad paths is not enough: folder and selection stay empty. Problems
    // keep the order of the input, so the missing file is the second.
    void planWithAProblemOpensNothing()
    {
        const TOpening opening
            = PlanOpening({ at("one/a.txt"), at("one/fifo"), at("one/missing") }, m_root);
        QCOMPARE(opening.folder, QByteArray());
        QVERIFY(opening.fileNames.isEmpty());
        QCOMPARE(opening.problems.size(), 2);
        QCOMPARE(opening.problems[1].path, at("one/missing"));
        QCOMPARE(opening.problems[1].reason, QStringLiteral("No such file or directory"));
    }

    // A file directly in the root opens the root with it selected: in a
    // child whose root is the test's own folder.
    void fileInTheRoot()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to give a child a root of its own");
        // A changed root cannot simply be undone, so a child takes it on and the test process
        // keeps its own.
        const pid_t child = ::fork();
        if (child == 0) {
            // chroot leaves the working directory where it was, hence the chdir. Exit code 2 marks
            // a failed setup, 1 a wrong plan. _exit skips destructors, so the child does not
            // delete the temporary folder its parent still uses.
            if (::chroot(at("one").constData()) != 0 || ::chdir("/") != 0)
                ::_exit(2);
            // The relative "a.txt" is taken from the base folder given second, here "/".
            const TOpening plan = PlanOpening({ "/b.txt", "a.txt" }, "/");
            const bool opened = plan.problems.isEmpty() && plan.folder == "/"
                && plan.fileNames == QList<QByteArray> { "b.txt", "a.txt" }
                && plan.leftOut.isEmpty();
            ::_exit(opened ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The exit code has a meaning only after a normal exit, so this check comes first.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void leftOutText()
    {
        QCOMPARE(LeftOutText({}), QString());
        // The byte that is not UTF-8 is shown as a backslash, x and two hex digits. Two paths at a
        // limit of two add no closing line.
        QCOMPARE(
            LeftOutText({ "/a/x", "/b/" + RawName }, 2), QStringLiteral("/a/x\n/b/caf\\xE9.txt"));
        // Four paths at a limit of two: two are listed and 4 - 2 = 2 are counted.
        QCOMPARE(LeftOutText({ "/1", "/2", "/3", "/4" }, 2), QStringLiteral("/1\n/2\nand 2 more"));
    }
};

QTEST_GUILESS_MAIN(TestPathOpening)
#include "tst_pathopening.moc"
