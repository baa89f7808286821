// SPDX-License-Identifier: GPL-3.0-or-later
// The display options and the settings file through the real window: a
// restart restores what was saved, a failed save asks whether to close, the
// fonts apply live, the calendar option and its check marks.
#include <sys/stat.h>

#include <QAction>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/fontdialog.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restartRestoresTheSettings()
    {
        WindowFixture fixture;
        QRect bounds;
        {
            TMainWindow& window = fixture.Open();
            window.resize(700, 500);
            window.move(40, 30);
            bounds = window.frameGeometry();
            window.SetDirWidth(260);
            TFontSpec& info = window.FileInfoFont();
            info.name = QStringLiteral("DejaVu Sans");
            info.height = 16;
            info.bold = true;
            info.underline = true;
            info.color = 255;
            window.ApplyFileInfoFont();
            window.DateTimeFont().italic = true;
            window.MnuOptCalendarClick();
            QVERIFY(window.DatePicker->calendarPopup());
            QVERIFY(window.close());
        }
        QVERIFY(QFile::exists(fixture.IniPath()));
        SetDropDownCalendar(false);
        TMainWindow& window = fixture.Open();
        // Outer bounds, the window system's frame included.
        QCOMPARE(window.frameGeometry(), bounds);
        QCOMPARE(window.width(), 700);
        QCOMPARE(window.DirWidth(), 260);
        const TFontSpec& info = window.FileInfoFont();
        QCOMPARE(info.name, QStringLiteral("DejaVu Sans"));
        QCOMPARE(info.height, 16);
        QVERIFY(info.bold);
        QVERIFY(!info.underline); // underline is not stored
        QCOMPARE(info.color, quint32(255));
        QCOMPARE(window.FileListBox->font().pixelSize(), 16);
        QVERIFY(window.DateTimeFont().italic);
        QVERIFY(window.TimePicker->font().italic());
        QVERIFY(DropDownCalendar());
        QVERIFY(window.DatePicker->calendarPopup());
    }

    // Stored values are applied as they are, within what a window can be:
    // the minimum size holds, and absurd sizes neither crash nor hang.
    void absurdStoredValues()
    {
        WindowFixture fixture;
        QFile ini(fixture.IniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[Position]\nLeft=-5000\nTop=99999\nWidth=-3\nHeight=2000000000\nDirWidth=2000000000\n"
            "[FileInfoFont]\nName=\nSize=2000000000\nColor=abc\n[DateTimeFont]\nSize=-40\nBold="
            "yes\n");
        ini.close();
        TMainWindow& window = fixture.Open();
        QVERIFY(window.width() >= window.minimumWidth());
        QVERIFY(window.height() <= 32767);
        QCOMPARE(window.FileInfoFont().name, QStringLiteral("Arial"));
        QCOMPARE(window.FileInfoFont().color, clWindowText);
        QVERIFY(!window.DateTimeFont().bold);
        QVERIFY(!window.grab().isNull());
    }

    void failedSaveAsksWhetherToClose()
    {
        WindowFixture fixture;
        QFile ini(fixture.IniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Position]\nLeft=10\n");
        ini.close();
        QCOMPARE(::chmod(QFile::encodeName(fixture.IniPath()).constData(), 0444), 0);
        TMainWindow& window = fixture.Open();
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Error: Unable to write to ") + fixture.IniPath() });
        // The next close asks again; OK lets the window close.
        Enqueue(ClickButton(QStringLiteral("OK")));
        QVERIFY(window.close());
        QCOMPARE(ShownMessages().size(), 2);
    }

    void calendarOptionAndCheckMarks()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(!window.DatePicker->calendarPopup());
        window.PopDateCalendar->trigger();
        QVERIFY(window.DatePicker->calendarPopup());
        // The check marks are set only when their menus open.
        QVERIFY(!window.MnuOptCalendar->isChecked());
        window.MnuOptionsClick();
        QVERIFY(window.MnuOptCalendar->isChecked());
        window.MnuOptCalendar->trigger();
        QVERIFY(!window.DatePicker->calendarPopup());
        window.PopDatePopup();
        QVERIFY(!window.PopDateCalendar->isChecked());
    }

    // Apply shows the font at once on the five controls; Cancel afterwards
    // keeps it, and it is what the next run of the dialog starts from.
    void applyThenCancelKeepsTheFont()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(15);
        Enqueue([&](QDialog& dialog) {
            auto& fonts = static_cast<QFontDialog&>(dialog);
            fonts.setCurrentFont(chosen);
            auto* apply = dialog.findChild<QPushButton*>(QLatin1String(FontDialogApplyButtonName));
            QVERIFY(apply);
            apply->click();
            dialog.reject();
        });
        window.MnuOptFontFileInfoClick();
        QCOMPARE(window.FileInfoFont().name, QStringLiteral("DejaVu Sans"));
        QCOMPARE(window.FileInfoFont().height, 20);
        for (QWidget* control : { static_cast<QWidget*>(window.FileListBox),
                 static_cast<QWidget*>(window.FileMask), static_cast<QWidget*>(window.DirLabel) })
            QCOMPARE(control->font().pixelSize(), 20);
        // The pickers keep their own font.
        QCOMPARE(window.DatePicker->font().pixelSize(), 13);
        QString opened;
        Enqueue([&](QDialog& dialog) {
            opened = static_cast<QFontDialog&>(dialog).currentFont().family();
            dialog.reject();
        });
        window.MnuOptFontFileInfoClick();
        QCOMPARE(opened, QStringLiteral("DejaVu Sans"));
        QVERIFY(window.close());
        QFile ini(fixture.IniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray saved = ini.readAll();
        QVERIFY2(saved.contains("[FileInfoFont]\nName=DejaVu Sans\nSize=15\n"), saved.constData());
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
