// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window system tells a program of its top-level windows' frames
// and places, where it tells it.
//
// On X11 the window manager draws the frame and announces its size on the
// window (EWMH's _NET_FRAME_EXTENTS); a program reads and sets its own place
// there. A Wayland client learns no place of its own and can set none: the
// compositor places it, and a tiling one sets its size too.

#include <functional>
#include <optional>

#include <QMargins>

class QWidget;

// Whether a program can learn and set its windows' places on this platform
// (X11 and the offscreen platform can, Wayland cannot).
bool WindowsHavePlaces();

// Whether the window system announces the frames of windows (an X server:
// then a frame comes with an announcement, and waiting for it is worth it).
bool FramesAreAnnounced();

// The frame the window manager announced on the window, read from the window
// system at the moment: Qt's own copy of it is refreshed only by the next
// move or resize, and a frame learnt while the window manager was still
// framing the window (1 x 1 at first) can stay in it for good. None where no
// frame was announced.
std::optional<QMargins> AnnouncedFrame(const QWidget& window);

// Runs announced once, after the event, when the window manager next
// announces the window's frame; the watch ends with the window. Nothing
// happens where frames are not announced.
void WhenFrameAnnounced(QWidget& window, std::function<void()> announced);
