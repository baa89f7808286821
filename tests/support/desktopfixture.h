// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real input on a real desktop: the test's own window on the desktop that
// tools/desktop.sh started, so that the window system places and focuses the
// window and the keys and clicks arrive as it delivers them. On X11 (Xvfb
// with openbox) the input comes from xdotool; on Wayland (a headless sway)
// the keys come from wtype and the pictures from grim. Without either desktop
// every test skips.
//
// What only X11 has (a client's own position, the window manager's frame,
// clicks from outside: Wayland gives a client no way to learn where it is,
// and no tool here makes a pointer for it) skips on Wayland, saying so.

#include <functional>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace Desktop {

enum class Kind { None, X11, Wayland };

// The desktop tools/desktop.sh started, from what it exported.
inline Kind Started()
{
    const QByteArray desktop = qgetenv("STAMPKIN_DESKTOP");
    if (desktop == "wayland")
        return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? Kind::Wayland : Kind::None;
    if (!desktop.isEmpty())
        return qEnvironmentVariableIsSet("DISPLAY") ? Kind::X11 : Kind::None;
    return Kind::None;
}

inline bool Available()
{
    return Started() != Kind::None;
}

// The platform the application runs on.
inline bool OnWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}
inline bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs a tool; its output, or none when it fails.
inline std::optional<QByteArray> Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << tool << arguments << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Runs an input tool and lets the window take the input.
inline bool Input(const QString& tool, const QStringList& arguments)
{
    if (!Run(tool, arguments))
        return false;
    QTest::qWait(150);
    return true;
}

// wtype's arguments for keys in xdotool's names ("alt+c Return"): each
// chord's modifiers held around its key. Both name keys by their XKB keysym.
inline QStringList WtypeKeys(const QString& keys)
{
    QStringList arguments;
    for (const QString& chord : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QStringList parts = chord.split(QLatin1Char('+'));
        const QString key = parts.takeLast();
        for (QString& modifier : parts) {
            modifier = modifier.toLower();
            if (modifier == QLatin1String("super"))
                modifier = QStringLiteral("logo");
        }
        if (!arguments.isEmpty())
            arguments << QStringLiteral("-s") << QStringLiteral("40");
        for (const QString& modifier : parts)
            arguments << QStringLiteral("-M") << modifier;
        arguments << QStringLiteral("-k") << key;
        for (const QString& modifier : parts)
            arguments << QStringLiteral("-m") << modifier;
    }
    return arguments;
}

// Keys in xdotool's names, separated by blanks ("alt+c Return").
inline bool Key(const QString& keys)
{
    if (OnWayland())
        return Input(QStringLiteral("wtype"), WtypeKeys(keys));
    return Input(QStringLiteral("xdotool"),
        QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40") }
            + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

inline bool Type(const QString& text)
{
    if (OnWayland())
        return Input(QStringLiteral("wtype"), { QStringLiteral("-d"), QStringLiteral("40"), text });
    return Input(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text });
}

// Why a test that needs clicks from outside cannot have them here; empty
// where it can.
inline QString NoClicks()
{
    if (OnWayland())
        return QStringLiteral("Wayland: no pointer to click with (the headless compositor has no "
                              "pointer device, and ydotool needs /dev/uinput)");
    return {};
}

// A click of the given button (1 left, 3 right) at a point of a widget.
inline bool Click(QWidget* widget, QPoint point, int button = 1)
{
    if (!NoClicks().isEmpty())
        return false;
    const QPoint global = widget->mapToGlobal(point);
    return Input(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QString::number(global.x()),
                   QString::number(global.y()) })
        && Input(QStringLiteral("xdotool"), { QStringLiteral("click"), QString::number(button) });
}

