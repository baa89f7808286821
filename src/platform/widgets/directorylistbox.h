// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QListView>
#include <QPointer>

#include "platform/core/folderlisting.h"

class QLabel;
class TDirectoryListModel;
class TFileListBox;

// The folder label's fixed width: its text is shortened to fit it.
inline constexpr int DirLabelWidth = 425;

// The folder list: the current folder's path from the root down, then its
// subfolders (hidden ones left out). A double click or Enter opens an entry.
//
// Every change of folder makes it the process's current directory, then
// (1) the linked file list reads it (raising the file list's Change),
// (2) the linked label shows it, shortened to DirLabelWidth, and
// (3) Change is raised. A folder that cannot be entered or read throws
// EInOutError, and the folder list, the file list, the label and the current
// directory stay as they were.
class TDirectoryListBox : public QListView {
    Q_OBJECT
public:
    // Takes the process's current folder; lists nothing until Fill.
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    ~TDirectoryListBox() override;

    QByteArray Directory() const;
    void SetDirectory(const QByteArray& folder);

    // The first listing at the window's first show: reads the current folder
    // and lists it. It raises no Change and neither reads the file list nor
    // sets the label (the label got its text when it was linked).
    void Fill();

    void SetFileList(TFileListBox* list);
    // Links the label and gives it its text at once.
    void SetDirLabel(QLabel* label);

    int Count() const;
    // The full path an entry opens.
    QByteArray ItemPath(int index) const;

Q_SIGNALS:
    void Change();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TFolderListing readListing(const QByteArray& folder) const;
    void OpenEntry(int row);
    void ShowFolder(const QByteArray& folder, const QList<QByteArray>& subfolders);
    void ShowLabelText();

    TDirectoryListModel* m_model;
    QByteArray m_directory;
    QPointer<TFileListBox> m_fileList;
    QPointer<QLabel> m_dirLabel;
};
