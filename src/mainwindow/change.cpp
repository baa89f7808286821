// SPDX-License-Identifier: GPL-3.0-or-later
// The Change command: confirm, pack the target once, set it on every
// considered file in list order, report each failure, back to No Change.
#include "mainwindow/mainwindow.h"

#include <QGuiApplication>

#include "filetime/filetime.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/filelistbox.h"

namespace {
// The busy cursor of a long walk, taken back before every message box.
class WalkCursor {
public:
    WalkCursor() { show(); }
    ~WalkCursor() { hide(); }
    void show()
    {
        if (!m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_shown = true;
    }
    void hide()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};

QString objectWords(int selectedCount)
{
    if (selectedCount == 0)
        return QStringLiteral("all files");
    return selectedCount == 1 ? QStringLiteral("selected file") : QStringLiteral("selected files");
}
} // namespace

void TMainWindow::MnuFileChangeClick()
{
    if (FileListBox->Count() == 0 || SetMode() == smNoChange)
        return;

    const int selectedCount = FileListBox->SelCount();
    const QString question = QStringLiteral("Change date/time for ") + objectWords(selectedCount)
        + QLatin1Char('\r') + QStringLiteral("to: ") + DateToText(DatePicker->DateTime())
        + QLatin1Char(' ') + TimeToText(TimePicker->DateTime());
    const TModalResult answer
        = MessageDlg(question, TMsgDlgType::Confirmation, { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel },
            TMsgDlgBtn::OK, TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel);
    if (answer == mrOk) {
        // Only the values at the moment of confirming are written; the file
        // date is fixed before the walk.
        const TFileDate fileDate
            = PackFileDate(CombineDateTime(DatePicker->DateTime(), TimePicker->DateTime()));
        WalkCursor cursor;
        const int count = FileListBox->Count();
        for (int i = 0; i < count; ++i) {
            if (selectedCount > 0 && !FileListBox->Selected(i))
                continue;
            if (ChangeFileDate(FileListBox->Item(i), fileDate))
                continue;
            cursor.hide();
            const TModalResult go = MessageDlg(
                QStringLiteral("Unable to change date/time for\rfile ") + FileListBox->ItemText(i),
                TMsgDlgType::Error, { TMsgDlgBtn::OK, TMsgDlgBtn::Abort }, TMsgDlgBtn::OK,
                TMsgDlgBtn::OK, TMsgDlgBtn::Abort);
            if (go != mrOk)
                break;
            cursor.show();
        }
    }
    GrpSetTo->SetItemIndex(smNoChange);
}

bool TMainWindow::ChangeFileDate(const QByteArray& fileName, qint32 fileDate)
{
    QByteArray path = FileListBox->Directory();
    if (!path.endsWith('/'))
        path += '/';
    path += fileName;
    const int handle = OpenFileForWrite(path);
    const bool changed = handle > 0 && WriteFileDate(handle, fileDate) == 0;
    CloseFileHandle(handle);
    return changed;
}
