// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTest>

#include "platform/core/exceptions.h"
#include "platform/widgets/cursor.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fontutil.h"
#include "settings/settings.h"
#include "testfiles.h"

using namespace ModalTestHooks;

namespace {

// The window as the settings module sees it, with values unlike each other
// so that a key applied to the wrong property shows.
class FakeWindow : public TSettingsWindow {
public:
    // These defaults are also written out in FreshFile and in literals such as the 120 expected
    // for left after a reload, so a change here has to be made there too. A test that wants proof
    // that a value came from the file first moves the field off its default.
    int left = 120;
    int top = 80;
    int width = 641;
    int height = 482;
    int dirWidth = 260;
    // Both fonts start with TFontSpec's defaults, which the tests expect to be Arial, 13 pixels
    // high, in clWindowText.
    TFontSpec fileInfo;
    TFontSpec dateTime;
    // At 96 pixels per inch the default height of 13 pixels is 13 * 72 / 96 = 9.75 points, which
    // gives the Size=10 in FreshFile.
    double ppi = 96.0;
    int fileInfoApplied = 0;
    int dateTimeApplied = 0;
    // The three hooks run inside a load or save, at the moment the settings code calls the
    // matching method. They let a test look at the state half-way through, or throw from there.
    std::function<void()> onApplyFileInfo;
    std::function<void()> onApplyDateTime;
    std::function<void()> onFileInfoFont;

    int WindowLeft() const override { return left; }
    void SetWindowLeft(int value) override { left = value; }
    int WindowTop() const override { return top; }
    void SetWindowTop(int value) override { top = value; }
    int WindowWidth() const override { return width; }
    void SetWindowWidth(int value) override { width = value; }
    int WindowHeight() const override { return height; }
    void SetWindowHeight(int value) override { height = value; }
    int DirWidth() const override { return dirWidth; }
    void SetDirWidth(int value) override { dirWidth = value; }
    // Load writes through this reference and save reads through it, so the hook fires in both. It
    // runs before the reference is handed out, which lets a throwing hook end the operation before
    // the font is seen.
    TFontSpec& FileInfoFont() override
    {
        // Calling an empty std::function throws std::bad_function_call, so an unset hook has to be
        // skipped.
        if (onFileInfoFont)
            onFileInfoFont();
        return fileInfo;
    }
    void ApplyFileInfoFont() override
    {
        // Counted before the hook runs, so an apply that throws still counts.
        ++fileInfoApplied;
        if (onApplyFileInfo)
            onApplyFileInfo();
    }
    TFontSpec& DateTimeFont() override { return dateTime; }
    void ApplyDateTimeFont() override
    {
        ++dateTimeApplied;
        if (onApplyDateTime)
            onApplyDateTime();
    }
    double PixelsPerInch() const override { return ppi; }
};

// Qt returns null when its stack of override cursors is empty, so this is true for an override of
// any shape. The tests use it to show that nothing was left on the stack.
bool cursorOverridden()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

bool waitCursorShown()
{
    // The null test has to come first: without an override there is no cursor whose shape could be
    // asked for.
    return QGuiApplication::overrideCursor()
        && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// The file FakeWindow's values give, with the date/time font bold and the
// calendar on.
const QByteArray FreshFile = "[Position]\n"
                             "Left=120\n"
                             "Top=80\n"
                             "Width=641\n"
                             "Height=482\n"
                             "DirWidth=260\n"
                             "[FileInfoFont]\n"
                             "Name=Arial\n"
                             "Size=10\n"
                             "Color=-2147483640\n"
                             "Bold=0\n"
                             "Italic=0\n"
                             "[DateTimeFont]\n"
                             "Name=Arial\n"
                             "Size=10\n"
                             "Bold=1\n"
                             "Italic=0\n"
                             "[Options]\n"
                             "Calendar=1\n";

} // namespace

// Tests loading and saving of the settings file through FakeWindow, against a scratch folder. The
// settings path, the calendar option and the queue of dialog answers live outside the window
// object, so init() resets them before each test and each data row, and cleanup() checks what was
// left behind. Tests that expect an error box queue its answer before they call SaveSettings,
// because the box is shown inside that call.
class TestSettings : public QObject {
    Q_OBJECT

private:
    ScratchFolder m_files;

private Q_SLOTS:
    void init()
    {
        // When this check fails, Qt Test does not run the test function, so no test works on a
        // folder left over from the one before.
        QVERIFY(m_files.Renew());
        SetIniFileName(m_files.ini);
        // The option is shared by the whole process; without this reset a test that turned it on
        // would change the next one's result.
        SetDropDownCalendar(false);
        Clear();
        SetCloseUnanswered(true);
    }
    void cleanup()
    {
        // A box for which no answer was queued fails the test here, even if the test itself never
        // looks at the messages. A test that expects no box therefore just queues nothing.
        QCOMPARE(UnansweredCount(), 0);
        QVERIFY(!cursorOverridden());
    }

