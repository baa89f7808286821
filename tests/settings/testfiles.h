// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Files of the settings tests, written and read as bytes.

// A fresh temporary folder for each test, and the settings file's path in it.
class ScratchFolder {
public:
    bool Renew()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        dir.setPath(m_temp->path());
        ini = dir.filePath(QStringLiteral("stampkin.ini"));
        return m_temp->isValid();
    }

    QDir dir;
    QString ini;

private:
    std::unique_ptr<QTemporaryDir> m_temp;
};

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

// The permission bits, as the system holds them.
inline mode_t modeOf(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Junk of a fixed seed, so that a failure repeats.
inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}
