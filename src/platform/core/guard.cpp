// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/guard.h"

#include <cstdio>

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
} // namespace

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
