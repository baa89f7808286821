// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the about box in a dark colour scheme, set before the
// window is shown or while it is shown, read from what they paint. Each
// colour of the test scheme is one no style would make up, so that finding
// it in a control's picture shows which palette colour painted it.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "about/aboutbox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "platform/widgets/fontdialog.h"
#include "desktopfixture.h"
#include "windowfixture.h"

namespace {

const QColor DarkWindow(0x2a, 0x2c, 0x30);
const QColor DarkBase(0x1c, 0x1e, 0x22);
const QColor LightWindowText(0xa8, 0xf0, 0xa0);
const QColor LightText(0xff, 0xe0, 0x80);
const QColor LightButtonText(0x90, 0xe0, 0xff);
const QColor DisabledText(0xa8, 0xa0, 0xd8);
const QColor LightLink(0xff, 0x9a, 0xd5);

QPalette darkPalette()
{
    QPalette palette(DarkWindow);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::WindowText, LightWindowText);
        palette.setColor(group, QPalette::Text, LightText);
        palette.setColor(group, QPalette::ButtonText, LightButtonText);
    }
    for (const QPalette::ColorRole role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, DisabledText);
    palette.setColor(QPalette::Window, DarkWindow);
    palette.setColor(QPalette::Base, DarkBase);
    palette.setColor(QPalette::Disabled, QPalette::Base, DarkWindow);
    palette.setColor(QPalette::Button, DarkWindow);
    palette.setColor(QPalette::Link, LightLink);
    return palette;
}

bool near(QRgb pixel, const QColor& color)
{
    return qAbs(qRed(pixel) - color.red()) + qAbs(qGreen(pixel) - color.green())
        + qAbs(qBlue(pixel) - color.blue())
        <= 40;
}

// How many pixels of the widget's picture show the colour: a line of text
// in it gives dozens.
int inkOf(QWidget* widget, const QColor& color)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixel(x, y), color) ? 1 : 0;
    return count;
}

double luminance(const QColor& color)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green())
        + 0.0722 * channel(color.blue());
}

// The contrast ratio of the widget's ink to its background, both taken from
// what it paints: the background is its commonest pixel, the ink the pixel
// farthest from it in brightness.
double paintedContrast(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    const double backgroundLight = luminance(QColor(background));
    double farthest = backgroundLight;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double light = luminance(QColor(it.key()));
        if (qAbs(light - backgroundLight) > qAbs(farthest - backgroundLight))
            farthest = light;
    }
    return (qMax(farthest, backgroundLight) + 0.05) / (qMin(farthest, backgroundLight) + 0.05);
}

// Large bold text, so that even a one-character drive ("/") paints enough
// pixels in its full colour.
void useLargeFonts(TMainWindow& window)
{
    for (TFontDialog* dialog : { window.FontDlgFileInfo, window.FontDlgDateTime }) {
        dialog->Font().height = 26;
        dialog->Font().bold = true;
    }
    window.ApplyFileInfoFont();
    window.ApplyDateTimeFont();
}

enum class When { BeforeShow, WhileShown };

} // namespace

Q_DECLARE_METATYPE(When)

class TestPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_original = QApplication::palette(); }
    void init() { REQUIRE_DESKTOP(); }
    void cleanup() { QApplication::setPalette(m_original); }

    void when_data()
    {
        QTest::addColumn<When>("when");
        QTest::newRow("set before the window is shown") << When::BeforeShow;
        QTest::newRow("set while the window is shown") << When::WhileShown;
    }

    // Each control that shows the file-info or date/time font in the
    // window-text colour paints its text in the scheme's own text colour;
    // the pickers, disabled in No Change, in its disabled colour until a
    // mode enables them.
    void window_data() { when_data(); }
    void window()
    {
        QFETCH(When, when);
        WindowFixture fixture;
        fixture.MakeFile(
            QStringLiteral("the file of the test.txt"), QDateTime(QDate(2001, 5, 3), QTime(10, 0)));
        QDir(fixture.Folder()).mkdir(QStringLiteral("sub"));
        if (when == When::BeforeShow)
            QApplication::setPalette(darkPalette());
        TMainWindow& window = fixture.Open();
        useLargeFonts(window);
        QVERIFY(Desktop::ShowActive(window));
        if (when == When::WhileShown)
            QApplication::setPalette(darkPalette());
        QTest::qWait(50);

        const std::pair<QWidget*, QColor> shown[] = {
            { window.DirectoryListBox->viewport(), LightText },
            { window.FileListBox->viewport(), LightText },
            { window.DriveComboBox, LightButtonText },
            { window.FileMask, LightText },
            { window.DirLabel, LightWindowText },
        };
        for (const auto& [control, color] : shown) {
            QVERIFY2(inkOf(control, color) >= 10, qPrintable(control->objectName()));
            QVERIFY2(paintedContrast(control) >= 4.5, qPrintable(control->objectName()));
        }

        for (TDateTimePicker* picker : { window.DatePicker, window.TimePicker }) {
            QVERIFY(!picker->isEnabled());
            QVERIFY2(inkOf(picker, DisabledText) >= 10, qPrintable(picker->objectName()));
            QCOMPARE(inkOf(picker, LightText), 0);
        }
        window.GrpSetTo->SetItemIndex(smSpecified);
        for (TDateTimePicker* picker : { window.DatePicker, window.TimePicker }) {
            QTRY_VERIFY(picker->isEnabled());
            QVERIFY2(inkOf(picker, LightText) >= 10, qPrintable(picker->objectName()));
            QCOMPARE(inkOf(picker, DisabledText), 0);
        }
    }

    // A colour the user chose for the file-info font stays that colour in
    // any scheme, while enabled; disabled, the control looks disabled.
    void chosenColour()
    {
        WindowFixture fixture;
        fixture.MakeFile(
            QStringLiteral("the file of the test.txt"), QDateTime(QDate(2001, 5, 3), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        const QColor chosen(0xff, 0x40, 0x40);
        useLargeFonts(window);
        window.FontDlgFileInfo->Font().color = 0x004040FFu;
        window.ApplyFileInfoFont();
        QApplication::setPalette(darkPalette());
        QTest::qWait(50);
        QVERIFY(inkOf(window.FileListBox->viewport(), chosen) >= 10);
        QCOMPARE(inkOf(window.FileListBox->viewport(), LightText), 0);
        window.FileMask->setEnabled(false);
        QVERIFY(inkOf(window.FileMask, DisabledText) >= 10);
        QCOMPARE(inkOf(window.FileMask, chosen), 0);
    }

    // The about box: its labels in the scheme's text colour, its two links in
    // its link colour, readable on the box's background.
    void aboutBox_data() { when_data(); }
    void aboutBox()
    {
        QFETCH(When, when);
        if (when == When::BeforeShow)
            QApplication::setPalette(darkPalette());
        TAboutBox box;
        box.show();
        QVERIFY(Desktop::ShowActive(box));
        if (when == When::WhileShown)
            QApplication::setPalette(darkPalette());
        QTest::qWait(50);
        for (QLabel* label : box.findChildren<QLabel*>()) {
            const bool link = label == box.AuthorEmail || label == box.AuthorURL;
            QVERIFY2(inkOf(label, link ? LightLink : LightWindowText) >= 10,
                qPrintable(label->objectName()));
            QCOMPARE(inkOf(label, link ? LightWindowText : LightLink), 0);
            QVERIFY2(paintedContrast(label) >= 4.5, qPrintable(label->objectName()));
        }
    }

private:
    QPalette m_original;
};

STAMPKIN_DESKTOP_TEST_MAIN(TestPalette)
#include "tst_palette.moc"
