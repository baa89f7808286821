// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/filelistbox.h"

#include <cerrno>
#include <utility>

#include "platform/core/ioerror.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/core/exceptions.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/widgets/cursor.h"
#include "platform/widgets/filelistmodel.h"
#include "platform/widgets/listrows.h"

TFileListBox::TFileListBox(QWidget* parent)
    : QListView(parent)
    , m_model(new TFileListModel(this))
    , m_directory(StartFolder())
    , m_mask(DefaultMask())
{
    setModel(m_model);
    setItemDelegate(new TListRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // Every row has the same height and one shared picture: the view then
    // lays out a hundred thousand rows without asking each for its size.
    setUniformItemSizes(true);
    setIconSize(ListPictureSize);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { m_selectionCacheValid = false; });
    connect(
        m_model, &QAbstractItemModel::modelReset, this, [this] { m_selectionCacheValid = false; });
}

TFileListBox::~TFileListBox() = default;

QByteArray TFileListBox::Directory() const
{
    return m_directory;
}

TFolderIdentity TFileListBox::FolderIdentity() const
{
    return m_identity;
}

void TFileListBox::SetDirectory(const QByteArray& folder)
{
    Read(folder, m_mask);
}

QString TFileListBox::Mask() const
{
    return m_mask;
}

void TFileListBox::SetMask(const QString& mask)
{
    if (mask == m_mask)
        return;
    // The list takes the new text before it reads: when the folder cannot be
    // read, the names stay as they were, but the next read (a refresh, a new
    // folder) uses the mask the user sees in the field.
    m_mask = mask;
    Read(m_directory, m_mask);
}

void TFileListBox::Update()
{
    Read(m_directory, m_mask);
}

void TFileListBox::Fill()
{
    std::optional<TFolderListing> prepared = std::exchange(m_preparedFill, std::nullopt);
    if (prepared && prepared->folder == m_directory && prepared->mask == m_mask)
        ShowListing(std::move(*prepared));
    else
        Update();
}

void TFileListBox::PrepareFill(TFolderListing listing)
{
    m_preparedFill = std::move(listing);
}

void TFileListBox::Read(const QByteArray& folder, const QString& mask)
{
    try {
        ChangeDirectory(folder);
    } catch (const EInOutError& error) {
        // The folder listed gone with its volume (a stick pulled) is a drive
        // that is not ready, as its mount point is.
        if (error.ErrorCode() == ioFileNotFound && folder == m_directory && m_identity.IsKnown()
            && VolumeLeftPath(folder, m_identity.device))
            RaiseInOutError(ENODEV);
        throw;
    }
    TFolderListing listing;
    {
        // Shown when the read reaches its QuickReadLimit + 1st name.
        TWaitCursor cursor(TWaitCursor::Hidden);
        try {
            listing.folder = CurrentDirectory();
            listing.mask = mask;
            listing.files = ReadFileNames(
                listing.folder, mask, [&cursor] { cursor.Show(); }, &listing.identity);
            TakeListing(std::move(listing));
        } catch (const Exception&) {
            RestoreDirectory(m_directory);
            throw;
        }
    }
    Notify();
}

void TFileListBox::ShowListing(TFolderListing listing)
{
    TakeListing(std::move(listing));
    Notify();
}

void TFileListBox::TakeListing(TFolderListing listing)
{
    // The same path read again on another device: the volume shown was
    // unmounted and its mount point's folder shows through. That is a drive
    // that is not ready, not an empty list.
    if (listing.folder == m_directory && m_identity.IsKnown()
        && listing.identity.device != m_identity.device)
        RaiseInOutError(ENODEV);
    m_model->SetNames(std::move(listing.files));
    m_directory = listing.folder;
    m_identity = listing.identity;
    m_mask = listing.mask;
    if (m_model->rowCount() > 0)
        selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
}

int TFileListBox::Count() const
{
    return m_model->rowCount();
}

QByteArray TFileListBox::Item(int index) const
{
    return index >= 0 && index < Count() ? m_model->Names()[index] : QByteArray();
}

const QList<QByteArray>& TFileListBox::Names() const
{
    return m_model->Names();
}

