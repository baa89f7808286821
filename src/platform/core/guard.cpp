// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/guard.h"

#include <cstdio>

#include <QThread>

namespace {
ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}
ExceptionHandler& fallbackHandler()
{
    static ExceptionHandler handler;
    return handler;
}

// The event-loop level at which the innermost running guard started; -1
// while none runs. A guard that starts at the level of a running one is
// called from inside that guard's handler; a modal dialog's loop is one
// level deeper, so its guards start events of their own.
int activeGuardLevel = -1;
// The error an inner guard kept for the outermost one of its event, and the
// message it is reported with should nobody carry it on up.
std::exception_ptr pendingError;
QString pendingMessage;

int currentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}
} // namespace

TGuardScope::TGuardScope() noexcept
    : m_savedLevel(activeGuardLevel)
{
    const int level = currentLoopLevel();
    m_outermost = activeGuardLevel != level;
    activeGuardLevel = level;
}

TGuardScope::~TGuardScope()
{
    activeGuardLevel = m_savedLevel;
}

void TGuardScope::Fail(const Exception& error, std::exception_ptr raised) noexcept
{
    if (m_outermost) {
        // The error that ended the event: a kept one is that same error
        // carried up, or was given up with the event.
        pendingError = nullptr;
        HandleException(error);
    } else if (!pendingError) {
        pendingError = std::move(raised);
        pendingMessage = error.Message();
    }
}

void TGuardScope::Finish() noexcept
{
    if (m_outermost && pendingError) {
        pendingError = nullptr;
        HandleException(Exception(pendingMessage));
    }
}

void ThrowPendingError()
{
    if (!pendingError)
        return;
    std::exception_ptr error = std::move(pendingError);
    pendingError = nullptr;
    std::rethrow_exception(error);
}

void SetExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

void SetFallbackExceptionHandler(ExceptionHandler handler)
{
    fallbackHandler() = std::move(handler);
}

void HandleException(const Exception& error) noexcept
{
    try {
        if (installedHandler())
            installedHandler()(error);
        else if (fallbackHandler())
            fallbackHandler()(error);
        else
            std::fprintf(stderr, "stampkin: %s\n", error.what());
    } catch (...) {
        // An error inside the error display ends here, like any other event.
    }
}
