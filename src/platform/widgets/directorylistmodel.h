// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

// The rows of the folder list: the current folder's path from the root down
// (open folders, each one step further in), then its subfolders.
class TDirectoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        QByteArray path; // full path, bytes
        QString text;
        int level = 0;
        bool onPath = false;
    };

    explicit TDirectoryListModel(QObject* parent = nullptr);

    // The rows for folder (a full path) and its subfolders' bare names.
    static QList<Entry> EntriesFor(const QByteArray& folder, const QList<QByteArray>& subfolders);

    void SetEntries(QList<Entry> entries);
    const QList<Entry>& Entries() const { return m_entries; }
    // The row of the folder itself: the last one of the path.
    int CurrentFolderRow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Entry> m_entries;
    QIcon m_openPicture;
    QIcon m_closedPicture;
};