QString TFileListBox::ItemText(int index) const
{
    return index >= 0 && index < Count() ? m_model->Text(index) : QString();
}

void TFileListBox::UpdateSelectionCache() const
{
    if (m_selectionCacheValid)
        return;
    m_selectedRows.assign(size_t(Count()), false);
    m_selectedCount = 0;
    // Ranges may overlap; each row counts once.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (row >= 0 && row < Count() && !m_selectedRows[size_t(row)]) {
                m_selectedRows[size_t(row)] = true;
                ++m_selectedCount;
            }
        }
    }
    m_selectionCacheValid = true;
}

int TFileListBox::SelCount() const
{
    UpdateSelectionCache();
    return m_selectedCount;
}

bool TFileListBox::Selected(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    UpdateSelectionCache();
    return m_selectedRows[size_t(index)];
}

void TFileListBox::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= Count())
        return;
    selectionModel()->select(m_model->index(index),
        selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void TFileListBox::SetAllSelected(bool selected)
{
    if (!selected) {
        selectionModel()->clearSelection();
    } else if (Count() > 0) {
        selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(Count() - 1)),
            QItemSelectionModel::Select);
    }
}

int TFileListBox::ItemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFileListBox::Notify()
{
    m_notifiedCurrent = ItemIndex();
    Q_EMIT Change();
}

void TFileListBox::NotifyIfCurrentMoved()
{
    if (ItemIndex() != m_notifiedCurrent)
        Notify();
}

QPoint TFileListBox::NearestItemPosition(QPoint position) const
{
    if (Count() == 0 || indexAt(position).isValid())
        return position;
    const QRect first = visualRect(m_model->index(0));
    const QRect last = visualRect(m_model->index(Count() - 1));
    const int y = qBound(first.top(), position.y(), last.bottom());
    QModelIndex nearest = indexAt(QPoint(first.left(), y));
    if (!nearest.isValid())
        nearest = position.y() < first.top() ? m_model->index(0) : m_model->index(Count() - 1);
    const QRect row = visualRect(nearest);
    return QPoint(
        qBound(row.left(), position.x(), row.right()), qBound(row.top(), y, row.bottom()));
}

// The user's selections arrive through these events. A click below the last
// item would clear the selection without moving the current item, so that
// nothing is notified and the suggestion keeps the old selection's value:
// like the design's list box, the list takes the nearest item instead. The
// check comes after the view has handled the event, so that a handler of
// Change sees the selection complete, not the current item moved with the
// old selection.
template <typename Handler> void TFileListBox::HandleMouse(QMouseEvent* event, Handler handler)
{
    const QPoint position = event->position().toPoint();
    const QPoint nearest = NearestItemPosition(position);
    if (nearest == position) {
        handler(event);
    } else {
        QMouseEvent moved(event->type(), QPointF(nearest), event->scenePosition(),
            event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
            event->pointingDevice());
        moved.setTimestamp(event->timestamp());
        handler(&moved);
        event->setAccepted(moved.isAccepted());
    }
    RunGuarded([this] { NotifyIfCurrentMoved(); });
}

void TFileListBox::mousePressEvent(QMouseEvent* event)
{
    HandleMouse(event, [this](QMouseEvent* e) { QListView::mousePressEvent(e); });
}

void TFileListBox::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouse(event, [this](QMouseEvent* e) { QListView::mouseMoveEvent(e); });
}

void TFileListBox::mouseReleaseEvent(QMouseEvent* event)
{
    HandleMouse(event, [this](QMouseEvent* e) { QListView::mouseReleaseEvent(e); });
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    HandleMouse(event, [this](QMouseEvent* e) { QListView::mouseDoubleClickEvent(e); });
}

void TFileListBox::keyPressEvent(QKeyEvent* event)
{
    QListView::keyPressEvent(event);
    RunGuarded([this] { NotifyIfCurrentMoved(); });
}

void TFileListBox::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // Rows follow the font: the uniform row size is measured again.
    if (event->type() == QEvent::FontChange)
        scheduleDelayedItemsLayout();
}
