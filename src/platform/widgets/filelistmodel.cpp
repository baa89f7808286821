// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/filelistmodel.h"

#include <utility>

#include "platform/core/filenames.h"
#include "platform/widgets/filepictures.h"

// Feeds a view a flat list of byte-string names, turning one into text only when its row is asked
// for DisplayRole, with a single icon shared by every row.
TFileListModel::TFileListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_picture(FilePicture())
{
}

void TFileListModel::SetNames(QList<QByteArray> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

// Does no range check of its own: row must lie within m_names, as data() ensures before calling.
QString TFileListModel::Text(int row) const { return DisplayFileName(m_names[row]); }

int TFileListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row());
    case Qt::DecorationRole:
        return m_picture;
    default:
        return {};
    }
}
