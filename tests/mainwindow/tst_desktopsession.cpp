// SPDX-License-Identifier: GPL-3.0-or-later
// A session with the window on either desktop, X11 or Wayland: it starts and
// shows its folder on the screen, changes and undoes with real keys to the
// exact time, and leaves a settings file whose place and size are what the
// desktop allows. On Wayland the compositor places the window and a tiling
// one sizes it; the stored place is kept for the next X11 run.
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>

#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"
#include "desktopfixture.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
struct timespec stamp(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return { -1, -1 };
    return info.st_mtim;
}

bool setStamp(const QString& path, struct timespec time)
{
    const struct timespec times[2] = { time, time };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool operator==(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

QString stampText(const struct timespec& time)
{
    return QStringLiteral("%1.%2").arg(time.tv_sec).arg(time.tv_nsec, 9, 10, QLatin1Char('0'));
}

void writeSettings(WindowFixture& fixture, const QByteArray& position)
{
    QFile file(fixture.IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Position]\n" + position);
}

// The section and key names of the settings file, in the file's order.
QStringList storedNames(WindowFixture& fixture)
{
    QFile file(fixture.IniPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith('['))
            names.append(QString::fromUtf8(line.trimmed()));
        else if (line.contains('='))
            names.append(QString::fromUtf8(line.left(line.indexOf('='))));
    }
    return names;
}

int storedInteger(WindowFixture& fixture, const char* key)
{
    QSettings ini(fixture.IniPath(), QSettings::IniFormat);
    return ini.value(QStringLiteral("Position/") + QLatin1String(key)).toInt();
}

// An answer that presses a real key in the dialog once it has the focus.
Answer realKey(const QString& key)
{
    return [key](QDialog& dialog) {
        if (!QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }, 10000)
            || !Desktop::Key(key)
            || !QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 10000))
            dialog.close();
    };
}

// Closes the window as the user does, with its Exit key, and lets it go.
void closeByKey(WindowFixture& fixture)
{
    QVERIFY(Desktop::Key(QStringLiteral("alt+x")));
    QTRY_VERIFY(!fixture.window->isVisible());
    fixture.window.reset();
}

// The window's outer size as the desktop holds it: the window manager's
// frame on X11; on Wayland the compositor's view of it (its decorations,
// none here, are its own).
QSize shownSize(const QWidget& window)
{
    if (Desktop::OnWayland()) {
        for (const Desktop::CompositorView& view : Desktop::CompositorViews())
            if (view.title == window.windowTitle())
                return view.rect.size();
        return {};
    }
    return Desktop::OuterBounds(window).size();
}

// The window's area of the screen, as the desktop shows it.
QRect shownArea(const QWidget& window)
{
    if (Desktop::OnWayland()) {
        for (const Desktop::CompositorView& view : Desktop::CompositorViews())
            if (view.title == window.windowTitle())
                return view.rect;
        return {};
    }
    return QRect(window.mapToGlobal(QPoint(0, 0)), window.size());
}

// How many pixels of the screen's picture of the window differ from what
// the window paints (a blinking text cursor may); -1 when the sizes differ.
int differingPixels(QWidget& window)
{
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown
        = Desktop::ScreenPicture().copy(shownArea(window)).convertToFormat(QImage::Format_RGB32);
    if (painted.size() != shown.size()) {
        qWarning() << "painted" << painted.size() << "shown" << shown.size();
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            differing += painted.pixel(x, y) != shown.pixel(x, y);
    return differing;
}

// Sets the app id that the desktop's compositor floats (tools/desktop.sh's
// sway configuration) for the windows made in its scope; X11 has none.
class FloatingWindows {
public:
    FloatingWindows() { QGuiApplication::setDesktopFileName(QStringLiteral("stampkin-floating")); }
    ~FloatingWindows() { QGuiApplication::setDesktopFileName(QString()); }
};

// Longer than a new window takes to settle: the window manager's frame, and
// the window's checks of its place after it, come within two seconds.
constexpr int SettleTime = 2500;

const QStringList DesignOrder = { "[Position]", "Left", "Top", "Width", "Height", "DirWidth",
    "[FileInfoFont]", "Name", "Size", "Color", "Bold", "Italic", "[DateTimeFont]", "Name", "Size",
    "Bold", "Italic", "[Options]", "Calendar" };
} // namespace

class TestDesktopSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { REQUIRE_DESKTOP(); }

    // The window starts in its folder, lists it, and the screen shows what
    // it paints.
    void startsAndShowsItsFolder()
    {
        WindowFixture fixture;
        fixture.MakeThree();
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        QCOMPARE(window.FileListBox->Count(), 3);
        QVERIFY2(window.DirLabel->text().contains(QStringLiteral("files")),
            qPrintable(window.DirLabel->text()));
        QTest::qWait(300);
        const int pixels = window.width() * window.height();
        int differing = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            (differing = differingPixels(window)) >= 0 && differing < pixels / 200, 10000);
    }

    // A Change and its Undo by their keys, answered by Enter: the files take
    // the new time to the second, then their former times to the
    // nanosecond.
    void changeAndUndoToTheNanosecond()
    {
        WindowFixture fixture;
        const QStringList names = { QStringLiteral("a.txt"), QStringLiteral("b.txt") };
        const struct timespec former[] = { { 988'884'000, 123'456'789 }, { 988'970'400, 1 } };
        for (int i = 0; i < names.size(); ++i) {
            fixture.MakeFile(names[i], QDateTime());
            QVERIFY(setStamp(fixture.Path(names[i]), former[i]));
        }
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.GrpSetTo->SetItemIndex(smSpecified);
        window.DatePicker->SetDateTime(At(2005, 6, 7));
        window.TimePicker->SetDateTime(At(2005, 6, 7, 8, 9, 10));
        const struct timespec target
            = { QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)).toSecsSinceEpoch(), 0 };

        Enqueue(realKey(QStringLiteral("Return")));
        QVERIFY(Desktop::Key(QStringLiteral("alt+c")));
        for (const QString& name : names)
            QTRY_VERIFY2(stamp(fixture.Path(name)) == target,
                qPrintable(name + QLatin1Char(' ') + stampText(stamp(fixture.Path(name)))));

        Enqueue(realKey(QStringLiteral("Return")));
        QVERIFY(Desktop::Key(QStringLiteral("ctrl+z")));
        for (int i = 0; i < names.size(); ++i)
            QTRY_VERIFY2(stamp(fixture.Path(names[i])) == former[i],
                qPrintable(names[i] + QLatin1Char(' ') + stampText(stamp(fixture.Path(names[i])))));
        QCOMPARE(UnansweredCount(), 0);
        QCOMPARE(Pending(), 0);
    }

    // The first run writes every key in the design's order; the size is the
    // window's as the desktop shows it.
    void firstRunWritesTheKeysInOrder()
    {
        WindowFixture fixture;
        QSize shown;
        {
            FloatingWindows floating;
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            QTRY_VERIFY(!(shown = shownSize(window)).isEmpty());
        }
        closeByKey(fixture);
        QCOMPARE(storedNames(fixture), DesignOrder);
        QCOMPARE(QSize(storedInteger(fixture, "Width"), storedInteger(fixture, "Height")), shown);
    }

    // A floating window opens at the stored size, and the next save keeps it.
    void floatingWindowTakesTheStoredSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::newRow("600 x 420") << QSize(600, 420);
        QTest::newRow("720 x 540") << QSize(720, 540);
    }
    void floatingWindowTakesTheStoredSize()
    {
        QFETCH(QSize, stored);
        WindowFixture fixture;
        writeSettings(fixture,
            QStringLiteral("Left=100\nTop=80\nWidth=%1\nHeight=%2\n")
                .arg(stored.width())
                .arg(stored.height())
                .toUtf8());
        for (int run = 0; run < 2; ++run) {
            FloatingWindows floating;
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            QTRY_COMPARE_WITH_TIMEOUT(shownSize(window), stored, 10000);
            closeByKey(fixture);
            QCOMPARE(
                QSize(storedInteger(fixture, "Width"), storedInteger(fixture, "Height")), stored);
        }
    }

    // A Wayland client has no place: a run there keeps the stored Left and
    // Top as they were read, for the next run on X11, also where X11 would
    // have brought the window back onto the screen.
    void waylandKeepsTheStoredPlace_data()
    {
        QTest::addColumn<QByteArray>("place");
        QTest::addColumn<QPoint>("kept");
        QTest::newRow("placed") << QByteArray("Left=123\nTop=77\n") << QPoint(123, 77);
        QTest::newRow("off the screen")
            << QByteArray("Left=90000\nTop=-2000\n") << QPoint(90000, -2000);
        QTest::newRow("hexadecimal") << QByteArray("Left=0x20\nTop=$10\n") << QPoint(32, 16);
    }
    void waylandKeepsTheStoredPlace()
    {
        if (!Desktop::OnWayland())
            QSKIP("X11: the place is the window's own there (tst_desktop's placement tests)");
        QFETCH(QByteArray, place);
        QFETCH(QPoint, kept);
        WindowFixture fixture;
        writeSettings(fixture, place + "Width=600\nHeight=420\n");
        for (int run = 0; run < 2; ++run) {
            FloatingWindows floating;
            TMainWindow& window = fixture.Open();
            QVERIFY(Desktop::ShowActive(window));
            // What is saved is what the window holds once settled, not
            // what it read.
            QTest::qWait(SettleTime);
            closeByKey(fixture);
            QCOMPARE(QPoint(storedInteger(fixture, "Left"), storedInteger(fixture, "Top")), kept);
        }
        QCOMPARE(storedNames(fixture), DesignOrder);
    }

    // A size the compositor sets stands: a tiled window fills its tile, the
    // screen shows its controls over all of it, and the save keeps that size.
    void tiledWindowFillsItsTile()
    {
        if (!Desktop::OnWayland())
            QSKIP("X11: openbox does not tile");
        WindowFixture fixture;
        fixture.MakeThree();
        writeSettings(fixture, "Left=100\nTop=80\nWidth=600\nHeight=420\n");
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        // The only window of the workspace: its tile is the whole output.
        const QSize tile = window.screen()->geometry().size();
        QTRY_COMPARE_WITH_TIMEOUT(shownSize(window), tile, 10000);
        QTRY_COMPARE(window.size(), tile);
        // Still so once the window has settled, as the user goes on with it.
        QTest::qWait(SettleTime);
        QCOMPARE(window.size(), tile);
        QTRY_VERIFY_WITH_TIMEOUT(differingPixels(window) >= 0
                && differingPixels(window) < window.width() * window.height() / 200,
            10000);
        closeByKey(fixture);
        QCOMPARE(QSize(storedInteger(fixture, "Width"), storedInteger(fixture, "Height")), tile);
        QCOMPARE(
            QPoint(storedInteger(fixture, "Left"), storedInteger(fixture, "Top")), QPoint(100, 80));
    }
};

STAMPKIN_DESKTOP_TEST_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
