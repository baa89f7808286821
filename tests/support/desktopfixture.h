// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real input on a real desktop: the test's own window on the X server that
// tools/desktop.sh started (Xvfb with openbox), driven with xdotool, so that
// the window manager places and focuses the window and the keys and clicks
// arrive as the X server delivers them. Without that desktop every test
// skips.

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace Desktop {

inline bool Available()
{
    return qEnvironmentVariableIsSet("STAMPKIN_DESKTOP") && qEnvironmentVariableIsSet("DISPLAY");
}

// Runs xdotool with the given arguments and lets the window take the input.
inline bool Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        qWarning() << "xdotool" << arguments << tool.readAllStandardError();
        return false;
    }
    QTest::qWait(150);
    return true;
}

// Keys in xdotool's names, separated by blanks ("alt+c Return").
inline bool Key(const QString& keys)
{
    return Xdotool(
        QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40") }
        + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

inline bool Type(const QString& text)
{
    return Xdotool(
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text });
}

// A click of the given button (1 left, 3 right) at a point of a widget.
inline bool Click(QWidget* widget, QPoint point, int button = 1)
{
    const QPoint global = widget->mapToGlobal(point);
    return Xdotool({ QStringLiteral("mousemove"), QString::number(global.x()),
               QString::number(global.y()) })
        && Xdotool({ QStringLiteral("click"), QString::number(button) });
}

// Shows the window and waits until the window manager has framed and
// activated it.
inline bool ShowActive(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, 5000))
        return false;
    // The frame extents arrive after the activation.
    QTest::qWait(200);
    return true;
}

} // namespace Desktop

// The main of a desktop test: on xcb when the desktop is there, offscreen
// (every test then skips) when it is not, so that a plain ctest run without
// tools/desktop.sh neither hangs nor fails.
#define STAMPKIN_DESKTOP_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        if (!Desktop::Available())                                                                 \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#define REQUIRE_DESKTOP()                                                                          \
    do {                                                                                           \
        if (!Desktop::Available())                                                                 \
            QSKIP("needs the desktop of tools/desktop.sh (Xvfb with openbox)");                    \
    } while (false)
