// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/exceptions.h"

#include <utility>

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
