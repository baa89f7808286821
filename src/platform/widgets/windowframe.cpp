// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/windowframe.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QTimer>
#include <QWidget>

namespace {
// The connection to the X server the windows are on; none on other
// platforms, also those (offscreen among them) that hold an X connection of
// their own for other ends: their windows are not X windows.
xcb_connection_t* xcbConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atom of the window manager's announcement of its frame, or none
// without an X server.
xcb_atom_t frameExtentsAtom()
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_connection_t* connection = xcbConnection();
    if (atom == XCB_ATOM_NONE && connection) {
        static constexpr char name[] = "_NET_FRAME_EXTENTS";
        const xcb_intern_atom_cookie_t cookie
            = xcb_intern_atom(connection, false, sizeof name - 1, name);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            atom = reply->atom;
            std::free(reply);
        }
    }
    return atom;
}

// Waits for the window manager's announcement of the frame of one window.
class TFrameAnnouncement : public QObject, public QAbstractNativeEventFilter {
public:
    TFrameAnnouncement(QWidget& window, std::function<void()> announced)
        : QObject(&window)
        , m_window(xcb_window_t(window.winId()))
        , m_atom(frameExtentsAtom())
        , m_announced(std::move(announced))
    {
        qApp->installNativeEventFilter(this);
    }
    ~TFrameAnnouncement() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->window == m_window && change->atom == m_atom)
            // After the event: Qt is in the middle of its delivery.
            QTimer::singleShot(0, this, [this] {
                m_announced();
                deleteLater();
            });
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom;
    std::function<void()> m_announced;
};
} // namespace

bool WindowsHavePlaces()
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

bool FramesAreAnnounced()
{
    return frameExtentsAtom() != XCB_ATOM_NONE;
}

std::optional<QMargins> AnnouncedFrame(const QWidget& window)
{
    xcb_connection_t* connection = xcbConnection();
    const xcb_atom_t atom = frameExtentsAtom();
    if (!connection || atom == XCB_ATOM_NONE || !window.windowHandle())
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, false, xcb_window_t(window.winId()), atom, XCB_ATOM_CARDINAL, 0, 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 4 * sizeof(quint32))
        return std::nullopt;
    const auto* extents = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom; a border wider than any screen is not one.
    for (int i = 0; i < 4; ++i)
        if (extents[i] > 32767)
            return std::nullopt;
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

void WhenFrameAnnounced(QWidget& window, std::function<void()> announced)
{
    if (FramesAreAnnounced())
        new TFrameAnnouncement(window, std::move(announced));
}
