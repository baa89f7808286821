// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings module reads from and sets on the window: the outer
// bounds, the folder pane width and the two display fonts.
#include "mainwindow/mainwindow.h"

#include <functional>
#include <limits>
#include <utility>

#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/core/guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/fontdialog.h"
#include "platform/widgets/fontutil.h"
#include "platform/widgets/windowframe.h"

namespace {
// The window system's frame around the client area: the announced one, else
// Qt's, which may not surround the client area while the window manager is
// still framing the window (1 x 1 at the origin), and then counts as none.
std::optional<QMargins> frameMargins(const QWidget* window)
{
    if (std::optional<QMargins> announced = AnnouncedFrame(*window))
        return announced;
    if (!window->windowHandle())
        return std::nullopt;
    const QMargins margins = window->windowHandle()->frameMargins();
    if (margins.isNull() || margins.left() < 0 || margins.top() < 0 || margins.right() < 0
        || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

// The window's outer bounds as the window system holds them now.
QRect outerBounds(const QWidget* window)
{
    return window->geometry().marginsAdded(frameMargins(window).value_or(QMargins()));
}

// What the bounds read while the settings are loaded, before the window
// system has placed the window: "nothing chosen yet". A key that is missing
// gives it back as its default, and that side keeps the window system's
// choice.
constexpr int Unplaced = std::numeric_limits<int>::min();

// No window system holds a window larger than this (X11 counts sizes in 16
// bits), and Qt's styles crash painting controls of absurd sizes.
constexpr int MaxWindowExtent = 32767;

// The screen whose available area is nearest to the rectangle.
const QScreen* nearestScreen(const QRect& outer)
{
    const QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(outer))
            return screen;
        const qint64 dx = qMax<qint64>(
            0, qMax(qint64(area.left()) - outer.right(), qint64(outer.left()) - area.right()));
        const qint64 dy = qMax<qint64>(
            0, qMax(qint64(area.top()) - outer.bottom(), qint64(outer.top()) - area.bottom()));
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

// An outer size within the available area, and not below the window's
// minimum.
int outerSize(std::optional<int> size, int current, int minimum, int available)
{
    return int(qMax<qint64>(minimum, qMin<qint64>(size.value_or(current), available)));
}
} // namespace

// The stored bounds are the window's outer bounds. Before the window system
// has framed the window they cannot be applied as such (the frame is not
// known), so they are kept and applied once it has: otherwise each run would
// put the stored outer bounds on the client area and the window would creep
// up by its title bar and grow at every start.
//
// Where windows have no place of their own (Wayland) the stored Left and Top
// are kept for the next save as they were read, so that a file written on
// X11 keeps its place for the next run there. The stored size is the
// window's own choice, made before it is mapped: a compositor that leaves
// the size to the client (a floating window) takes it from the first frame;
// one that sets the size (a tiling one, or a maximised window) answers with
// its own, which Qt applies and which then stands.
void TMainWindow::BeginPlacement()
{
    m_loadingPlacement = !m_framed;
}

void TMainWindow::EndPlacement()
{
    m_loadingPlacement = false;
    if (m_framed) {
        applyPlacement();
        return;
    }
    // Both edges known: the window system puts the frame there at once (X11
    // holds coordinates in 16 bits; a far-off place is put right later).
    if (m_placement.left && m_placement.top) {
        const QPoint place(qBound(-MaxWindowExtent, *m_placement.left, MaxWindowExtent),
            qBound(-MaxWindowExtent, *m_placement.top, MaxWindowExtent));
        moveFrameTo(place);
    }
    // The frame is added later; the size is put right once it is known.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 32767, 32767);
    if (m_placement.width || m_placement.height)
        resize(qBound(minimumWidth(), m_placement.width.value_or(width()),
                   qMax(minimumWidth(), area.width())),
            qBound(minimumHeight(), m_placement.height.value_or(height()),
                qMax(minimumHeight(), area.height())));
    m_askedSize = size();
}

// The window manager frames the window around its mapping and announces the
// frame on it; the stored bounds wait for that. Without a window manager no
// frame ever comes, and a second's wait ends that. Where frames are not
// announced (Wayland, offscreen) there is nothing to wait for.
void TMainWindow::WindowShownOnScreen()
{
    if (frameMargins(this) || !FramesAreAnnounced()) {
        WindowFramed();
        return;
    }
    if (!m_frameWait) {
        m_frameWait = true;
        WhenFrameAnnounced(*this, [this] {
            if (AnnouncedFrame(*this))
                WindowFramed();
        });
        QTimer::singleShot(1000, this, [this] { WindowFramed(); });
    }
}

void TMainWindow::WindowFramed()
{
    if (m_framed)
        return;
    m_framed = true;
    // The compositor has set a size of its own before the first frame: it
    // stands.
    if (!WindowsHavePlaces() && size() != m_askedSize)
        m_placement = TPlacement {};
    applyPlacement();
    for (std::function<void()>& action : std::exchange(m_whenPlaced, {}))
        WhenPlaced(std::move(action));
}

void TMainWindow::WhenPlaced(std::function<void()> action)
{
    if (!m_framed) {
        m_whenPlaced.push_back(std::move(action));
        return;
    }
    QTimer::singleShot(0, this, [action = std::move(action)] { RunGuarded(action); });
}

void TMainWindow::applyPlacement()
{
    const TPlacement wanted = std::exchange(m_placement, TPlacement {});
    if (!wanted.left && !wanted.top && !wanted.width && !wanted.height)
        return;
    // No frame known (no window manager, or it never told): none counted.
    const QMargins margins = frameMargins(this).value_or(QMargins());
    const QRect frame = geometry().marginsAdded(margins);
    const int frameWidth = margins.left() + margins.right();
    const int frameHeight = margins.top() + margins.bottom();
    if (!WindowsHavePlaces()) {
        // The size only, now with the frame the client draws itself (Qt's
        // decorations), if any.
        const QRect area = screen()->availableGeometry();
        resize(QSize(
            outerSize(wanted.width, frame.width(), minimumWidth() + frameWidth, area.width()),
            outerSize(wanted.height, frame.height(), minimumHeight() + frameHeight, area.height()))
                   .shrunkBy(margins));
        return;
    }
    // Far-off places are first brought near the screens, so that no edge
    // overflows.
    auto near = [](int edge) { return qBound(-MaxWindowExtent, edge, MaxWindowExtent); };
    QRect outer(
        QPoint(near(wanted.left.value_or(frame.left())), near(wanted.top.value_or(frame.top()))),
        frame.size());

    // Sizes within the available area of the screen the window goes to, and
    // not below the window's minimum.
    const QRect area = nearestScreen(outer)->availableGeometry();
    outer.setWidth(
        outerSize(wanted.width, frame.width(), minimumWidth() + frameWidth, area.width()));
    outer.setHeight(
        outerSize(wanted.height, frame.height(), minimumHeight() + frameHeight, area.height()));

    // The title bar must stay reachable: a place that puts it off every
    // screen moves onto the nearest one.
    const QRect titleBar(outer.topLeft(), QSize(outer.width(), qMax(1, margins.top())));
    bool reachable = false;
    for (const QScreen* screen : QGuiApplication::screens())
        reachable = reachable || screen->availableGeometry().intersects(titleBar);
    if (!reachable) {
        const QRect nearest = nearestScreen(titleBar)->availableGeometry();
        outer.moveTo(qBound(nearest.left(), outer.left(),
                         qMax(nearest.left(), nearest.right() + 1 - outer.width())),
            qBound(nearest.top(), outer.top(),
                qMax(nearest.top(), nearest.bottom() + 1 - outer.height())));
    }
    m_placedBounds = outer;
    m_placementChecks = 0;
    // The client area inside the frame, set as such: Qt's own move of a
    // window goes by the frame it has learnt of, which may lag behind.
    setGeometry(outer.marginsRemoved(margins));
    // The window manager may still be busy with the mapping and put its own
    // place over ours; for a short while the bounds are checked again.
    QTimer::singleShot(2000, this, [this] { m_placedBounds = QRect(); });
}

void TMainWindow::CheckPlacedBounds()
{
    if (m_placedBounds.isNull())
        return;
    const std::optional<QMargins> margins = frameMargins(this);
    if (!margins || geometry().marginsAdded(*margins) == m_placedBounds || ++m_placementChecks > 5)
        return;
    setGeometry(m_placedBounds.marginsRemoved(*margins));
}

// Before the mapping the window system places the frame itself (X11's
// north-west gravity): the window is made for it (the first show loads the
// settings before it would be), not yet shown.
void TMainWindow::moveFrameTo(QPoint place)
{
    if (!windowHandle())
        create();
    windowHandle()->setFramePosition(place);
}

// An edge as read for a save, or as the default of the load.
int TMainWindow::placeEdge(std::optional<int> pending, std::optional<int> kept, int current) const
{
    if (!WindowsHavePlaces())
        return kept.value_or(m_loadingPlacement ? Unplaced : current);
    if (m_loadingPlacement)
        return pending.value_or(Unplaced);
    return pending.value_or(current);
}

void TMainWindow::setPlaceEdge(std::optional<int>& pending, std::optional<int>& kept, int value)
{
    if (value != Unplaced)
        (WindowsHavePlaces() ? pending : kept) = value;
    if (!m_loadingPlacement && WindowsHavePlaces())
        EndPlacement();
}

int TMainWindow::WindowLeft() const
{
    return placeEdge(m_placement.left, m_keptPlace.left, outerBounds(this).left());
}
void TMainWindow::SetWindowLeft(int value)
{
    setPlaceEdge(m_placement.left, m_keptPlace.left, value);
}
int TMainWindow::WindowTop() const
{
    return placeEdge(m_placement.top, m_keptPlace.top, outerBounds(this).top());
}
void TMainWindow::SetWindowTop(int value)
{
    setPlaceEdge(m_placement.top, m_keptPlace.top, value);
}
int TMainWindow::WindowWidth() const
{
    if (m_loadingPlacement)
        return m_placement.width.value_or(Unplaced);
    return m_placement.width.value_or(outerBounds(this).width());
}
void TMainWindow::SetWindowWidth(int value)
{
    if (value != Unplaced)
        m_placement.width = value;
    if (!m_loadingPlacement)
        EndPlacement();
}
int TMainWindow::WindowHeight() const
{
    if (m_loadingPlacement)
        return m_placement.height.value_or(Unplaced);
    return m_placement.height.value_or(outerBounds(this).height());
}
void TMainWindow::SetWindowHeight(int value)
{
    if (value != Unplaced)
        m_placement.height = value;
    if (!m_loadingPlacement)
        EndPlacement();
}
int TMainWindow::DirWidth() const
{
    return GrpDir->width();
}
void TMainWindow::SetDirWidth(int value)
{
    GrpDir->resize(qBound(0, value, MaxWindowExtent), GrpDir->height());
    m_leftAligner->Realign();
}
TFontSpec& TMainWindow::FileInfoFont()
{
    return FontDlgFileInfo->Font();
}
TFontSpec& TMainWindow::DateTimeFont()
{
    return FontDlgDateTime->Font();
}
double TMainWindow::PixelsPerInch() const
{
    return ScreenPixelsPerInch(screen());
}
