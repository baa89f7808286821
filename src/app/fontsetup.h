// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

#include <QByteArrayList>

// Fontconfig's set-up (its configuration files parsed, its caches opened)
// on a thread of its own, while the application object connects to the
// display: that connection mostly waits for the display's answers, and the
// first text the window lays out would otherwise wait for both in turn.
// Fontconfig keeps one set-up for the whole process, which Qt's fonts then
// find made.
class TFontSetUp {
public:
    // Starts the set-up where the display is a real one (X11, Wayland):
    // without one (Qt's offscreen and minimal platforms) the application
    // object has nothing to wait for, and the set-up runs where Qt needs it.
    // qtArguments: the options given to the application object.
    explicit TFontSetUp(const QByteArrayList& qtArguments);
    // Waits for the set-up: before the first font is used, so that Qt does
    // not start a second one beside it.
    void Wait();
    ~TFontSetUp() { Wait(); }
    TFontSetUp(const TFontSetUp&) = delete;
    TFontSetUp& operator=(const TFontSetUp&) = delete;

private:
    std::thread m_thread;
};
