// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fontsetup.h"

#include <fontconfig/fontconfig.h>

#include <QtGlobal>

namespace {
// The platform the application object will take: its -platform option,
// else QT_QPA_PLATFORM, else Qt's own choice (a display).
QByteArray platformName(const QByteArrayList& qtArguments)
{
    for (qsizetype i = 0; i + 1 < qtArguments.size(); ++i) {
        if (qtArguments[i] == "-platform" || qtArguments[i] == "--platform")
            return qtArguments[i + 1];
    }
    return qgetenv("QT_QPA_PLATFORM");
}

bool hasDisplay(const QByteArray& platform)
{
    // "offscreen:option", "minimal"; a list ("wayland;xcb") names displays.
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
}
} // namespace

TFontSetUp::TFontSetUp(const QByteArrayList& qtArguments)
{
    if (hasDisplay(platformName(qtArguments)))
        m_thread = std::thread([] { FcInit(); });
}

void TFontSetUp::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
