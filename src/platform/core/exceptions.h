// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

// The error classes the program raises. Only the message text is ever shown;
// the application-wide handler also compares it (see the drive recovery).
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value that cannot be converted (a packed file date holding no valid date).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A drive or folder that cannot be entered or listed; ErrorCode is the
// program's own numbering (see InOutErrorFromErrno in ioerror.h).
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, QString message);
    int ErrorCode() const noexcept { return m_errorCode; }

private:
    int m_errorCode;
};

// The message of the error being handled; only inside a catch block. An error
// that is not one of the layer's gets a text of its own kind ("Out of memory"
// for a failed allocation).
QString CurrentErrorMessage();