    void iniFileNameFor_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << "C:\\Tools\\app.exe"
                                   << "C:\\Tools\\app.ini";
        QTest::newRow("no extension") << "C:\\Tools\\app"
                                      << "C:\\Tools\\app.ini";
        // Only the last dot starts the extension: my.app.exe loses .exe and keeps my.app.
        QTest::newRow("two dots") << "C:\\Tools\\my.app.exe"
                                  << "C:\\Tools\\my.app.ini";
        // The last dot of the path lies before the last separator, so it belongs to the folder and
        // .ini is appended. Cutting at that dot would give C:\Data.ini. The backslash has to count
        // as a separator on Linux too.
        QTest::newRow("dot in a folder") << "C:\\Data.old\\app"
                                         << "C:\\Data.old\\app.ini";
        QTest::newRow("trailing dot") << "C:\\Tools\\app."
                                      << "C:\\Tools\\app.ini";
        QTest::newRow("drive relative") << "C:app"
                                        << "C:app.ini";
        QTest::newRow("Linux") << "/usr/bin/stampkin"
                               << "/usr/bin/stampkin.ini";
        QTest::newRow("Linux dot in a folder") << "/opt/app.d/stampkin"
                                               << "/opt/app.d/stampkin.ini";
        QTest::newRow("Linux extension") << "/home/me/build/stampkin.bin"
                                         << "/home/me/build/stampkin.ini";
        // The dot that opens the name is taken as the start of an extension, so the whole name is
        // replaced and .ini is all that remains.
        QTest::newRow("Linux hidden name") << "/home/me/.stampkin"
                                           << "/home/me/.ini";
        // The dot stands before a slash and is part of the folder, not of the name.
        QTest::newRow("relative") << "./stampkin"
                                  << "./stampkin.ini";
    }
    void iniFileNameFor()
    {
        QFETCH(QString, executable);
        QFETCH(QString, expected);
        QCOMPARE(IniFileNameFor(executable), expected);
    }

