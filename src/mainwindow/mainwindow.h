// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one working window. Its code is split by concern:
//   layout.cpp       composition, menus, fonts, size limits, pane widths
//   keys.cpp         shortcut, accelerator and Enter routing
//   lifecycle.cpp    creation, first show, close, the error handler
//   suggestion.cpp   the suggested date/time and the control states
//   change.cpp       the Change command
//   changequestion.cpp the question before it and its details
//   undocommand.cpp  Undo Last Change and its enabling
//   adjustdates.cpp  Adjust Dates: a time of its own for each file
//   filecommands.cpp mask, select all, refresh, menu enabling
//   options.cpp      the display fonts and the calendar option
//   settingsview.cpp what the settings module reads and sets
//   openpaths.cpp    paths from the command line and from drops

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <time.h>

#include <QMainWindow>

#include "platform/core/datetime.h"
#include "mainwindow/logic/suggestedvalue.h"
#include "platform/core/exceptions.h"
#include "settings/settings.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class TAboutBox;
struct TChangePlan;
struct TChangeReport;
struct TExtremeFile;
class TMountTableSnapshot;
struct TJournal;
struct TOpening;
class TAligner;
class TBitBtn;
class TDateTimePicker;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TFontDialog;
class TRadioGroup;
class TSplitter;
class TTimer;
class TWaitCursor;

// The session manager's log-off request as the window answers it; tests give
// their own in place of Qt's, which only a session can make.
class TLogOffRequest {
public:
    virtual ~TLogOffRequest() = default;
    virtual bool AllowsInteraction() const = 0;
    virtual void Cancel() = 0;
};

class TMainWindow : public QMainWindow, public TSettingsWindow {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    // The about box shown by Help > About; created by the start-up after
    // this window.
    void SetAboutBox(TAboutBox* box) { AboutBox = box; }

    // Design sizes (logical pixels).
    static constexpr int DesignClientWidth = 512;
    static constexpr int DesignClientHeight = 313;
    static constexpr int MinOuterWidth = 520;
    static constexpr int MinOuterHeight = 360;

    // ---- layout (public so that the frame, the settings and tests reach
    // them by the design's names) ----
    QFrame* Panel = nullptr;
    QFrame* PnlRight = nullptr;
    QLabel* LblDate = nullptr;
    TDateTimePicker* DatePicker = nullptr;
    QLabel* LblTime = nullptr;
    TDateTimePicker* TimePicker = nullptr;
    TRadioGroup* GrpSetTo = nullptr;
    TBitBtn* BtnChange = nullptr;
    TBitBtn* BtnClose = nullptr;
    QFrame* PnlLeft = nullptr;
    QFrame* PnlBottom = nullptr;
    QLabel* DirLabel = nullptr;
    QGroupBox* GrpDir = nullptr;
    TDirectoryListBox* DirectoryListBox = nullptr;
    QFrame* PnlDrive = nullptr;
    QLabel* LblDrive = nullptr;
    TDriveComboBox* DriveComboBox = nullptr;
    TSplitter* Splitter = nullptr;
    QGroupBox* GrpFile = nullptr;
    TFileListBox* FileListBox = nullptr;
    QFrame* PnlMask = nullptr;
    QLabel* LblMask = nullptr;
    QLineEdit* FileMask = nullptr;
    TTimer* Timer = nullptr;
    TFontDialog* FontDlgFileInfo = nullptr;
    TFontDialog* FontDlgDateTime = nullptr;

