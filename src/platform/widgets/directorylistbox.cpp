// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/directorylistbox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "platform/core/exceptions.h"
#include "platform/core/filenames.h"
#include "platform/core/folderlisting.h"
#include "platform/core/guard.h"
#include "platform/core/pathshorten.h"
#include "platform/core/volumes.h"
#include "platform/widgets/cursor.h"
#include "platform/widgets/directorylistmodel.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/listrows.h"

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : QListView(parent)
    , m_model(new TDirectoryListModel(this))
    , m_directory(StartFolder())
{
    setModel(m_model);
    setItemDelegate(new TListRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setIconSize(ListPictureSize);
}

TDirectoryListBox::~TDirectoryListBox() = default;

QByteArray TDirectoryListBox::Directory() const
{
    return m_directory;
}

void TDirectoryListBox::Fill()
{
    ChangeDirectory(m_directory);
    const QByteArray folder = CurrentDirectory();
    try {
        // One reading of the folder fills both lists: the file list's own
        // fill comes later in the first show and takes it from here.
        TFolderListing listing = readListing(folder);
        ShowFolder(folder, listing.subfolders);
        if (m_fileList)
            m_fileList->PrepareFill(std::move(listing));
    } catch (const EInOutError&) {
        // A folder that can be entered but not read still shows the path
        // from the root, so that the user can always go up or elsewhere.
        ShowFolder(folder, {});
        throw;
    }
    RememberDriveFolder(DriveOfFolder(m_directory), m_directory);
}

void TDirectoryListBox::SetDirectory(const QByteArray& folder)
{
    ChangeDirectory(folder);
    const QByteArray previousFolder = m_directory;
    const QList<TDirectoryListModel::Entry> previousEntries = m_model->Entries();
    const QModelIndex previousCurrent = currentIndex();
    const int previousRow = previousCurrent.isValid() ? previousCurrent.row() : -1;
    bool shown = false;
    try {
        const QByteArray directory = CurrentDirectory();
        TFolderListing listing = readListing(directory);
        ShowFolder(directory, listing.subfolders);
        shown = true;
        if (m_fileList)
            m_fileList->ShowListing(std::move(listing));
    } catch (const Exception&) {
        if (shown) {
            m_directory = previousFolder;
            m_model->SetEntries(previousEntries);
            setCurrentIndex(m_model->index(previousRow));
        }
        RestoreDirectory(previousFolder);
        throw;
    }
    RememberDriveFolder(DriveOfFolder(m_directory), m_directory);
    // The file list's change handler failed: the folder change ends here,
    // nothing rolled back (its error is carried up to the event's guard).
    ThrowPendingError();
    ShowLabelText();
    Q_EMIT Change();
    ThrowPendingError();
}

// The folders and, for the linked file list, its files with its mask: one
// reading of the folder for both lists.
TFolderListing TDirectoryListBox::readListing(const QByteArray& folder) const
{
    if (!m_fileList) {
        TFolderListing listing;
        listing.folder = folder;
        listing.subfolders = ReadSubfolderNames(folder);
        return listing;
    }
    // Shown when the read reaches its QuickReadLimit + 1st file name, as
    // the file list's own reads do.
    TWaitCursor cursor(TWaitCursor::Hidden);
    return ReadFolderListing(folder, m_fileList->Mask(), [&cursor] { cursor.Show(); });
}

// Shown before the file list reads, so that the file list's Change finds the
// folder list already on the new folder.
void TDirectoryListBox::ShowFolder(const QByteArray& folder, const QList<QByteArray>& subfolders)
{
    m_model->SetEntries(TDirectoryListModel::EntriesFor(folder, subfolders));
    m_directory = folder;
    setCurrentIndex(m_model->index(m_model->CurrentFolderRow()));
}

void TDirectoryListBox::SetFileList(TFileListBox* list)
{
    m_fileList = list;
}

void TDirectoryListBox::SetDirLabel(QLabel* label)
{
    m_dirLabel = label;
    ShowLabelText();
}

void TDirectoryListBox::ShowLabelText()
{
    if (!m_dirLabel)
        return;
    const QFontMetrics metrics = m_dirLabel->fontMetrics();
    m_dirLabel->setText(ShortenFolderPath(DisplayFileName(m_directory), DirLabelWidth,
        [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }));
}

int TDirectoryListBox::Count() const
{
    return m_model->rowCount();
}

QByteArray TDirectoryListBox::ItemPath(int index) const
{
    return index >= 0 && index < Count() ? m_model->Entries()[index].path : QByteArray();
}

void TDirectoryListBox::OpenEntry(int row)
{
    if (row >= 0 && row < Count())
        SetDirectory(ItemPath(row));
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    RunGuarded([this, index] { OpenEntry(index.isValid() ? index.row() : -1); });
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        RunGuarded([this, row] { OpenEntry(row); });
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void TDirectoryListBox::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        scheduleDelayedItemsLayout();
}