    // An executable whose folder cannot be written keeps its settings in the
    // configuration folder. A folder under a regular file is one that not
    // even root can write.
    void resolveIniFileName_data()
    {
        // Paths in the rows are relative to the scratch folder, and the test completes them. Two
        // configHome values are special: an empty one unsets the variable, and "relative" is
        // passed on as a relative path.
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("writable folder") << "bin/stampkin"
                                         << "cfg"
                                         << "bin/stampkin.ini";
        QTest::newRow("folder not writable") << "plain/bin/stampkin"
                                             << "cfg"
                                             << "cfg/stampkin/stampkin.ini";
        // The missing folder is not created for the settings; the configuration folder is used
        // instead.
        QTest::newRow("folder missing") << "none/stampkin"
                                        << "cfg"
                                        << "cfg/stampkin/stampkin.ini";
        QTest::newRow("default config home") << "plain/bin/stampkin"
                                             << ""
                                             << "home/.config/stampkin/stampkin.ini";
        // The XDG base directory rules accept absolute paths only, so a relative value has the
        // same result as an unset variable.
        QTest::newRow("relative config home ignored") << "plain/bin/stampkin"
                                                      << "relative"
                                                      << "home/.config/stampkin/stampkin.ini";
        QTest::newRow("no executable path") << ""
                                            << "cfg"
                                            << "cfg/stampkin/stampkin.ini";
    }
    void resolveIniFileName()
    {
        QFETCH(QString, executable);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        // Makes the one writable program folder. The "none" folder of the rows is deliberately not
        // made, and "plain" becomes a file, so that plain/bin cannot exist.
        QVERIFY(m_files.dir.mkpath(QStringLiteral("bin")));
        writeBytes(m_files.dir.filePath(QStringLiteral("plain")), "a file, not a folder");
        // Both variables belong to the whole process and are put back below, before the result is
        // compared.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(m_files.dir.filePath(QStringLiteral("home"))));
        if (configHome == QLatin1String("relative"))
            qputenv("XDG_CONFIG_HOME", "relative/config");
        else if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_files.dir.filePath(configHome)));

        // An empty row value has to be passed as an empty string, since filePath() of an empty
        // name would give the scratch folder itself.
        const QString resolved = ResolveIniFileName(
            executable.isEmpty() ? QString() : m_files.dir.filePath(executable));

        // Restored before the comparison: a failing QCOMPARE returns from the function at once and
        // would leave the changed environment to the tests that follow.
        qputenv("HOME", oldHome);
        // qgetenv() gives a null array for a variable that is not set and an empty one for a
        // variable set to nothing. Testing for null keeps the two apart, so an unset variable is
        // unset again.
        oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(resolved, m_files.dir.filePath(expected));
    }

    // The configuration folder does not exist until the first save makes it.
    void saveCreatesTheConfigFolder()
    {
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_files.dir.filePath(QStringLiteral("cfg"))));
        // The path is worked out here, while the variable points into the scratch folder. The save
        // below runs after the variable is restored and still uses the stored path.
        SetIniFileName(ConfigFolderIniFileName());
        oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(IniFileName(), m_files.dir.filePath(QStringLiteral("cfg/stampkin/stampkin.ini")));

        FakeWindow window;
        QVERIFY(SaveSettings(window));
        FakeWindow loaded;
        // Moved off the default so that the 120 below can only have come from the file.
        loaded.left = 0;
        LoadSettings(loaded);
        QCOMPARE(loaded.left, 120);
    }

    // Points are height * 72 / ppi and the way back is points * ppi / 72, both rounded to the
    // nearest whole number with halves going away from zero. A trip there and back need not return
    // the start: 2 pixels become 2 points, which become 3 pixels.
    void fontSizeConversion_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("ppi");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("heightBack");
        QTest::newRow("13 px at 96") << 13 << 96.0 << 10 << 13;
        QTest::newRow("16 px at 96") << 16 << 96.0 << 12 << 16;
        QTest::newRow("half up") << 2 << 96.0 << 2 << 3; // 1.5 pt; 2 pt are 2.67 px
        // -1.5 points become -2, not -1, so a negative height mirrors the positive one.
        QTest::newRow("half away from zero") << -2 << 96.0 << -2 << -3;
        QTest::newRow("13 px at 120") << 13 << 120.0 << 8 << 13; // 7.8 pt; 8 pt are 13.3 px
        // 17 pixels are 10.2 points, rounded to 10; 10 points are 16.67 pixels, rounded to 17.
        QTest::newRow("17 px at 120") << 17 << 120.0 << 10 << 17;
        // A resolution of zero would otherwise be divided by.
        QTest::newRow("no ppi counts as 96") << 13 << 0.0 << 10 << 13;
        // 2147483647 * 0.75 is 1610612735.25, and the way back gives 2147483646.67, which rounds
        // to the largest int. Multiplying in int before dividing would overflow.
        QTest::newRow("huge is clamped") << 2147483647 << 96.0 << 1610612735 << 2147483647;
    }
    void fontSizeConversion()
    {
        QFETCH(int, height);
        QFETCH(double, ppi);
        QFETCH(int, points);
        QFETCH(int, heightBack);
        QCOMPARE(PointsFromHeight(height, ppi), points);
        // Starts from the expected points, not from the result above, so each direction is checked
        // against the table alone.
        QCOMPARE(HeightFromPoints(points, ppi), heightBack);
    }

    // Without a file every value stays; the calendar option is off whatever
    // it was; the fonts are still applied once; no file is created.
    void loadWithoutFile()
    {
        // Turned on first to show that a load without a file switches the option off. It is the
        // one setting here that does not keep its current value.
        SetDropDownCalendar(true);
        FakeWindow window;
        window.fileInfo.underline = true;
        LoadSettings(window);
        FakeWindow untouched;
        QCOMPARE(window.left, untouched.left);
        QCOMPARE(window.top, untouched.top);
        QCOMPARE(window.width, untouched.width);
        QCOMPARE(window.height, untouched.height);
        QCOMPARE(window.dirWidth, untouched.dirWidth);
        QCOMPARE(window.fileInfo, untouched.fileInfo); // underline cleared by the rebuilt style
        QCOMPARE(window.dateTime, untouched.dateTime);
        QCOMPARE(window.fileInfoApplied, 1);
        QCOMPARE(window.dateTimeApplied, 1);
        QVERIFY(!DropDownCalendar());
        QVERIFY(!QFile::exists(m_files.ini));
    }

    void loadEveryKey()
    {
        // The Color under [DateTimeFont] is there to be ignored; the expected date/time font below
        // keeps clWindowText.
        writeBytes(m_files.ini,
            "[Position]\nLeft=-5\nTop=7\nWidth=800\nHeight=600\nDirWidth=300\n"
            "[FileInfoFont]\nName=DejaVu Sans\nSize=12\nColor=255\nBold=1\nItalic=1\n"
            "[DateTimeFont]\nName=Liberation Serif\nSize=8\nColor=255\nBold=0\nItalic=1\n"
            "[Options]\nCalendar=1\n");
        FakeWindow window;
        // Differs from the default 96 so that a conversion that ignores the window's own
        // resolution shows: 12 points are 20 pixels at 120 but 16 at 96.
        window.ppi = 120.0;
        // Set so that Bold=0 has something to turn off.
        window.dateTime.bold = true;
        LoadSettings(window);
        QCOMPARE(window.left, -5);
        QCOMPARE(window.top, 7);
        QCOMPARE(window.width, 800);
        QCOMPARE(window.height, 600);
        QCOMPARE(window.dirWidth, 300);
        TFontSpec fileInfo { QStringLiteral("DejaVu Sans"), 20, 255, true, true, false, false };
        QCOMPARE(window.fileInfo, fileInfo);
        // The date/time font keeps its colour: it has none in the file.
        TFontSpec dateTime { QStringLiteral("Liberation Serif"), 13, clWindowText, false, true,
            false, false };
        // 8 points at 120 pixels per inch are 13.33 pixels, hence the height of 13.
        QCOMPARE(window.dateTime, dateTime);
        QVERIFY(DropDownCalendar());
    }

    void loadFlags_data()
    {
        // A flag is read as a number: any value other than zero turns it on, zero turns it off,
        // and text that is no number leaves the current state. That is why the rows for unreadable
        // text are paired with a starting state.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("-1") << QByteArray("-1") << false << true;
        // A number with a $ prefix is accepted too, and is not treated as text.
        QTest::newRow("$10") << QByteArray("$10") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("yes keeps off") << QByteArray("yes") << false << false;
        QTest::newRow("yes keeps on") << QByteArray("yes") << true << true;
        QTest::newRow("empty keeps on") << QByteArray("") << true << true;
    }
    void loadFlags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, current);
        QFETCH(bool, expected);
        // The same value goes to one flag in each font section, so both sections are shown to
        // follow the same rule.
        writeBytes(m_files.ini,
            "[FileInfoFont]\nBold=" + value + "\n[DateTimeFont]\nItalic=" + value + "\n");
        FakeWindow window;
        window.fileInfo.bold = current;
        window.dateTime.italic = current;
        LoadSettings(window);
        QCOMPARE(window.fileInfo.bold, expected);
        QCOMPARE(window.dateTime.italic, expected);
        // Italic is not in this section, so it must stay off: neither Bold next to it nor Italic
        // of the other section may reach it.
        QCOMPARE(window.fileInfo.italic, false);
    }

    void loadFaceName_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty keeps the face") << QByteArray("") << "Arial";
        // A name of 40 characters is shortened to its first 31; it is not refused.
        QTest::newRow("cut to 31") << QByteArray(40, 'n') << QString(31, u'n');
        // The six bytes after the space are two characters of three bytes each, so the file is
        // read as UTF-8 and not byte by byte.
        QTest::newRow("UTF-8") << QByteArray("Noto Sans \xe6\x97\xa5\xe6\x9c\xac")
                               << QStringLiteral("Noto Sans \u65E5\u672C");
    }
    void loadFaceName()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        writeBytes(m_files.ini, "[FileInfoFont]\nName=" + value + "\n");
        FakeWindow window;
        LoadSettings(window);
        QCOMPARE(window.fileInfo.name, expected);
    }

    // Colours keep their stored value; painting resolves a system colour.
    void loadColor_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QColor>("painted");
        // Taken from the palette at run time, since a system colour has no fixed value of its own.
        const QColor windowText = QApplication::palette().color(QPalette::WindowText);
        QTest::newRow("window text") << QByteArray("-2147483640") << windowText;
        // 0x80000008 and -2147483640 are the same 32 bits. The hex form is larger than the largest
        // int, so it has to wrap to the negative value and not be refused as out of range.
        QTest::newRow("window text in hex") << QByteArray("0x80000008") << windowText;
        QTest::newRow("pure red") << QByteArray("255") << QColor(255, 0, 0);
        // Red is in the lowest byte and blue in the third: 16711680 is 0xFF0000 and paints blue,
        // where a QRgb of that value would be red.
        QTest::newRow("pure blue") << QByteArray("16711680") << QColor(0, 0, 255);
    }
    void loadColor()
    {
        QFETCH(QByteArray, value);
        QFETCH(QColor, painted);
        writeBytes(m_files.ini, "[FileInfoFont]\nColor=" + value + "\n");
        FakeWindow window;
        // A colour that none of the rows expects, so a key that was not read cannot pass by
        // chance.
        window.fileInfo.color = 0x123456;
        LoadSettings(window);
        QCOMPARE(ToQColor(window.fileInfo.color, QApplication::palette()), painted);
    }

    // A stored size that gives no usable font keeps the font's size (the
    // design's 13 pixels at the first load); the usable ones are taken.
    void loadFontSize_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<int>("height");
        QTest::newRow("0") << QByteArray("0") << 13;
        QTest::newRow("negative") << QByteArray("-12") << 13;
        // This value has no positive counterpart in an int, so code that just drops the sign would
        // overflow.
        QTest::newRow("most negative") << QByteArray("-2147483648") << 13;
        // The usable sizes run from 1 to 512 points, so 513 is the first one refused. It keeps the
        // old height and is not cut to 512.
        QTest::newRow("beyond the dialog's sizes") << QByteArray("513") << 13;
        QTest::newRow("huge") << QByteArray("2147483647") << 13;
        // 1 point is 1.33 pixels, rounded to 1; saving turns that into 0.75 points, rounded to 1
        // again.
        QTest::newRow("smallest") << QByteArray("1") << 1;
        // 512 points are 682.67 pixels, rounded to 683. Back again that is 512.25 points, rounded
        // to 512, so the largest size survives a save without passing the limit.
        QTest::newRow("largest") << QByteArray("512") << 683;
        QTest::newRow("usual") << QByteArray("12") << 16;
    }
    void loadFontSize()
    {
        QFETCH(QByteArray, size);
        QFETCH(int, height);
        writeBytes(m_files.ini,
            "[FileInfoFont]\nSize=" + size + "\n[DateTimeFont]\nSize=" + size + "\n");
        FakeWindow window;
        LoadSettings(window);
        QCOMPARE(window.fileInfo.height, height);
        QCOMPARE(window.dateTime.height, height);
        // What is saved back is a usable size.
        QVERIFY(SaveSettings(window));
        // For a refused size the file now holds 10, worked out from the 13 pixels that were kept.
        FakeWindow reloaded;
        LoadSettings(reloaded);
        QCOMPARE(reloaded.fileInfo.height, height);
    }

    // Whatever the file holds, loading keeps every current value.
    void loadJunk_data()
    {
        QTest::addColumn<QByteArray>("junk");
        QTest::newRow("a megabyte of random bytes") << randomBytes(1 << 20, 4242);
        QTest::newRow("NUL bytes") << QByteArray(70000, '\0');
        // Each stray byte spoils one match: the first line no longer starts with a bracket, the
        // key is no longer Left, and the section is no longer FileInfoFont. The name ends in the
        // middle of a UTF-8 sequence, but it lies in that unknown section and must not be taken.
        QTest::newRow("invalid UTF-8 around the keys")
            << QByteArray("\xc3[Position]\n\xffLeft=1\n[FileInfoFont\xfe]\nName=\xe2\x82\n");
        // No line end and no equals sign in a megabyte, so the whole file is one line that holds
        // no key.
        QTest::newRow("one very long line") << QByteArray(1 << 20, 'x');
    }
    void loadJunk()
    {
        QFETCH(QByteArray, junk);
        writeBytes(m_files.ini, junk);
        FakeWindow window;
        LoadSettings(window);
        const FakeWindow untouched;
        QCOMPARE(window.left, untouched.left);
        QCOMPARE(window.dirWidth, untouched.dirWidth);
        QCOMPARE(window.fileInfo, untouched.fileInfo);
        QCOMPARE(window.dateTime, untouched.dateTime);
        QVERIFY(!DropDownCalendar());
    }

    // Each value is applied as soon as it is read; an error from the window
    // leaves load with the cursor taken back and what came before applied.
    void loadErrorPassesOn()
    {
        writeBytes(m_files.ini,
            "[Position]\nLeft=1\n[FileInfoFont]\nSize=20\n[DateTimeFont]\nSize=20\n"
            "[Options]\nCalendar=1\n");
        FakeWindow window;
        bool waitDuringLoad = false;
        int leftWhenFontApplied = 0;
        // Runs while the first font is applied. By then Left must already be in the window, which
        // shows that values are not collected first and applied at the end.
        window.onApplyFileInfo = [&] {
            waitDuringLoad = waitCursorShown();
            leftWhenFontApplied = window.left;
        };
        // Thrown from the second font's apply, after the position and the first font and before
        // the calendar option.
        window.onApplyDateTime = [] { throw Exception(QStringLiteral("cannot apply")); };
        QString message;
        try {
            LoadSettings(window);
        } catch (const Exception& error) {
            message = error.Message();
        }
        // The message stays empty if nothing is thrown, so this also shows that load does not
        // swallow the error.
        QCOMPARE(message, QStringLiteral("cannot apply"));
        QVERIFY(waitDuringLoad);
        QVERIFY(!cursorOverridden());
        QCOMPARE(leftWhenFontApplied, 1);
        // 20 points at 96 pixels per inch are 26.67 pixels, rounded to 27.
        QCOMPARE(window.fileInfo.height, 27);
        QCOMPARE(window.dateTime.height, 27); // set before its apply failed
        QVERIFY(!DropDownCalendar()); // never reached
    }

    void saveFromScratch()
    {
        FakeWindow window;
        // Bold and the calendar are set here because FreshFile has them on, while the defaults
        // have them off.
        window.dateTime.bold = true;
        SetDropDownCalendar(true);
        bool waitDuringSave = false;
        // The font is fetched in the middle of a save, which makes this hook the place to look at
        // the cursor.
        window.onFileInfoFont = [&] { waitDuringSave = waitCursorShown(); };
        QVERIFY(SaveSettings(window));
        QCOMPARE(readBytes(m_files.ini), FreshFile);
        QVERIFY(waitDuringSave);
    }

    // Only the fifteen keys change: foreign sections, keys, comments, blank
    // lines and odd bytes stay as they were, and a key in other letter case
    // is updated in place.
    void saveKeepsForeignLines()
    {
        // The input holds the hard cases: a section and keys in other letter case, spaces around
        // an equals sign, a byte that is not UTF-8, a blank line and a comment between sections,
        // and a last line without a line end.
        const QByteArray before = "; kept by hand\n"
                                  "[Recent]\n"
                                  "File1=/tmp/a\xff.txt\n"
                                  "\n"
                                  "[position]\n"
                                  "LEFT = 5\n"
                                  "Mine=1\n"
                                  "\n"
                                  "# the fonts\n"
                                  "[Options]\n"
                                  "calendar=0\n"
                                  "Other=x";
        writeBytes(m_files.ini, before);
        FakeWindow window;
        window.dateTime.bold = true;
        SetDropDownCalendar(true);
        QVERIFY(SaveSettings(window));
        // Missing keys go after the last key of their section, before the blank line, so they do
        // not slip under the comment that follows. Missing sections go to the end of the file, and
        // the line "Other=x" first gets the line end it lacked. The spaces in "LEFT = " stay.
        const QByteArray after = "; kept by hand\n"
                                 "[Recent]\n"
                                 "File1=/tmp/a\xff.txt\n"
                                 "\n"
                                 "[position]\n"
                                 "LEFT = 120\n"
                                 "Mine=1\n"
                                 "Top=80\n"
                                 "Width=641\n"
                                 "Height=482\n"
                                 "DirWidth=260\n"
                                 "\n"
                                 "# the fonts\n"
                                 "[Options]\n"
                                 "calendar=1\n"
                                 "Other=x\n"
                                 "[FileInfoFont]\n"
                                 "Name=Arial\n"
                                 "Size=10\n"
                                 "Color=-2147483640\n"
                                 "Bold=0\n"
                                 "Italic=0\n"
                                 "[DateTimeFont]\n"
                                 "Name=Arial\n"
                                 "Size=10\n"
                                 "Bold=1\n"
                                 "Italic=0\n";
        QCOMPARE(readBytes(m_files.ini), after);
    }

    void savePermissionsKept()
    {
        writeBytes(m_files.ini, "[Position]\nLeft=1\n");
        // Narrower than usual file modes, so a file made with default permissions would show a
        // difference.
        QVERIFY(QFile::setPermissions(m_files.ini, QFile::ReadOwner | QFile::WriteOwner));
        FakeWindow window;
        window.dateTime.bold = true;
        SetDropDownCalendar(true);
        QVERIFY(SaveSettings(window));
        QCOMPARE(readBytes(m_files.ini), FreshFile);
        // A save that changes something puts a new file in place of the old one, so the mode has
        // to be carried over. Otherwise private settings could become readable to others.
        QCOMPARE(modeOf(m_files.ini), mode_t(0600));
    }

    // Underline and strike-out are not stored, so they are gone after a
    // save and a load; everything stored comes back.
    void saveThenLoad()
    {
        FakeWindow window;
        window.left = -30;
        // 16 pixels are exactly 12 points. The 19 pixels of the other font are 14.25 points,
        // stored as 14, which give 18.67 and round back to 19.
        window.fileInfo = { QStringLiteral("DejaVu Serif"), 16, 0x00FF00, true, false, true, true };
        window.dateTime
            = { QStringLiteral("DejaVu Sans Mono"), 19, 0x0000FF, false, true, true, false };
        SetDropDownCalendar(true);
        QVERIFY(SaveSettings(window));
        // The first letter is left out so that either letter case of the key would be found.
        QVERIFY(!readBytes(m_files.ini).contains("nderline"));

        // Switched off again so that the value checked at the end has to come from the file.
        SetDropDownCalendar(false);
        FakeWindow loaded;
        loaded.dateTime.underline = true;
        LoadSettings(loaded);
        QCOMPARE(loaded.left, -30);
        QCOMPARE(loaded.fileInfo,
            (TFontSpec {
                QStringLiteral("DejaVu Serif"), 16, 0x00FF00, true, false, false, false }));
        // The date/time font was saved from a window where it was red, but its colour is not
        // stored, so the loaded window keeps its own clWindowText.
        QCOMPARE(loaded.dateTime,
            (TFontSpec {
                QStringLiteral("DejaVu Sans Mono"), 19, clWindowText, false, true, false, false }));
        QVERIFY(DropDownCalendar());
    }

    // A failed save asks; OK lets the window close, every other answer keeps
    // it open. The cursor is back before the box shows.
    void saveFails_data()
    {
        // An index into the ways array of the test below; rows and array must stay in the same
        // order.
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("result");
        QTest::newRow("OK") << 0 << true;
        QTest::newRow("Cancel") << 1 << false;
        QTest::newRow("Escape") << 2 << false;
        QTest::newRow("close") << 3 << false;
        // The Return key picks the default button, which has to be OK.
        QTest::newRow("Enter") << 4 << true;
    }
    void saveFails()
    {
        QFETCH(int, way);
        QFETCH(bool, result);
        // With a regular file where the folder should be, the settings file can neither be opened
        // nor created, whoever runs the test.
        writeBytes(m_files.dir.filePath(QStringLiteral("plain")), "a file, not a folder");
        const QString path = m_files.dir.filePath(QStringLiteral("plain/stampkin.ini"));
        SetIniFileName(path);
        const Answer ways[]
            = { ClickButton(QStringLiteral("OK")), ClickButton(QStringLiteral("Cancel")),
                  PressKey(Qt::Key_Escape), CloseWindow(), PressKey(Qt::Key_Return) };
        // Starts as true so that the last check fails if the box never came up and the lambda did
        // not run.
        bool cursorDuringBox = true;
        // Runs inside SaveSettings, while the box is open. The chosen answer is copied into the
        // lambda; the flag is captured by reference so that the test can read it afterwards.
        Enqueue([&, answer = ways[way]](QDialog& box) {
            cursorDuringBox = cursorOverridden();
            answer(box);
        });
        FakeWindow window;
        QCOMPARE(SaveSettings(window), result);
        QCOMPARE(
            ShownMessages(), QStringList { QStringLiteral("Error: Unable to write to ") + path });
        QVERIFY(!cursorDuringBox);
    }

    // Any error during the save is a failed save that asks, not only the
    // layer's own: the window must not close on an out-of-memory error.
    void saveFailsOnAnyError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("out of memory") << 0 << "Error: Out of memory";
        QTest::newRow("standard error") << 1 << "Error: no room";
        QTest::newRow("anything else") << 2 << "Error: Unknown error";
    }
    void saveFailsOnAnyError()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        FakeWindow window;
        // Throws from inside the save, through the font accessor, so the error comes from the
        // window and not from writing the file.
        window.onFileInfoFont = [kind] {
            if (kind == 0)
                throw std::bad_alloc();
            // The box shows the text of what() for this one, whereas running out of memory has a
            // message of its own.
            if (kind == 1)
                throw std::length_error("no room");
            // An int is not derived from std::exception, so nothing but a catch-all handler stops
            // it, and there is no text to show.
            throw 42;
        };
        const QByteArray before = "[Position]\nLeft=1\n";
        writeBytes(m_files.ini, before);
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QVERIFY(!SaveSettings(window));
        QCOMPARE(ShownMessages(), QStringList { message });
        // Left in the window is 120, so even a partly written save would differ from these bytes.
        QCOMPARE(readBytes(m_files.ini), before);
    }

    // A full disk, for real: a small tmpfs filled up. Through the new file
    // beside the settings (inodes left) or, where no new file can be made
    // (no inode left), in place. A save that cannot be made whole leaves the
    // old file byte for byte and asks; one that fits (a page left for the
    // in-place rewrite) is made. The old file fills its one page exactly, so
    // that any key written needs a page more.
    void saveOnAFullDisk_data()
    {
        QTest::addColumn<bool>("inodesLeft");
        QTest::addColumn<int>("freePages");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new file, disk full") << true << 0 << false;
        // The new text needs two pages, and the old file keeps its own page until it is replaced.
        // One free page is therefore too little for a second file.
        QTest::newRow("new file, one page free") << true << 1 << false;
        QTest::newRow("in place, disk full") << false << 0 << false;
        // Rewriting in place can use the page the file already has, and with the free one that
        // makes the two pages needed.
        QTest::newRow("in place, one page free") << false << 1 << true;
    }
    void saveOnAFullDisk()
    {
        QFETCH(bool, inodesLeft);
        QFETCH(int, freePages);
        QFETCH(bool, saved);
        const QString mountPoint = m_files.dir.filePath(QStringLiteral("disk"));
        QVERIFY(m_files.dir.mkpath(mountPoint));
        SmallFileSystem disk;
        // Where the small file system cannot be mounted, the row is skipped with the reason and
        // does not fail.
        if (const QString reason = disk.Mount(mountPoint, 32, 64); !reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("full-disk save not tested: ") + reason));
        const QString folder = mountPoint + QStringLiteral("/settings");
        QVERIFY(QDir().mkpath(folder));
        const QString ini = folder + QStringLiteral("/stampkin.ini");
        QByteArray old = "; kept by hand\n[Position]\nLeft=5\n";
        // The text so far is 33 bytes, so PageSize - 34 semicolons and a line end bring the file
        // to exactly PageSize. The filler is a comment line, which a save has to keep, so the file
        // cannot shrink to make room.
        old += QByteArray(SmallFileSystem::PageSize - old.size() - 1, ';') + '\n';
        writeBytes(ini, old);
        QVERIFY(disk.FillBlocks(freePages));
        if (!inodesLeft)
            QVERIFY(disk.FillInodes());
        SetIniFileName(ini);

        // An answer is queued only where a box is expected. If a save that should fit fails, the
        // unanswered box is caught as well.
        if (!saved)
            Enqueue(ClickButton(QStringLiteral("Cancel")));
        FakeWindow window;
        QCOMPARE(SaveSettings(window), saved);
        if (saved) {
            QVERIFY(ShownMessages().isEmpty());
            FakeWindow loaded;
            // Keeps the default of 120 from passing for a value read from the file.
            loaded.left = 0;
            LoadSettings(loaded);
            QCOMPARE(loaded.left, 120);
            QVERIFY(readBytes(ini).startsWith("; kept by hand\n[Position]\nLeft=120\n"));
        } else {
            QCOMPARE(ShownMessages(),
                QStringList { QStringLiteral("Error: Unable to write to ") + ini });
            QCOMPARE(readBytes(ini), old);
        }
        // No new file is left behind in either case.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("stampkin.ini") });
    }

    // A save is one replace of the file: when it fails, no key of it is
    // written, not even those before the point where the file turned
    // read-only.
    void failedSaveLeavesTheFileAsItWas()
    {
        const QByteArray before = "[Position]\nLeft=1\n[Options]\nCalendar=1\n";
        writeBytes(m_files.ini, before);
        FakeWindow window;
        // The permissions change in the middle of the save, when the font is fetched, so a check
        // made only at the start would not notice.
        window.onFileInfoFont = [this] { QFile::setPermissions(m_files.ini, QFile::ReadOwner); };
        Enqueue(ClickButton(QStringLiteral("Cancel")));
        QVERIFY(!SaveSettings(window));
        QCOMPARE(readBytes(m_files.ini), before);
        // The user is asked once, not once for each key that could not be written.
        QCOMPARE(ShownMessages().size(), 1);
    }

    // A close that changes nothing writes nothing: the file keeps its inode,
    // its modification time and its change time (which any write, chmod or
    // rename of it would move). A change of one value is one replace.
    void unchangedSaveWritesNothing()
    {
        FakeWindow window;
        // Creates the file, so that the next save has identical contents to compare with.
        QVERIFY(SaveSettings(window));
        const QByteArray path = QFile::encodeName(m_files.ini);
        const struct timespec long_ago[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        // Moves the modification time far into the past, so that a rewrite would show even in
        // whole seconds. The call itself sets the change time to now, which is why the state to
        // compare with is taken after it.
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), long_ago, 0), 0);
        struct stat before { };
        QCOMPARE(::stat(path.constData(), &before), 0);
        // Any write now would give the file a later change time.
        QTest::qSleep(20);

        QVERIFY(SaveSettings(window));
        struct stat after { };
        QCOMPARE(::stat(path.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);

        window.dirWidth = 261;
        QVERIFY(SaveSettings(window));
        QCOMPARE(::stat(path.constData(), &after), 0);
        // The new file exists beside the old one before it takes its place, so the two cannot
        // share an inode number. A rewrite in place would keep the number.
        QVERIFY(after.st_ino != before.st_ino);
        FakeWindow loaded;
        LoadSettings(loaded);
        QCOMPARE(loaded.dirWidth, 261);
    }

    // A run that never loaded has no settings path: nothing is written and
    // the window may close.
    void saveBeforeLoad()
    {
        SetIniFileName(QString());
        FakeWindow window;
        // Having no path counts as success, because false would keep the window open although
        // there is nothing to write to.
        QVERIFY(SaveSettings(window));
        QVERIFY(ShownMessages().isEmpty());
        QVERIFY(m_files.dir.isEmpty());
    }

    // One level of its own: an override cursor set before comes back, and
    // hiding twice takes back only that level.
    void waitCursorRestoresWhatItReplaced()
    {
        {
            // Shown on construction and taken back by the destructor at the end of the block.
            const TWaitCursor cursor;
            QVERIFY(waitCursorShown());
        }
        QVERIFY(!cursorOverridden());

        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        {
            // Built hidden, it puts nothing on the cursor stack, so the cross set above still
            // shows.
            TWaitCursor cursor(TWaitCursor::Hidden, Qt::BusyCursor);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
            cursor.Show();
            // The second call must not add another level, or the first Hide() would leave a busy
            // cursor showing.
            cursor.Show();
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            cursor.Hide();
            // The second call must not take a level either, since the next one on the stack is the
            // cross, which belongs to the code outside.
            cursor.Hide();
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
            // Left shown on purpose, so that the destructor has a level to take back.
            cursor.Show();
        }
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!cursorOverridden()); // no level of its own left behind
    }
};

// Makes the application object that the palette, cursors and dialogs need, then runs the slots.
// The .moc file is included below because a Q_OBJECT class defined in a .cpp file has its
// generated code compiled with it.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
