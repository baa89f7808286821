// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

class QObject;

// Opening a mail address or a web address with the user's own program.
//
// The target goes to xdg-open, whose exit status says whether a program took
// it: 0 when one did; any other status, a crash, or no xdg-open at all means
// that none is registered or it failed. QDesktopServices::openUrl cannot tell:
// it only says that the launcher started. The launcher runs on its own, so
// the window keeps working while it looks for a program (a browser started
// without a running instance keeps it until it exits); onFailure runs when
// the launcher has ended, inside the handler guard, while context lives.
void OpenWithUserProgram(const QString& target, QObject* context, std::function<void()> onFailure);

// How many launchers are still running; for tests that wait for them.
int RunningLaunchers();
