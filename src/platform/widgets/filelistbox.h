// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QListView>
#include <QString>

#include "platform/core/folderlisting.h"

class TFileListModel;

// The file list: the files of one folder that match the mask, as bare names
// (the exact bytes the system gave), sorted ignoring case, with extended
// multi-selection and a current item.
//
// Change is raised after every complete read (SetDirectory, SetMask with a
// new text, Update), and after a selection made with mouse or keyboard only
// when the current item then differs from the one at the previous Change.
// Selections made by the program (SetSelected, SetAllSelected) raise nothing.
//
// A read that fails throws EInOutError and leaves the list as it was:
// folder, names, selection and current item. A new mask is taken even then.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    // The mask of a new list and of an emptied mask field.
    static QString DefaultMask() { return QStringLiteral("*.*"); }

    // Takes the process's current folder and DefaultMask; lists nothing
    // until the first read (Fill at the window's first show).
    explicit TFileListBox(QWidget* parent = nullptr);
    ~TFileListBox() override;

    // The full path of the folder, as the system spells it.
    QByteArray Directory() const;
    // The folder the names were read from, for commands that open it again.
    TFolderIdentity FolderIdentity() const;
    // Makes folder the process's current directory and reads it.
    void SetDirectory(const QByteArray& folder);

    QString Mask() const;
    // Reads again only when the text differs from the current one (exact comparison).
    void SetMask(const QString& mask);

    // Reads the folder again with the current mask; raises Change.
    void Update();
    // The first read at the window's first show: the same as Update, unless
    // the folder list has already read this folder with this mask for its
    // own fill (PrepareFill), which the list then shows.
    void Fill();
    void PrepareFill(TFolderListing listing);
    // Shows the files of a folder that the folder list has entered and read
    // with this list's mask, as a read of its own would; raises Change.
    void ShowListing(TFolderListing listing);

    int Count() const;
    // The bare name, exact bytes; empty for an index out of range.
    QByteArray Item(int index) const;
    // Every name, in list order.
    const QList<QByteArray>& Names() const;
    // Its readable form, as shown.
    QString ItemText(int index) const;

    int SelCount() const;
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    // One range for the whole list, however long.
    void SetAllSelected(bool selected);
    // The item with the focus mark, selected or not; -1 when there is none.
    int ItemIndex() const;

Q_SIGNALS:
    void Change();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Read(const QByteArray& folder, const QString& mask);
    void TakeListing(TFolderListing listing);
    void Notify();
    void NotifyIfCurrentMoved();
    void UpdateSelectionCache() const;
    // A click where no item is (below the last one) goes to the nearest item.
    QPoint NearestItemPosition(QPoint position) const;
    template <typename Handler> void HandleMouse(QMouseEvent* event, Handler handler);

    TFileListModel* m_model;
    QByteArray m_directory;
    TFolderIdentity m_identity;
    QString m_mask;
    std::optional<TFolderListing> m_preparedFill;
    // The current item at the previous Change.
    int m_notifiedCurrent = -1;

    // Selected() and SelCount() are asked once per item by the callers'
    // scans; the selection's ranges are turned into flags once per change.
    mutable bool m_selectionCacheValid = false;
    mutable std::vector<bool> m_selectedRows;
    mutable int m_selectedCount = 0;
};
