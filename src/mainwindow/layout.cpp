// SPDX-License-Identifier: GPL-3.0-or-later
// The window's composition: panels aligned as the layout gives them, every
// control at its design place, the menus and the two display fonts.
#include "mainwindow/mainwindow.h"

#include <utility>

#include <QApplication>
#include <QFrame>
#include <QKeySequence>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>

#include "about/aboutbox.h"
#include "filetime/filetime.h"
#include "mainwindow/glyphs.h"
#include "mainwindow/panewidths.h"
#include "platform/core/guard.h"
#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/fontdialog.h"
#include "platform/widgets/fontutil.h"

namespace {

QFrame* newPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

template <typename T>
T* placed(T* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* newLabel(
    QWidget* parent, const char* name, const QString& caption, QRect place, QWidget* focusControl)
{
    auto* label = placed(
        new QLabel(caption, parent), name, place.x(), place.y(), place.width(), place.height());
    label->setBuddy(focusControl);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

using Menu = QMenu* TMainWindow::*;
using Item = QAction* TMainWindow::*;
using Handler = void (TMainWindow::*)();

// Every menu item once: the menu it is in, where it is kept, its caption, the
// key shown beside it, its handler, and for a File item that the file list's
// popup repeats, the popup's copy (captioned without the "&"). A row without
// an item is a separator. The keys are routed by the window (keys.cpp), so
// that a popup menu of the focused control gets a key before the main menu.
struct TMenuItemRow {
    Menu menu;
    Item item;
    const char* name;
    const char* caption; // the source text, translated when the menu is built
    QKeyCombination key;
    Handler handler;
    bool inFilesPopup = false;
    Item filesPopupItem = nullptr;
    bool checkable = false;
};

using W = TMainWindow;
const TMenuItemRow menuItemRows[] = {
    { &W::MnuFile, &W::MnuFileSelectAll, "MnuFileSelectAll",
        QT_TRANSLATE_NOOP("TMainWindow", "&Select All"), Qt::ControlModifier | Qt::Key_A,
        &W::MnuFileSelectAllClick, true, &W::PopFilesSelectAll },
    { &W::MnuFile, &W::MnuFileDeselectAll, "MnuFileDeselectAll",
        QT_TRANSLATE_NOOP("TMainWindow", "&Deselect All"), Qt::ControlModifier | Qt::Key_D,
        &W::MnuFileDeselectAllClick, true, &W::PopFilesDeselectAll },
    { &W::MnuFile, &W::MnuFileRefresh, "MnuFileRefresh",
        QT_TRANSLATE_NOOP("TMainWindow", "&Refresh File Info"), Qt::ControlModifier | Qt::Key_R,
        &W::MnuFileRefreshClick, true, &W::PopFilesRefresh },
    { &W::MnuFile, nullptr, "MnuFileSep1", "-", {}, nullptr, true },
    { &W::MnuFile, &W::MnuFileChange, "MnuFileChange",
        QT_TRANSLATE_NOOP("TMainWindow", "&Change Date/Time"), Qt::AltModifier | Qt::Key_C,
        &W::MnuFileChangeClick, true, &W::PopFilesChange },
    { &W::MnuFile, &W::MnuFileUndo, "MnuFileUndo",
        QT_TRANSLATE_NOOP("TMainWindow", "&Undo Last Change"), Qt::ControlModifier | Qt::Key_Z,
        &W::MnuFileUndoClick, true, &W::PopFilesUndo },
    { &W::MnuFile, &W::MnuFileAdjustDates, "MnuFileAdjustDates",
        QT_TRANSLATE_NOOP("TMainWindow", "&Adjust Dates..."), Qt::ControlModifier | Qt::Key_J,
        &W::MnuFileAdjustDatesClick, true, &W::PopFilesAdjustDates },
    { &W::MnuFile, nullptr, "MnuFileSep2", "-", {}, nullptr, true },
    { &W::MnuFile, &W::MnuFileExit, "MnuFileExit", QT_TRANSLATE_NOOP("TMainWindow", "E&xit"),
        Qt::AltModifier | Qt::Key_X, &W::MnuFileExitClick },
    { &W::PopFiles, &W::PopFilesFont, "PopFilesFont", QT_TRANSLATE_NOOP("TMainWindow", "&Font..."),
        {}, &W::MnuOptFontFileInfoClick },
    { &W::MnuOptions, &W::MnuOptCalendar, "MnuOptCalendar",
        QT_TRANSLATE_NOOP("TMainWindow", "Drop Down &Calendar"), {}, &W::MnuOptCalendarClick, false,
        nullptr, true },
    { &W::MnuOptFont, &W::MnuOptFontFileInfo, "MnuOptFontFileInfo",
        QT_TRANSLATE_NOOP("TMainWindow", "&File Info..."), {}, &W::MnuOptFontFileInfoClick },
    { &W::MnuOptFont, &W::MnuOptFontDateTime, "MnuOptFontDateTime",
        QT_TRANSLATE_NOOP("TMainWindow", "&Date/Time..."), {}, &W::MnuOptFontDateTimeClick },
    { &W::MnuHelp, &W::MnuHlpAbout, "MnuHlpAbout", QT_TRANSLATE_NOOP("TMainWindow", "&About..."),
        QKeyCombination(Qt::Key_F1), &W::MnuHlpAboutClick },
    { &W::PopFileInfo, &W::PopFileInfoFont, "PopFileInfoFont",
        QT_TRANSLATE_NOOP("TMainWindow", "&Font..."), {}, &W::MnuOptFontFileInfoClick },
    { &W::PopDate, &W::PopDateCalendar, "PopDateCalendar",
        QT_TRANSLATE_NOOP("TMainWindow", "&Drop Down Calendar"), {}, &W::MnuOptCalendarClick, false,
        nullptr, true },
    { &W::PopDate, &W::PopDateFont, "PopDateFont", QT_TRANSLATE_NOOP("TMainWindow", "&Font..."), {},
        &W::MnuOptFontDateTimeClick },
};

// The menus with a handler that runs when they open (and before a key
// reaches one of their items).
struct TMenuOpeningRow {
    Menu menu;
    Handler handler;
};
const TMenuOpeningRow menuOpeningRows[] = {
    { &W::MnuFile, &W::MnuFileClick },
    { &W::MnuOptions, &W::MnuOptionsClick },
    { &W::PopFiles, &W::PopFilesPopup },
    { &W::PopDate, &W::PopDatePopup },
};

// "PopFiles..." for "MnuFile...".
QString filesPopupName(const char* name)
{
    return QStringLiteral("PopFiles") + QLatin1String(name).mid(int(qstrlen("MnuFile")));
}

QString withoutAccelerator(const QString& caption)
{
    QString shown = caption;
    const qsizetype marker = shown.indexOf(QLatin1Char('&'));
    if (marker >= 0 && marker + 1 < shown.size() && shown[marker + 1] != QLatin1Char('&'))
        shown.remove(marker, 1);
    return shown;
}

// The font of the panel and of every caption: Arial, 13-pixel height.
TFontSpec designFont()
{
    return TFontSpec {};
}

} // namespace

void TMainWindow::createLayout()
{
    setWindowTitle(TApplication::ProgramName());

    Panel = newPanel(this, "Panel");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setLineWidth(2);
    Panel->setFont(ToQFont(designFont()));
    setCentralWidget(Panel);
    m_panelAligner = new TAligner(Panel, QMargins(2, 2, 2, 2));

    // The right column: target date/time, mode group and the two buttons.
    PnlRight = newPanel(Panel, "PnlRight");
    PnlRight->resize(115, 309);
    DatePicker
        = placed(new TDateTimePicker(TDateTimeKind::Date, PnlRight), "DatePicker", 6, 18, 102, 24);
    // The date picker's own time of day; only its day is ever set, so the
    // range test never meets midnight.
    DatePicker->SetValue(DateTimeFromParts(DateOf(CurrentDateTime()), QTime(18, 50, 29)));
    DatePicker->SetRange(DateTimeFromParts(QDate(1980, 1, 1), QTime(0, 0)),
        DateTimeFromParts(QDate(2100, 1, 1), QTime(0, 0)));
    LblDate = newLabel(PnlRight, "LblDate", tr("&Date"), QRect(6, 1, 102, 16), DatePicker);
    TimePicker
        = placed(new TDateTimePicker(TDateTimeKind::Time, PnlRight), "TimePicker", 6, 67, 102, 24);
    TimePicker->setContextMenuPolicy(Qt::PreventContextMenu);
    LblTime = newLabel(PnlRight, "LblTime", tr("&Time"), QRect(6, 48, 102, 16), TimePicker);
    GrpSetTo = placed(
        new TRadioGroup(tr("&Set  Date/Time"),
            { tr("No Change"), tr("Specified"), tr("Lowest"), tr("Highest"), tr("Now") }, PnlRight),
        "GrpSetTo", 6, 100, 102, 127);
    GrpSetTo->SetItemIndex(smNoChange);
    BtnChange
        = placed(new TBitBtn(tr("&Change"), ChangeGlyph, PnlRight), "BtnChange", 6, 236, 102, 30);
    BtnClose = placed(new TBitBtn(tr("E&xit"), ExitGlyph, PnlRight), "BtnClose", 6, 275, 102, 30);
    // Enter on a focused push button presses that button (the window's
    // default button is handled by the key routing).
    BtnChange->setAutoDefault(true);
    BtnClose->setAutoDefault(true);
    // Drawn as the window's default button.
    BtnChange->setDefault(true);
    m_panelAligner->Add(PnlRight, TAlign::Right);

    // The left side: the linked folder and file controls.
    PnlLeft = newPanel(Panel, "PnlLeft");
    m_panelAligner->Add(PnlLeft, TAlign::Client);
    m_leftAligner = new TAligner(PnlLeft, QMargins());

    PnlBottom = newPanel(PnlLeft, "PnlBottom");
    PnlBottom->resize(393, 20);
    DirLabel = placed(new QLabel(PnlBottom), "DirLabel", 8, 2, DirLabelWidth, 16);
    DirLabel->setTextFormat(Qt::PlainText);
    DirLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_leftAligner->Add(PnlBottom, TAlign::Bottom);

    GrpDir = new QGroupBox(tr("File &Path"), PnlLeft);
    GrpDir->setObjectName(QStringLiteral("GrpDir"));
    GrpDir->resize(MinDirPaneWidth, 289);
    auto* dirAligner = new TAligner(GrpDir, QMargins(2, 18, 2, 2));
    DirectoryListBox = new TDirectoryListBox(GrpDir);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    PnlDrive = newPanel(GrpDir, "PnlDrive");
    PnlDrive->resize(216, 50);
    DriveComboBox = placed(new TDriveComboBox(PnlDrive), "DriveComboBox", 8, 20, 200, 22);
    LblDrive = newLabel(PnlDrive, "LblDrive", tr("Dri&ve"), QRect(8, 1, 200, 16), DriveComboBox);
    dirAligner->Add(PnlDrive, TAlign::Bottom);
    dirAligner->Add(DirectoryListBox, TAlign::Client);
    m_leftAligner->Add(GrpDir, TAlign::Left);

    Splitter = new TSplitter(GrpDir, m_leftAligner, PnlLeft);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->resize(3, 289);
    m_leftAligner->Add(Splitter, TAlign::Left);

    GrpFile = new QGroupBox(tr("&Files"), PnlLeft);
    GrpFile->setObjectName(QStringLiteral("GrpFile"));
    auto* fileAligner = new TAligner(GrpFile, QMargins(2, 18, 2, 2));
    FileListBox = new TFileListBox(GrpFile);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    PnlMask = newPanel(GrpFile, "PnlMask");
    PnlMask->resize(166, 50);
    FileMask
        = placed(new QLineEdit(TFileListBox::DefaultMask(), PnlMask), "FileMask", 8, 20, 150, 24);
    LblMask = newLabel(PnlMask, "LblMask", tr("File &Mask"), QRect(8, 1, 150, 16), FileMask);
    fileAligner->Add(PnlMask, TAlign::Bottom);
    fileAligner->Add(FileListBox, TAlign::Client);
    m_leftAligner->Add(GrpFile, TAlign::Client);

    DriveComboBox->SetDirList(DirectoryListBox);
    DirectoryListBox->SetFileList(FileListBox);
    DirectoryListBox->SetDirLabel(DirLabel);

    Timer = new TTimer(1000, this);
    FontDlgFileInfo = new TFontDialog(TFontDialog::WithEffects, this);
    FontDlgDateTime = new TFontDialog(TFontDialog::WithoutEffects, this);

    nameControls();
    Panel->resize(DesignClientWidth, DesignClientHeight);
}

void TMainWindow::addMenuItems(QMenu* menu)
{
    auto add = [this, menu](Item kept, const QString& name, const QString& caption,
                   const TMenuItemRow& row) {
        if (!kept) {
            menu->addSeparator()->setObjectName(name);
            return;
        }
        const bool hasKey = row.key.key() != Qt::Key_unknown;
        QAction* item = menu->addAction(!hasKey ? caption
                                                : caption + QLatin1Char('\t')
                    + QKeySequence(row.key).toString(QKeySequence::NativeText));
        item->setObjectName(name);
        item->setCheckable(row.checkable);
        if (hasKey)
            setItemKey(item, row.key);
        this->*kept = item;
        ConnectHandler(item, &QAction::triggered, this, row.handler);
    };
    for (const TMenuItemRow& row : menuItemRows) {
        const QString caption = tr(row.caption);
        if (this->*row.menu == menu)
            add(row.item, QLatin1String(row.name), caption, row);
        else if (menu == PopFiles && row.inFilesPopup)
            add(row.filesPopupItem, filesPopupName(row.name), withoutAccelerator(caption), row);
    }
    for (const TMenuOpeningRow& row : menuOpeningRows)
        if (this->*row.menu == menu)
            ConnectHandler(menu, &QMenu::aboutToShow, this, row.handler);
}

void TMainWindow::runMenuOpening(QMenu* menu)
{
    for (const TMenuOpeningRow& row : menuOpeningRows)
        if (this->*row.menu == menu)
            (this->*row.handler)();
}

void TMainWindow::nameControls()
{
    // What a screen reader says each control is. Left alone, a list would be
    // named after nothing and the drive box after the drive it shows ("/").
    const std::pair<QWidget*, const char*> names[] = {
        { DatePicker, QT_TRANSLATE_NOOP("TMainWindow", "Date") },
        { TimePicker, QT_TRANSLATE_NOOP("TMainWindow", "Time") },
        { GrpSetTo, QT_TRANSLATE_NOOP("TMainWindow", "Set Date/Time") },
        { BtnChange, QT_TRANSLATE_NOOP("TMainWindow", "Change") },
        { BtnClose, QT_TRANSLATE_NOOP("TMainWindow", "Exit") },
        { DirectoryListBox, QT_TRANSLATE_NOOP("TMainWindow", "Folders") },
        { DriveComboBox, QT_TRANSLATE_NOOP("TMainWindow", "Drive") },
        { FileListBox, QT_TRANSLATE_NOOP("TMainWindow", "Files") },
        { FileMask, QT_TRANSLATE_NOOP("TMainWindow", "File Mask") },
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(tr(name));
    // The folder label's name stays the path it shows.
    DirLabel->setAccessibleDescription(tr("Current Folder"));
}

void TMainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    MnuFile = bar->addMenu(tr("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    addMenuItems(MnuFile);
    MnuFile->setToolTipsVisible(true); // why Undo is not available
    MnuOptions = bar->addMenu(tr("&Options"));
    MnuOptions->setObjectName(QStringLiteral("MnuOptions"));
    addMenuItems(MnuOptions);
    MnuOptFont = MnuOptions->addMenu(tr("&Font"));
    MnuOptFont->setObjectName(QStringLiteral("MnuOptFont"));
    addMenuItems(MnuOptFont);
    MnuHelp = bar->addMenu(tr("&Help"));
    MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
    addMenuItems(MnuHelp);
}

void TMainWindow::createPopupMenus()
{
    for (auto [menu, name] : { std::pair { &W::PopFiles, "PopFiles" },
             std::pair { &W::PopFileInfo, "PopFileInfo" }, std::pair { &W::PopDate, "PopDate" } }) {
        this->*menu = new QMenu(this);
        (this->*menu)->setObjectName(QLatin1String(name));
        addMenuItems(this->*menu);
        (this->*menu)->setToolTipsVisible(true);
    }

    for (QWidget* control : { static_cast<QWidget*>(FileListBox),
             static_cast<QWidget*>(DirectoryListBox), static_cast<QWidget*>(DriveComboBox),
             static_cast<QWidget*>(FileMask), static_cast<QWidget*>(DatePicker) }) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& position) { showContextMenu(control, position); });
    }
}

QWidget* TMainWindow::popupControlOf(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (w == FileListBox || w == DirectoryListBox || w == DriveComboBox || w == FileMask
            || w == DatePicker)
            return w;
    }
    return nullptr;
}

