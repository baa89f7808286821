// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/exceptions.h"

#include <exception>
#include <new>
#include <utility>

#include <QCoreApplication>

// The UTF-8 copy is a member because what() returns a pointer into it; it is made from m_message,
// as message has been moved from.
Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

EInOutError::EInOutError(int errorCode, QString message)
    : Exception(std::move(message))
    , m_errorCode(errorCode)
{
}

QString CurrentErrorMessage()
{
    try {
        // Rethrows the current error to sort it by type; with none being handled, this ends in
        // std::terminate.
        throw;
    } catch (const Exception& error) {
        return error.Message();
    } catch (const std::bad_alloc&) {
        return QCoreApplication::translate("Exception", "Out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QCoreApplication::translate("Exception", "Unknown error");
    }
}
