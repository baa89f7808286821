// SPDX-License-Identifier: GPL-3.0-or-later
// The window's life: creation, the first show (the file controls fill
// themselves, then FormShow, before the window is shown), the close
// question, the session's log-off question and the application-wide error
// handler.
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

#include "about/aboutbox.h"
#include "about/appicon.h"
#include "platform/core/errordisplay.h"
#include "platform/core/guard.h"
#include "platform/core/localpath.h"
#include "platform/core/volumes.h"
#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/fontdialog.h"

QString TMainWindow::ExecutablePathOverride;

TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    m_startMountTable = std::make_unique<TMountTableSnapshot>();
    TApplication::SetMainForm(this);
    createLayout();
    createMenus();
    applyMinimumSize();
    createPopupMenus();
    connectHandlers();
    acceptPathDrops();
    setTabOrder();
    qApp->installEventFilter(this);
    resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
    RunGuarded([this] { FormCreate(); });
}

TMainWindow::~TMainWindow()
{
    // The widgets go before QObject's own clean-up would cut these links,
    // and their going moves the focus.
    qApp->removeEventFilter(this);
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // Only the main form owns the error handler.
    if (TApplication::MainForm() == this)
        SetExceptionHandler(nullptr);
}

void TMainWindow::connectHandlers()
{
    ConnectHandler(BtnChange, &QPushButton::clicked, this, &TMainWindow::MnuFileChangeClick);
    ConnectHandler(BtnClose, &QPushButton::clicked, this, &TMainWindow::MnuFileExitClick);
    ConnectHandler(GrpSetTo, &TRadioGroup::Click, this, &TMainWindow::GrpSetToClick);
    ConnectHandler(Timer, &TTimer::Timer, this, &TMainWindow::TimerTimer);
    ConnectHandler(FileListBox, &TFileListBox::Change, this, &TMainWindow::FileListBoxChange);
    ConnectHandler(
        DirectoryListBox, &TDirectoryListBox::Change, this, &TMainWindow::DirectoryListBoxChange);
    ConnectHandler(
        DriveComboBox, &TDriveComboBox::Change, this, &TMainWindow::DriveComboBox0Change);
    ConnectHandler(Splitter, &TSplitter::Moved, this, &TMainWindow::SplitterMoved);

    // The menus connect their own items (layout.cpp).
    FontDlgFileInfo->SetApplyHandler([this] { FontDlgFileInfoApply(); });
    FontDlgDateTime->SetApplyHandler([this] { FontDlgDateTimeApply(); });

    // Leaving the mask field for another control of this window applies the
    // mask; a menu, a popup or a dialog taking the focus does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == FileMask && now && now->window() == this)
            RunGuarded([this] { FileMaskExit(); });
    });

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        struct SessionRequest final : TLogOffRequest {
            QSessionManager& manager;
            explicit SessionRequest(QSessionManager& m)
                : manager(m)
            {
            }
            bool AllowsInteraction() const override { return manager.allowsInteraction(); }
            void Cancel() override { manager.cancel(); }
        } request(manager);
        SessionLogOff(request);
    });
}

void TMainWindow::FormCreate()
{
    SetExceptionHandler([this](const Exception& error) { ApplicationException(error); });
    // The window shows the application's icon, which every dialog shares.
    // It is not set as the window's own as well: X11 would then be sent
    // the icon twice as the window is made (the application's, then the
    // window's).
    QApplication::setWindowIcon(ApplicationIcon());
    ApplyFileInfoFont();
    ApplyDateTimeFont();
}

void TMainWindow::setVisible(bool visible)
{
    // The first show fills the controls and loads the settings before the
    // window system is told of the window: the wait cursor of a long first
    // read and the title then cost it nothing, and the window is mapped at
    // its place and size (a stored place makes the window, unmapped, as it
    // is loaded: settingsview.cpp).
    if (visible && !m_firstShowDone) {
        m_firstShowDone = true;
        fillFileControls();
        m_startMountTable.reset();
        RunGuarded([this] { FormShow(); });
    }
    QMainWindow::setVisible(visible);
}

void TMainWindow::fillFileControls()
{
    // Each control's fill is an event of its own: an error in one is
    // reported and the next still fills.
    RunGuarded([this] { DirectoryListBox->Fill(); });
    RunGuarded([this] { DriveComboBox->Fill(); });
    RunGuarded([this] { FileListBox->Fill(); });
}

void TMainWindow::FormShow()
{
    TApplication::SetTitle(TApplication::ProgramName());
    setWindowTitle(TApplication::ProgramName());
    // The executable's path as bytes: a folder name that is not UTF-8 must
    // not send the settings elsewhere.
    SetIniFileName(ResolveIniFileName(
        ExecutablePathOverride.isEmpty() ? ExecutableLocalPath() : ExecutablePathOverride));
    {
        // The placement read is finished however the load ends.
        struct PlacementScope {
            TMainWindow* window;
            explicit PlacementScope(TMainWindow* w)
                : window(w)
            {
                window->BeginPlacement();
            }
            ~PlacementScope() { window->EndPlacement(); }
        } placement(this);
        LoadSettings(*this);
    }
    ShowTargetDateTime();
    UpdateControls();
    UpdateUndoItems();
    FormShown = true;
}

bool TMainWindow::FormCloseQuery()
{
    bool canClose = true;
    RunGuarded([&] { canClose = SaveSettings(*this); });
    return canClose;
}

void TMainWindow::SessionLogOff(TLogOffRequest& request)
{
    if (!FormCloseQuery() && request.AllowsInteraction())
        request.Cancel();
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TMainWindow::MnuFileExitClick()
{
    close();
}

void TMainWindow::MnuHlpAboutClick()
{
    if (AboutBox)
        AboutBox->ShowModal();
}

void TMainWindow::ApplicationException(const Exception& error)
{
    if (!IsDriveNotReadyMessage(error.Message())) {
        TApplication::ShowDefaultError(error.Message());
        return;
    }
    ShowError(tr("Drive not ready"));
    // Put the drive box back on the drive of the folder still shown.
    DriveComboBox->SetDrive(TDriveComboBox::DriveOf(DirectoryListBox->Directory()));
}