QMenu* TMainWindow::contextMenuOf(QWidget* widget) const
{
    QWidget* control = popupControlOf(widget);
    if (control == FileListBox)
        return PopFiles;
    if (control == DatePicker)
        return PopDate;
    return control ? PopFileInfo : nullptr;
}

void TMainWindow::showContextMenu(QWidget* control, const QPoint& position)
{
    // Scroll areas report the position in their viewport.
    QWidget* origin = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        origin = area->viewport();
    showContextMenuAt(control, origin->mapToGlobal(position));
}

void TMainWindow::showContextMenuAt(QWidget* control, const QPoint& globalPosition)
{
    // Not a nested loop: the click that opened it is still being delivered.
    if (QMenu* menu = contextMenuOf(control))
        menu->popup(globalPosition);
}

bool TMainWindow::routeRightButton(QMouseEvent* event)
{
    // Taken before Qt gives the control the focus and lets it select: a
    // right click only opens the control's popup. Moving the focus would
    // apply a typed mask, and the file list would select the clicked item,
    // so that the popup's Change would work on another selection.
    QWidget* control = popupControlOf(childAt(event->position().toPoint()));
    if (!control || !control->isEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        showContextMenuAt(control, event->globalPosition().toPoint());
    event->accept();
    return true;
}

void TMainWindow::setTabOrder()
{
    const QList<QWidget*> order = { DatePicker, TimePicker, GrpSetTo->Button(0), BtnChange,
        BtnClose, DirectoryListBox, DriveComboBox, FileListBox, FileMask };
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The mode group is one stop in the tab order, at its selected item; the
    // arrow keys move between its items.
    for (int i = 1; i < GrpSetTo->Count(); ++i)
        QWidget::setTabOrder(GrpSetTo->Button(i - 1), GrpSetTo->Button(i));
    QWidget::setTabOrder(GrpSetTo->Button(GrpSetTo->Count() - 1), BtnChange);
}

void TMainWindow::applyMinimumSize()
{
    // The minimum outer size less the design's frame (8 pixels across; 46
    // down, of which the menu bar is ours): the window system adds its own
    // frame around the client area.
    setMinimumSize(MinOuterWidth - 8, MinOuterHeight - 46 + menuBar()->sizeHint().height());
}

void TMainWindow::CheckPaneWidths()
{
    if (!FormShown)
        return;
    const int width = CheckedDirWidth(GrpDir->width(), PnlLeft->width());
    if (width != GrpDir->width()) {
        GrpDir->resize(width, GrpDir->height());
        m_leftAligner->Realign();
    }
}

void TMainWindow::SplitterMoved()
{
    CheckPaneWidths();
}

void TMainWindow::FormResize()
{
    CheckPaneWidths();
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The panels follow the new size first, then the pane-width rule acts.
    m_panelAligner->Realign();
    m_leftAligner->Realign();
    RunGuarded([this] { FormResize(); });
}

namespace {
// One line of text plus the borders of an edit or picker.
int editHeight(const QWidget* control)
{
    return control->fontMetrics().height() + 9;
}
} // namespace

void TMainWindow::ApplyFileInfoFont()
{
    const TFontSpec& font = FontDlgFileInfo->Font();
    for (QWidget* control : { static_cast<QWidget*>(DirectoryListBox),
             static_cast<QWidget*>(FileListBox), static_cast<QWidget*>(DriveComboBox),
             static_cast<QWidget*>(FileMask), static_cast<QWidget*>(DirLabel) })
        ApplyFontSpec(control, font);
    FileMask->resize(FileMask->width(), editHeight(FileMask));
}

void TMainWindow::ApplyDateTimeFont()
{
    const TFontSpec& font = FontDlgDateTime->Font();
    for (TDateTimePicker* picker : { DatePicker, TimePicker }) {
        ApplyFontSpec(picker, font);
        picker->resize(picker->width(), editHeight(picker));
    }
}
