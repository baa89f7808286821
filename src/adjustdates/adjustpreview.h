// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>
#include <QSortFilterProxyModel>

#include "mediadate/adjustplan.h"

class QFont;

// The preview of a plan: one row per considered file with its name, its time
// now, the new time, where that came from and a note. Rows are appended as
// the plan fills. Each column sorts by its value (SortRole), not its text.
class TAdjustPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { NameColumn, CurrentColumn, NewColumn, OriginColumn, NoteColumn, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int ChangesRole = Qt::UserRole + 2;

    explicit TAdjustPreviewModel(QObject* parent = nullptr);

    void Clear();
    void Append(QList<TAdjustEntry>&& entries);
    const QList<TAdjustEntry>& Entries() const { return entries_; }
    int Changed() const { return changed_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TAdjustEntry> entries_;
    int changed_ = 0;
};

// The preview's rows, sorted, and only those that change when asked.
class TAdjustPreviewFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TAdjustPreviewFilter(QObject* parent = nullptr);
    void SetOnlyChanges(bool only);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool onlyChanges_ = false;
};

// A time as the preview shows it: the local date and time with the
// fraction of its second right after the seconds.
QString PreviewTimeText(const struct timespec& time, const QLocale& locale = QLocale::system());
// A text as wide, in the given font, as the widest that PreviewTimeText
// gives: any date, any time of day, any fraction of a second.
QString WidestPreviewTimeText(const QFont& font);
