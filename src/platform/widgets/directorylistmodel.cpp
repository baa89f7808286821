// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/directorylistmodel.h"

#include <utility>

#include "platform/core/filenames.h"
#include "platform/widgets/filepictures.h"
#include "platform/widgets/listrows.h"

namespace {
// Turns a folder path and its subfolder names into flat rows for a list view, with depth carried
// as a pixel indent rather than as parent and child indexes. EntriesFor builds the rows without
// touching the model, SetEntries installs them, and CurrentFolderRow relies on the path rows
// coming first.
constexpr int IndentStep = 10;
}

TDirectoryListModel::TDirectoryListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_openPicture(FolderPicture(true))
    , m_closedPicture(FolderPicture(false))
{
}

QList<TDirectoryListModel::Entry> TDirectoryListModel::EntriesFor(
    const QByteArray& folder, const QList<QByteArray>& subfolders)
{
    QList<Entry> entries;
    const QByteArray root = QByteArrayLiteral("/");
    entries.append({ root, DisplayFileName(root), 0, true });
    QByteArray path;
    for (const QByteArray& name : folder.split('/')) {
        // The leading slash gives an empty part, and "/" alone gives only empty parts, so the root
        // row added above is never repeated.
        if (name.isEmpty())
            continue;
        path += '/' + name;
        entries.append({ path, DisplayFileName(name), int(entries.size()), true });
    }
    // Counts the path rows: for "/home/ann" these have levels 0, 1 and 2, so subfolders get level
    // 3 and an indent of 30.
    const int level = int(entries.size());
    for (const QByteArray& name : subfolders)
        entries.append({ JoinPath(folder, name), DisplayFileName(name), level, false });
    return entries;
}

void TDirectoryListModel::SetEntries(QList<Entry> entries)
{
    // The reset invalidates the view's current index, so callers set it again afterwards.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int TDirectoryListModel::CurrentFolderRow() const
{
    // Stays -1 when there are no rows.
    int row = -1;
    while (row + 1 < m_entries.size() && m_entries[row + 1].onPath)
        ++row;
    return row;
}

int TDirectoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TDirectoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry.text;
    case Qt::DecorationRole:
        return entry.onPath ? m_openPicture : m_closedPicture;
    case ListIndentRole:
        return entry.level * IndentStep;
    default:
        return {};
    }
}