// The output of an X tool, empty when it fails.
inline QString ToolOutput(const QString& tool, const QStringList& arguments)
{
    return QString::fromUtf8(Run(tool, arguments).value_or(QByteArray()));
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

// A window of this process as the compositor holds it (Wayland, sway's
// tree): where it put it, whether it floats and has the focus.
struct CompositorView {
    QString title;
    QString appId;
    QRect rect;
    bool floating = false;
    bool focused = false;
};
inline QList<CompositorView> CompositorViews()
{
    QList<CompositorView> views;
    const std::optional<QByteArray> tree = Run(QStringLiteral("swaymsg"),
        { QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree") });
    if (!tree)
        return views;
    const qint64 pid = QCoreApplication::applicationPid();
    std::function<void(const QJsonObject&, bool)> walk
        = [&](const QJsonObject& node, bool floating) {
              if (node.value(QStringLiteral("pid")).toInteger() == pid) {
                  const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
                  views.append({ node.value(QStringLiteral("name")).toString(),
                      node.value(QStringLiteral("app_id")).toString(),
                      QRect(rect.value(QStringLiteral("x")).toInt(),
                          rect.value(QStringLiteral("y")).toInt(),
                          rect.value(QStringLiteral("width")).toInt(),
                          rect.value(QStringLiteral("height")).toInt()),
                      floating, node.value(QStringLiteral("focused")).toBool() });
              }
              for (const QJsonValue child : node.value(QStringLiteral("nodes")).toArray())
                  walk(child.toObject(), floating);
              for (const QJsonValue child : node.value(QStringLiteral("floating_nodes")).toArray())
                  walk(child.toObject(), true);
          };
    walk(QJsonDocument::fromJson(*tree).object(), false);
    return views;
}

// The title of the window that has the focus, as the window system shows
// it.
inline QString ActiveTitle()
{
    if (OnWayland()) {
        for (const CompositorView& view : CompositorViews())
            if (view.focused)
                return view.title;
        return {};
    }
    return ToolOutput(QStringLiteral("xdotool"),
        { QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") })
        .trimmed();
}

// Why the dialog is not over the window as the user meets it (empty when it
// is): a transient child of the window, so that the window system keeps it
// above the window, and the window that has the focus, so that it takes the
// keys. Asked of the window system itself where it tells: the window
// manager's record on X11, the compositor's focus on Wayland.
inline QString NotOverWindow(const QWidget& dialog, const QWidget& window)
{
    if (!QTest::qWaitFor(
            [&dialog] { return dialog.isVisible() && dialog.isActiveWindow(); }, 10000))
        return QStringLiteral("not the active window");
    if (!dialog.windowHandle() || dialog.windowHandle()->transientParent() != window.windowHandle())
        return QStringLiteral("not a transient child of the window");
    if (OnWayland()) {
        // A transient child floats over its parent, also over a tiled one.
        const bool focused = QTest::qWaitFor(
            [&dialog] {
                for (const CompositorView& view : CompositorViews())
                    if (view.title == dialog.windowTitle() && view.focused && view.floating)
                        return true;
                return false;
            },
            10000);
        return focused ? QString() : QStringLiteral("not the compositor's focused, floating view");
    }
    const QString transientFor = ToolOutput(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(dialog.winId()),
            QStringLiteral("WM_TRANSIENT_FOR") });
    if (!transientFor.contains(QStringLiteral("0x%1").arg(window.winId(), 0, 16)))
        return QStringLiteral("WM_TRANSIENT_FOR is not the window: ") + transientFor;
    const bool active = QTest::qWaitFor(
        [&dialog] {
            return ToolOutput(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") })
                       .trimmed()
                == QString::number(dialog.winId());
        },
        10000);
    if (!active)
        return QStringLiteral("not the window manager's active window");
    // The window manager frames and places the dialog after it maps it: the
    // wait is for that, the bounds compared once both are framed.
    QRect dialogBounds, windowBounds;
    const bool over = QTest::qWaitFor(
        [&] {
            dialogBounds = OuterBounds(dialog);
            windowBounds = OuterBounds(window);
            return !dialogBounds.isNull() && !windowBounds.isNull()
                && dialogBounds.intersects(windowBounds);
        },
        10000);
    if (!over) {
        auto text = [](const QRect& r) {
            return r.isNull() ? QStringLiteral("not framed")
                              : QStringLiteral("%1x%2+%3+%4")
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(r.x())
                                    .arg(r.y());
        };
        return QStringLiteral("not over the window (the dialog at %1, the window at %2)")
            .arg(text(dialogBounds), text(windowBounds));
    }
    return {};
}

// The whole screen as the desktop shows it: the X server's root window, or
// the compositor's output taken by grim.
inline QImage ScreenPicture()
{
    if (OnWayland()) {
        const std::optional<QByteArray> picture = Run(QStringLiteral("grim"),
            { QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-") });
        return picture ? QImage::fromData(*picture, "PPM") : QImage();
    }
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Shows the window and waits until the window system has activated it (and,
// on X11, the window manager has framed and placed it and Qt knows where:
// a dialog the window opens is centred on what Qt knows of it).
inline bool ShowActive(QWidget& window)
{
    window.activateWindow();
    if (OnWayland())
        // The compositor activates a window by giving it the keyboard; Qt
        // says it cannot be asked for that, so the wait is for its effect.
        return QTest::qWaitForWindowExposed(&window, 10000)
            && QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 10000);
    return QTest::qWaitForWindowActive(&window, 10000)
        && QTest::qWaitFor([&window] { return Settled(window); }, 10000);
}

} // namespace Desktop

// The main of a desktop test: on the platform of the desktop that
// tools/desktop.sh started, offscreen (every test then skips) without it, so
// that a plain ctest run neither hangs nor fails.
#define STAMPKIN_DESKTOP_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        switch (Desktop::Started()) {                                                              \
        case Desktop::Kind::X11:                                                                   \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                     \
            break;                                                                                 \
        case Desktop::Kind::Wayland:                                                               \
            qputenv("QT_QPA_PLATFORM", "wayland");                                                 \
            break;                                                                                 \
        case Desktop::Kind::None:                                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
            break;                                                                                 \
        }                                                                                          \
        QApplication app(argc, argv);                                                              \
        /* A steady caret: the windows draw a frame only when something */                         \
        /* changes (see ~WindowFixture). */                                                        \
        QApplication::setCursorFlashTime(0);                                                       \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#define REQUIRE_DESKTOP()                                                                          \
    do {                                                                                           \
        if (!Desktop::Available())                                                                 \
            QSKIP("needs a desktop of tools/desktop.sh (Xvfb with openbox, or sway)");             \
    } while (false)

// What only X11 has: the reason is said in the skip.
#define REQUIRE_X11(why)                                                                           \
    do {                                                                                           \
        if (Desktop::OnWayland())                                                                  \
            QSKIP(qPrintable(QStringLiteral("Wayland: ") + QLatin1String(why)));                   \
    } while (false)

#define REQUIRE_CLICKS()                                                                           \
    do {                                                                                           \
        if (!Desktop::NoClicks().isEmpty())                                                        \
            QSKIP(qPrintable(Desktop::NoClicks()));                                                \
    } while (false)
