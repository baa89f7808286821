// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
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

// Guards nest: a handler that runs inside another handler's event (a list's
// change notification fired by a folder change the user started) is an
// inner guard. Its error must end the outer event too, but it may not be
// thrown through the Qt code that called the inner handler. So the inner
// guard keeps the error as the event's pending error and returns; the
// program's own code that raised the notification calls ThrowPendingError
// right after it, which carries the error on up to the outermost guard.
// Only the outermost guard reports, once. A guard inside a nested event loop
// (a modal dialog's) is the outermost one of its own events.
class TGuardScope {
public:
    TGuardScope() noexcept;
    ~TGuardScope();
    TGuardScope(const TGuardScope&) = delete;
    TGuardScope& operator=(const TGuardScope&) = delete;
    bool Outermost() const { return m_outermost; }
    // An error that left the guarded handler: reported when this guard is
    // the outermost one, kept as the pending error otherwise.
    void Fail(const Exception& error, std::exception_ptr raised) noexcept;
    // At the end of the outermost guard: an error that an inner guard kept
    // but that no code carried on up is reported now.
    void Finish() noexcept;

private:
    int m_savedLevel;
    bool m_outermost;
};

// Throws the pending error of the running event, if an inner guard kept one.
void ThrowPendingError();

template <typename F> void RunGuarded(F&& handler) noexcept
{
    TGuardScope scope;
    try {
        std::forward<F>(handler)();
    } catch (const Exception& error) {
        scope.Fail(error, std::current_exception());
    } catch (...) {
        scope.Fail(Exception(CurrentErrorMessage()), std::current_exception());
    }
    scope.Finish();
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
