// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QStyledItemDelegate>

// Rows of the folder list and the file list: the height of the font's text,
// but at least one pixel taller than their pictures, so never below 16.
inline constexpr QSize ListPictureSize(16, 15);
int ListRowHeight(const QFontMetrics& metrics);

// Indentation of a row in pixels, for the folder list's path from the root down.
inline constexpr int ListIndentRole = Qt::UserRole + 1;

class TListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
};
