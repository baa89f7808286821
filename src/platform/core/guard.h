// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

#include <QObject>

#include "platform/core/exceptions.h"

// Every event of the program reaches its handler through RunGuarded: an error
// that escapes the handler ends that event and goes to the application's
// exception event, never into Qt's own code.

using ExceptionHandler = std::function<void(const Exception&)>;

// Installs the application-wide exception event (the design's OnException).
// Without one, errors go to the fallback display set by the widget layer.
void SetExceptionHandler(ExceptionHandler handler);
void SetFallbackExceptionHandler(ExceptionHandler handler);

// Hands an error to the installed handler. Never throws: an error raised by
// the handler itself is dropped, as the event loop would drop it.
void HandleException(const Exception& error) noexcept;

template <typename F> void RunGuarded(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const Exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(Exception(CurrentErrorMessage()));
    }
}

// Connects a signal to a handler through the guard. The handler is a member
// function of the receiver taking no arguments (the design's handlers ignore
// their sender), or any callable; the signal's arguments are dropped.
template <typename Sender, typename Signal, typename Receiver, typename Method>
QMetaObject::Connection ConnectHandler(
    Sender* sender, Signal signal, Receiver* receiver, Method method)
{
    return QObject::connect(sender, signal, receiver, [receiver, method]() {
        RunGuarded([&] {
            if constexpr (std::is_member_function_pointer_v<Method>)
                (receiver->*method)();
            else
                method();
        });
    });
}
