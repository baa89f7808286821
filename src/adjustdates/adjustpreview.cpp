// SPDX-License-Identifier: GPL-3.0-or-later
#include "adjustdates/adjustpreview.h"

#include <QFile>
#include <QFontMetricsF>

#include "filetime/filetime.h"
#include "filetime/localtime.h"

// Holds the planned entries as table rows and gives each cell as text or as a sortable value.
// Batches come in through Append, which also keeps the count of changed files, and Clear empties
// both. The filter on top sorts by the values under SortRole and, when asked, keeps just the rows
// whose ChangesRole is true. The time cells and the widest-text measurement share one formatting
// function, so a width measured here fits what data() shows.
QString PreviewTimeText(const struct timespec& time, const QLocale& locale)
{
    const std::optional<TDateTime> local = LocalDateTimeOf(time.tv_sec, 0);
    if (!local)
        return QString();
    // The fraction right after the seconds, before any AM or PM.
    return DateToText(*local, locale) + QLatin1Char(' ') + ExactTimeToText(time, locale);
}

QString WidestPreviewTimeText(const QFont& font)
{
    // Every month's 28th, at 10 and 22 o'clock (either half of a
    // twelve-hour day), with a fraction of nine digits, each the widest
    // digit of the font. Measured unrounded, as the text is laid out.
    const QFontMetricsF metrics(font);
    QChar widestDigit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    // The sample times below carry the fraction 111'111'111, so this run of nine ones finds it in
    // the text; with 8 as the widest digit it becomes 888888888.
    const QString ones(9, u'1');
    QString widest;
    // Below any real width, so the first text measured is taken.
    qreal widestWidth = -1;
    for (int month = 1; month <= 12; ++month) {
        for (const int hour : { 10, 22 }) {
            const std::optional<qint64> seconds = UnixSecondsOf({ 2028, month, 28, hour, 58, 58 });
            if (!seconds)
                continue;
            QString text = PreviewTimeText({ time_t(*seconds), 111'111'111 });
            text.replace(ones, QString(9, widestDigit));
            if (const qreal width = metrics.horizontalAdvance(text); width > widestWidth) {
                widest = text;
                widestWidth = width;
            }
        }
    }
    return widest;
}

namespace {
// One number that orders times to the nanosecond: 2 s and 5 ns give 2'000'000'005. Before 1970 the
// order holds too, as -1 s and 999'999'999 ns give -1.
qint64 nanosecondsOf(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

TAdjustPreviewModel::TAdjustPreviewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TAdjustPreviewModel::Clear()
{
    beginResetModel();
    entries_.clear();
    changed_ = 0;
    endResetModel();
}

void TAdjustPreviewModel::Append(QList<TAdjustEntry>&& entries)
{
    // An empty batch would give a last row before the first, which beginInsertRows does not
    // accept.
    if (entries.isEmpty())
        return;
    // Both ends are inclusive: three entries added to five become rows 5 to 7.
    beginInsertRows({}, int(entries_.size()), int(entries_.size() + entries.size() - 1));
    for (TAdjustEntry& entry : entries) {
        // Counted before the move, after which the entry is not to be read.
        changed_ += entry.newTime ? 1 : 0;
        entries_.append(std::move(entry));
    }
    endInsertRows();
}

int TAdjustPreviewModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

int TAdjustPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TAdjustPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const TAdjustEntry& entry = entries_.at(index.row());
    // Answered the same for every column, so the filter can ask column 0.
    if (role == ChangesRole)
        return entry.newTime.has_value();
    if (role == SortRole) {
        switch (index.column()) {
        case NameColumn:
            return QFile::decodeName(entry.name);
        case CurrentColumn:
            // Files with no current time come first in ascending order.
            return entry.current ? nanosecondsOf(*entry.current)
                                 : std::numeric_limits<qint64>::min();
        case NewColumn:
            // The files left alone after every new time.
            return entry.newTime ? nanosecondsOf(*entry.newTime)
                                 : std::numeric_limits<qint64>::max();
        case OriginColumn:
            return entry.origin;
        case NoteColumn:
            return NoteText(entry);
        }
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return QFile::decodeName(entry.name);
    case CurrentColumn:
        return entry.current ? PreviewTimeText(*entry.current) : QString();
    case NewColumn:
        return entry.newTime ? PreviewTimeText(*entry.newTime) : QString();
    case OriginColumn:
        return entry.origin;
    case NoteColumn:
        return NoteText(entry);
    }
    return {};
}

QVariant TAdjustPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers stay blank instead of getting the base class's numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case CurrentColumn:
        return tr("Current time");
    case NewColumn:
        return tr("New time");
    case OriginColumn:
        return tr("From");
    case NoteColumn:
        return tr("Note");
    }
    return {};
}

TAdjustPreviewFilter::TAdjustPreviewFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(TAdjustPreviewModel::SortRole);
    // Affects the text columns only; times compare as numbers.
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void TAdjustPreviewFilter::SetOnlyChanges(bool only)
{
    onlyChanges_ = only;
    // Has the rows tested again, since the proxy keeps its earlier answers until told.
    invalidateFilter();
}

bool TAdjustPreviewFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!onlyChanges_)
        return true;
    return sourceModel()
        ->index(sourceRow, 0, sourceParent)
        .data(TAdjustPreviewModel::ChangesRole)
        .toBool();
}