    QMenu* MnuFile = nullptr;
    QAction* MnuFileSelectAll = nullptr;
    QAction* MnuFileDeselectAll = nullptr;
    QAction* MnuFileRefresh = nullptr;
    QAction* MnuFileChange = nullptr;
    QAction* MnuFileUndo = nullptr;
    QAction* MnuFileAdjustDates = nullptr;
    QAction* MnuFileExit = nullptr;
    QMenu* MnuOptions = nullptr;
    QAction* MnuOptCalendar = nullptr;
    QMenu* MnuOptFont = nullptr;
    QAction* MnuOptFontFileInfo = nullptr;
    QAction* MnuOptFontDateTime = nullptr;
    QMenu* MnuHelp = nullptr;
    QAction* MnuHlpAbout = nullptr;
    QMenu* PopFiles = nullptr;
    QAction* PopFilesSelectAll = nullptr;
    QAction* PopFilesDeselectAll = nullptr;
    QAction* PopFilesRefresh = nullptr;
    QAction* PopFilesChange = nullptr;
    QAction* PopFilesUndo = nullptr;
    QAction* PopFilesAdjustDates = nullptr;
    QAction* PopFilesFont = nullptr;
    QMenu* PopFileInfo = nullptr;
    QAction* PopFileInfoFont = nullptr;
    QMenu* PopDate = nullptr;
    QAction* PopDateCalendar = nullptr;
    QAction* PopDateFont = nullptr;

    // True from the end of the first show on.
    bool FormShown = false;

    // The executable whose path names the settings file; empty for the
    // running program's own. Tests point it into their own folder.
    static QString ExecutablePathOverride;

    // ---- the window's operations ----
    void CheckPaneWidths();
    void ApplyFileInfoFont() override;
    void ApplyDateTimeFont() override;
    void ShowTargetDateTime();
    // The instant behind the target shown by Now or read from a file, and
    // the pickers' revisions when it was shown: while neither picker has
    // changed since, Change writes the instant rather than the local time
    // (which may occur twice in the autumn).
    std::optional<struct timespec> TargetInstant;
    quint64 TargetInstantRevision = 0;
    void UpdateControls();
    std::optional<struct timespec> knownInstant(qint32 shownDate) const;
    // The question's details list this many files, then how many more.
    static constexpr int DetailLines = 1000;
    void ApplyFileMask();
    void SetAllSelected(bool select);
    // Opens a folder, or the folder of the first file given with the given
    // files of that folder selected, and tells which were left out; for
    // drops on the window (openpaths.cpp). A path that cannot be opened is
    // an error, and nothing is opened.
    void OpenPaths(const QList<QByteArray>& paths);
    // The same for paths already planned (the command line's).
    void OpenPlan(const TOpening& plan);
    // Runs action from the event loop once the window system has placed the
    // window (at once when it has), so that a box it shows is over the window.
    void WhenPlaced(std::function<void()> action);

    // ---- event handlers ----
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    // Logging off asks the same question as closing the window; a refused
    // close cancels the log-off where the session lets it.
    void SessionLogOff(TLogOffRequest& request);
    void ApplicationException(const Exception& error);
    void MnuFileExitClick();
    void MnuHlpAboutClick();
    void SplitterMoved();
    void FormResize();
    void TimerTimer();
    void FileListBoxChange();
    void DirectoryListBoxChange();
    void DriveComboBox0Change();
    void GrpSetToClick();
    void MnuFileChangeClick();
    void MnuFileUndoClick();
    void MnuFileAdjustDatesClick();
    // Enables the two Undo items while a journal of the last Change exists.
    void UpdateUndoItems();
    void FileMaskKeyUp(int key, Qt::KeyboardModifiers shift);
    void FileMaskExit();
    void MnuFileSelectAllClick();
    void MnuFileDeselectAllClick();
    void MnuFileRefreshClick();
    void MnuFileClick();
    void PopFilesPopup();
    void MnuOptFontFileInfoClick();
    void MnuOptFontDateTimeClick();
    void FontDlgFileInfoApply();
    void FontDlgDateTimeApply();
    void MnuOptCalendarClick();
    void MnuOptionsClick();
    void PopDatePopup();

    TSetMode SetMode() const;

