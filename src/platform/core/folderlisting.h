// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>

// Reading folders for the file controls, on raw bytes through SystemCalls().
// Every failure throws EInOutError with the program's message for its errno;
// EINTR is retried.

// Makes folder the process's current directory.
void ChangeDirectory(const QByteArray& folder);
QByteArray CurrentDirectory();

// Puts the current directory back after a change of folder that failed
// half-way. A folder gone meanwhile leaves it where it is: the change's own
// error is the one to report.
void RestoreDirectory(const QByteArray& folder) noexcept;

// The folder the controls start in: the process's current folder, or the
// root when that folder has been removed (the controls must not fail to be
// created).
QByteArray StartFolder();

// Once a read has added this many names, the next one shows the wait cursor.
inline constexpr int QuickReadLimit = 100;

// The files of folder that the mask lists, sorted ignoring case: regular
// files and links to them, hidden names (a leading ".") left out, a name
// listed once for each pattern it matches. onManyNames runs once, as the
// name after QuickReadLimit is added.
QList<QByteArray> ReadFileNames(
    const QByteArray& folder, const QString& mask, const std::function<void()>& onManyNames = {});

// The subfolders of folder (links to folders included), hidden ones left
// out, in the same order.
QList<QByteArray> ReadSubfolderNames(const QByteArray& folder);
