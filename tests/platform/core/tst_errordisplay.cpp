// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "platform/core/errordisplay.h"
#include "platform/core/guard.h"

// Checks how error messages are recognised, worded for display and delivered. Two table-driven
// tests feed single messages to the recogniser of the drive-not-ready error and to the function
// that completes a text with a final point. The last test throws errors of several kinds through
// RunGuarded and collects what the installed handler receives. That handler is shared by the whole
// program, so the test takes it out again before it ends.
class TestErrorDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void driveNotReady_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("recovers");
        QTest::newRow("exact") << "I/O error 21" << true;
        // The whole text must match, so even the form with a final point added is not recognised.
        QTest::newRow("point at the end") << "I/O error 21." << false;
        QTest::newRow("lower case") << "i/o error 21" << false;
        QTest::newRow("further digit") << "I/O error 210" << false;
        QTest::newRow("leading blank") << " I/O error 21" << false;
        QTest::newRow("other number") << "I/O error 2" << false;
        QTest::newRow("empty") << "" << false;
    }
    void driveNotReady()
    {
        QFETCH(QString, message);
        QFETCH(bool, recovers);
        QCOMPARE(IsDriveNotReadyMessage(message), recovers);
    }

    void defaultText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Invalid filename"
                                << "Invalid filename.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("point") << "Done."
                               << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("parenthesis") << "failed (disk)"
                                     << "failed (disk)";
        // The last character's code decides: a point is added only when it sorts after the point
        // itself. The comma is 0x2C, the point 0x2E and the slash 0x2F, so "a," stays and "a/"
        // becomes "a/.".
        QTest::newRow("comma sorts before point") << "a,"
                                                  << "a,";
        QTest::newRow("slash sorts after point") << "a/"
                                                 << "a/.";
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("Fehler ä") << QString::fromUtf8("Fehler ä.");
        QTest::newRow("empty") << ""
                               << "";
    }
    void defaultText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(DefaultErrorText(message), shown);
    }

    // An error escaping a handler reaches the installed exception event,
    // whatever its kind, and the event loop's caller goes on.
    void guardHandsEveryErrorOn()
    {
        QStringList seen;
        SetExceptionHandler([&](const Exception& error) { seen << error.Message(); });
        RunGuarded([] { throw EConvertError(QStringLiteral("Invalid argument to date encode")); });
        RunGuarded([] { throw std::runtime_error("plain"); });
        RunGuarded([] { throw 42; });
        RunGuarded([] {});
        // An error thrown by the handler itself must not leave RunGuarded, or the comparison below
        // would never be reached.
        SetExceptionHandler(
            [](const Exception&) { throw Exception(QStringLiteral("inside the handler")); });
        RunGuarded([] { throw Exception(QStringLiteral("dropped")); });
        // The handler is cleared before the comparison, because a failing QCOMPARE returns at once
        // and would leave it installed.
        SetExceptionHandler(nullptr);
        QCOMPARE(
            seen, (QStringList { "Invalid argument to date encode", "plain", "Unknown error" }));
    }
};

QTEST_GUILESS_MAIN(TestErrorDisplay)
#include "tst_errordisplay.moc"