    // ---- what the settings module reads and sets ----
    int WindowLeft() const override;
    void SetWindowLeft(int value) override;
    int WindowTop() const override;
    void SetWindowTop(int value) override;
    int WindowWidth() const override;
    void SetWindowWidth(int value) override;
    int WindowHeight() const override;
    void SetWindowHeight(int value) override;
    int DirWidth() const override;
    void SetDirWidth(int value) override;
    TFontSpec& FileInfoFont() override;
    TFontSpec& DateTimeFont() override;
    double PixelsPerInch() const override;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // From the window's creation to the end of its first fill, the controls
    // share one reading of the mount table.
    std::unique_ptr<TMountTableSnapshot> m_startMountTable;
    // The Lowest or Highest file, read aside with its progress; nullopt when
    // the user cancelled.
    std::optional<TExtremeFile> ScanForExtremeFile(bool highest);
    // The instant the pickers' value is written as; nullopt when it cannot
    // be written (changequestion.cpp).
    std::optional<struct timespec> writtenInstant() const;
    QString changeQuestion(int selectedCount) const;
    QString changeDetails(int selectedCount) const;
    void changeConsideredFiles(int selectedCount);
    // Walks a plan over the listed files at `considered` (the plan's files,
    // in order) with the progress, the journal's question and each
    // failure's box.
    TChangeReport runChangePlan(TChangePlan plan, const QList<int>& considered,
        const QString& title, TWaitCursor& cursor);
    void createLayout();
    void nameControls();
    void createMenus();
    void createPopupMenus();
    void connectHandlers();
    void setTabOrder();
    void fillFileControls();
    void applyMinimumSize();
    void acceptPathDrops();
    // Menu items are built from one table (layout.cpp); each item carries
    // the key it shows, which the routing (keys.cpp) reads back.
    void addMenuItems(QMenu* menu);
    static void setItemKey(QAction* item, QKeyCombination key);
    static std::optional<QKeyCombination> itemKey(const QAction* item);
    QList<QMenu*> shortcutMenus(QWidget* focus) const;
    bool isItemShortcut(QKeyCombination key) const;
    bool isAcceleratorLetter(int key) const;
    void runMenuOpening(QMenu* menu);
    bool routeKey(QKeyEvent* event, bool overrideOnly);
    void runShortcut(QKeyCombination key, QWidget* focus);
    void runAccelerator(int letter);
    void openPopupByKey(QWidget* focus);
    QWidget* popupControlOf(QWidget* widget) const;
    QMenu* contextMenuOf(QWidget* widget) const;
    void showContextMenu(QWidget* control, const QPoint& position);
    void showContextMenuAt(QWidget* control, const QPoint& globalPosition);
    bool routeRightButton(QMouseEvent* event);

    TAligner* m_panelAligner = nullptr;
    TAligner* m_leftAligner = nullptr;
    TAboutBox* AboutBox = nullptr;
    bool m_firstShowDone = false;

    // Placement: the stored outer bounds wait until the window system has
    // framed the window; where windows have no place of their own, the
    // stored place is kept for the next save (settingsview.cpp).
    struct TPlacement {
        std::optional<int> left, top, width, height;
    };
    void BeginPlacement();
    void EndPlacement();
    void WindowShownOnScreen();
    void WindowFramed();
    void applyPlacement();
    int placeEdge(std::optional<int> pending, std::optional<int> kept, int current) const;
    void setPlaceEdge(std::optional<int>& pending, std::optional<int>& kept, int value);
    TPlacement m_placement;
    TPlacement m_keptPlace;
    QSize m_askedSize;
    bool m_loadingPlacement = false;
    bool m_framed = false;
    std::vector<std::function<void()>> m_whenPlaced;
    bool m_frameWait = false;
    void CheckPlacedBounds();
    void moveFrameTo(QPoint place);
    QRect m_placedBounds;
    int m_placementChecks = 0;
    // The key last pressed while the mask field had the focus (0: none).
    int m_keyPressedInMask = 0;
};
