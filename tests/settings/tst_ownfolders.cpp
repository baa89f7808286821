// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own folders by the XDG base-directory rules, as the settings
// file of an installed copy and the journal both take them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filetime/journal.h"
#include "platform/core/localpath.h"
#include "platform/core/programfolders.h"
#include "settings/inipath.h"

namespace {
// "-" stands for a variable that is not set at all.
void setOrUnset(const char* name, const QByteArray& value)
{
    // An empty value is still put into the environment, so the folder code meets a variable that
    // exists but holds nothing, a case apart from one that is not there.
    if (value == "-")
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Takes a copy of the variables when built and puts them back when it goes out of scope, also when
// a failed QCOMPARE returns early from the test. It must therefore stand before the first change
// of a variable.
class EnvironmentScope {
public:
    EnvironmentScope()
    {
        for (const char* name : Names) {
            // qgetenv returns an empty array both for an unset and for an empty variable, so
            // whether it was set is kept beside the value.
            m_values.append(qgetenv(name));
            m_set.append(qEnvironmentVariableIsSet(name));
        }
    }
    ~EnvironmentScope()
    {
        // The lists were filled in the order of Names, so one index serves all three. The bound is
        // the size of Names and must change with it.
        for (int i = 0; i < 3; ++i)
            m_set[i] ? qputenv(Names[i], m_values[i]) : qunsetenv(Names[i]);
    }

private:
    static constexpr const char* Names[3] = { "HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME" };
    QList<QByteArray> m_values;
    QList<bool> m_set;
};
} // namespace

class TestOwnFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folders_data()
    {
        // Paths are passed as bytes, not as QString, because one row holds bytes that are no valid
        // UTF-8 and must come through unchanged.
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QByteArray>("config"); // empty: no folder
        QTest::addColumn<QByteArray>("state");

        QTest::newRow("defaults") << QByteArray("/h/o me") << QByteArray("-") << QByteArray("-")
                                  << QByteArray("/h/o me/.config/stampkin")
                                  << QByteArray("/h/o me/.local/state/stampkin");
        QTest::newRow("both set") << QByteArray("/h") << QByteArray("/c") << QByteArray("/s")
                                  << QByteArray("/c/stampkin") << QByteArray("/s/stampkin");
        QTest::newRow("empty values")
            << QByteArray("/h") << QByteArray("") << QByteArray("")
            << QByteArray("/h/.config/stampkin") << QByteArray("/h/.local/state/stampkin");
        QTest::newRow("relative values ignored")
            << QByteArray("/h") << QByteArray("rel/config") << QByteArray("./state")
            << QByteArray("/h/.config/stampkin") << QByteArray("/h/.local/state/stampkin");
        QTest::newRow("trailing slashes")
            << QByteArray("/h//") << QByteArray("-") << QByteArray("/s/")
            << QByteArray("/h/.config/stampkin") << QByteArray("/s/stampkin");
        // Dropping the trailing slash of "/" leaves nothing, which must neither count as a missing
        // home nor give "//.config".
        QTest::newRow("home is the root")
            << QByteArray("/") << QByteArray("-") << QByteArray("-")
            << QByteArray("/.config/stampkin") << QByteArray("/.local/state/stampkin");
        // The slash after \xff also ends the escape; a hex digit there would be read as part of
        // it.
        QTest::newRow("bytes not UTF-8")
            << QByteArray("/h\xff") << QByteArray("-") << QByteArray("/s\xfe")
            << QByteArray("/h\xff/.config/stampkin") << QByteArray("/s\xfe/stampkin");
        // No absolute HOME: no folder at all, unless XDG names one.
        QTest::newRow("relative home") << QByteArray("relative/dir") << QByteArray("-")
                                       << QByteArray("-") << QByteArray() << QByteArray();
        QTest::newRow("empty home")
            << QByteArray("") << QByteArray("-") << QByteArray("-") << QByteArray() << QByteArray();
        QTest::newRow("no home") << QByteArray("-") << QByteArray("rel") << QByteArray("-")
                                 << QByteArray() << QByteArray();
        QTest::newRow("relative home, XDG set")
            << QByteArray("rel") << QByteArray("/c") << QByteArray("/s")
            << QByteArray("/c/stampkin") << QByteArray("/s/stampkin");
    }
    void folders()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, stateHome);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, state);
        const EnvironmentScope scope;
        setOrUnset("HOME", home);
        setOrUnset("XDG_CONFIG_HOME", configHome);
        setOrUnset("XDG_STATE_HOME", stateHome);
        // The rows run in one process with different values, so these calls must read the
        // environment anew each time.
        QCOMPARE(ConfigFolder(), config);
        QCOMPARE(StateFolder(), state);
        QCOMPARE(JournalFolder(), state);
        // Without a folder the file name has to be empty too, not "/stampkin.ini".
        QCOMPARE(EncodeLocalPath(ConfigFolderIniFileName()),
            config.isEmpty() ? QByteArray() : config + "/stampkin.ini");
    }

    // Without an absolute HOME nothing is made anywhere: not below the
    // current folder, which after the start is "/".
    void relativeHomeCreatesNothing()
    {
        const EnvironmentScope scope;
        QTemporaryDir dir;
        const QString oldCurrent = QDir::currentPath();
        // A relative HOME used as it is would now create its folders in this empty directory,
        // where the listing at the end finds them.
        QVERIFY(QDir::setCurrent(dir.path()));
        qputenv("HOME", "relative/dir");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_STATE_HOME");
        TJournal journal;
        TJournalEntry entry;
        journal.Append(entry, "a");
        TJournalWriter writer;
        const int error = writer.Begin(JournalFolder(), journal);
        // An installed copy's settings have no file then.
        const QString ini = ResolveIniFileName(QStringLiteral("/usr/bin/stampkin"));
        // Goes back before the checks, as a failing one returns at once and would leave the
        // process in a folder that QTemporaryDir removes.
        QDir::setCurrent(oldCurrent);
        QCOMPARE(error, causeNoJournalFolder);
        QCOMPARE(ini, QString());
        // Hidden entries count because names such as .config begin with a dot; "." and ".." are
        // left out, as they would keep the list from being empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    void folderNameIsTheProgramsName()
    {
        // The first check ties the folder to the program's name, the second pins the name itself,
        // so a renamed program fails here instead of silently looking for its files elsewhere.
        QCOMPARE(ProgramFolderName(), QByteArray(ProgramNameText).toLower());
        QCOMPARE(ProgramFolderName(), QByteArray("stampkin"));
    }
};

QTEST_GUILESS_MAIN(TestOwnFolders)
#include "tst_ownfolders.moc"
