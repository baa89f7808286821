// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether columns of the Adjust Dates preview show their texts whole, as
// the view lays its cells out in the font it paints with: the room the
// view's own delegate asks for each shown row against the column's width,
// the header's label (with room for its sort mark) likewise, and the column
// inside the visible part of the view.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "adjustdates/adjustdatesdialog.h"

// Empty when every text of the columns shows whole; else what is cut, and
// by how much.
inline QString CutInPreview(const TAdjustDatesDialog& dialog,
    const QList<int>& columns
    = { TAdjustPreviewModel::CurrentColumn, TAdjustPreviewModel::NewColumn })
{
    const QAbstractItemView* view = dialog.Preview;
    const QHeaderView* header = dialog.Preview->horizontalHeader();
    if (dialog.Preview->model()->rowCount() == 0)
        return QStringLiteral("no rows shown");
    for (const int column : columns) {
        const QString title
            = dialog.Model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int width = header->sectionSize(column);
        if (const int needed = view->sizeHintForColumn(column); needed > width)
            return QStringLiteral("\"%1\": its texts need %2 pixels, the column has %3")
                .arg(title)
                .arg(needed)
                .arg(width);
        if (const int needed = header->sectionSizeHint(column); needed > width)
            return QStringLiteral("\"%1\": its label needs %2 pixels, the column has %3")
                .arg(title)
                .arg(needed)
                .arg(width);
        const int left = header->sectionViewportPosition(column);
        if (left < 0 || left + width > dialog.Preview->viewport()->width())
            return QStringLiteral("\"%1\" lies at %2 to %3, the view shows 0 to %4")
                .arg(title)
                .arg(left)
                .arg(left + width)
                .arg(dialog.Preview->viewport()->width());
    }
    return {};
}
