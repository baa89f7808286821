// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real input on a real desktop: the test's own window on the X server that
// tools/desktop.sh started (Xvfb with openbox), driven with xdotool, so that
// the window manager places and focuses the window and the keys and clicks
// arrive as the X server delivers them. Without that desktop every test
// skips.

#include <optional>

#include <QMargins>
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

// The output of an X tool, empty when it fails.
inline QString ToolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's bounds as the X server holds them and the user sees them:
// the client area's place and size (xwininfo) and, around it, the frame the
// window manager announced (_NET_FRAME_EXTENTS); the outer bounds are null
// while the window manager has not framed the window. Read from the server,
// so that neither Qt's copy of the frame nor the program's own idea of it
// counts.
struct ServerBounds {
    QRect client;
    QRect outer;
};
inline ServerBounds Bounds(const QWidget& window)
{
    const QString id = QString::number(window.winId());
    const QString info = ToolOutput(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id });
    const QString extents = ToolOutput(QStringLiteral("xprop"),
        { QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS") });
    auto field = [&info](const char* name) {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)))
                  .match(info);
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y"),
               width = field("Width"), height = field("Height");
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpressionMatch frame
        = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!x || !y || !width || !height)
        return {};
    const QRect client(*x, *y, *width, *height);
    if (!frame.hasMatch())
        return { client, QRect() };
    return { client,
        client.marginsAdded(QMargins(frame.captured(1).toInt(), frame.captured(3).toInt(),
            frame.captured(2).toInt(), frame.captured(4).toInt())) };
}

inline QRect OuterBounds(const QWidget& window)
{
    return Bounds(window).outer;
}

// Qt has taken in what the server holds: the bounds the program reads of
// itself (and stores on closing) are the ones on the screen.
inline bool Settled(const QWidget& window)
{
    const ServerBounds bounds = Bounds(window);
    return !bounds.outer.isNull() && bounds.client == window.geometry();
}

// Shows the window and waits until the window manager has framed and
// activated it.
inline bool ShowActive(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 10000)
        && QTest::qWaitFor([&window] { return !OuterBounds(window).isNull(); }, 10000);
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
