// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

// The names of one read of the file list: the exact bytes, and their
// readable text worked out once per read rather than at every paint.
class TFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject* parent = nullptr);

    // Replaces every row at once (a reset: no row stays selected).
    void SetNames(QList<QByteArray> names);
    const QList<QByteArray>& Names() const { return m_names; }
    // The readable form of a name, made when it is shown: a list of many
    // names shows only a screenful of them.
    QString Text(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<QByteArray> m_names;
    QIcon m_picture;
};
