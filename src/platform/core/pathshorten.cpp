// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/pathshorten.h"

#include <QStringList>

namespace {
// Shortens a folder path by listing its forms from longest to shortest and returning the first
// whose measured width fits. The path is split into root, middle folders and final name, and
// joinShortened puts them together again from a given folder on.
const QString Ellipsis = QStringLiteral("...");
const QChar Separator = QLatin1Char('/');

// root + (cut ? ".../" : "") + the folders left + name.
QString joinShortened(
    const QString& root, bool cut, const QStringList& folders, qsizetype from, const QString& name)
{
    QString text = root;
    if (cut)
        text += Ellipsis + Separator;
    for (qsizetype i = from; i < folders.size(); ++i)
        text += folders[i] + Separator;
    return text + name;
}
} // namespace

QString ShortenFolderPath(const QString& path, int maxWidth, const TextWidthFunction& textWidth)
{
    const bool rooted = path.startsWith(Separator);
    const QString root = rooted ? QString(Separator) : QString();
    // Doubled and trailing slashes vanish here: "/a//b/" is handled as "/a/b".
    QStringList folders = path.mid(rooted ? 1 : 0).split(Separator, Qt::SkipEmptyParts);
    // "/" or an empty path has no name to keep and comes back as it is, whatever its width.
    if (folders.isEmpty())
        return path;
    const QString name = folders.takeLast();

    QStringList candidates;
    candidates.reserve(folders.size() + 3);
    // For "/a/b/c" this gives "/a/b/c", "/.../b/c" and "/.../c".
    for (qsizetype cut = 0; cut <= folders.size(); ++cut)
        candidates.append(joinShortened(root, cut > 0, folders, cut, name));
    // Without middle folders nothing was cut, so "/c" is followed directly by "c".
    if (rooted && !folders.isEmpty())
        candidates.append(Ellipsis + Separator + name);
    candidates.append(name);

    for (const QString& candidate : candidates) {
        if (textWidth(candidate) <= maxWidth)
            return candidate;
    }
    return name;
}
