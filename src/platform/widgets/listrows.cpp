// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/listrows.h"

#include <algorithm>

// Sets row height from the font and picture, and indents rows by the pixels their model gives
// under ListIndentRole: sizeHint() widens a row by what paint() shifts it.
int ListRowHeight(const QFontMetrics& metrics)
{
    return std::max(metrics.height(), ListPictureSize.height() + 1);
}

QSize TListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(ListRowHeight(option.fontMetrics));
    size.rwidth() += index.data(ListIndentRole).toInt();
    return size;
}

void TListRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A model without this role, such as TFileListModel, yields an invalid QVariant, which toInt()
    // reads as 0.
    const int indent = index.data(ListIndentRole).toInt();
    if (indent == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem indented(option);
    // Moves only the left edge; the right one stays, so the row narrows.
    indented.rect.setLeft(option.rect.left() + indent);
    QStyledItemDelegate::paint(painter, indented, index);
}
