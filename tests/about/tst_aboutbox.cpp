// SPDX-License-Identifier: GPL-3.0-or-later
// The about box as the user meets it: its texts and places, the keys that
// end it, and its two links against a stand-in launcher on PATH that finds a
// program for the target, finds none, or is not installed at all.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "about/aboutbox.h"
#include "about/appicon.h"
#include "expected.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/shell.h"

namespace {

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// A stand-in xdg-open, alone on PATH while the object lives. It notes the
// target it was given, then waits until Release() before it exits with its
// status, so that a test sees the window at work while the launcher runs.
// A launcher that is Missing is no program at all.
class FakeLauncher {
public:
    // Below zero, so it cannot be mistaken for an exit status: a process reports 0 to 255.
    static constexpr int Missing = -1;

    // Replaces PATH as a whole instead of extending it. With Missing no script is written, yet
    // PATH still points to the empty folder, so the machine's own xdg-open is not found and no
    // real program starts from a test.
    explicit FakeLauncher(int exitStatus)
        : m_oldPath(qgetenv("PATH"))
    {
        if (exitStatus != Missing) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            if (script.open(QIODevice::WriteOnly)) {
                // With status 3 the script ends in "exit 3". The target is appended, so a second
                // start would add a second line to the notes. sleep needs its full path because
                // PATH holds nothing but this folder, and the single quotes keep a temporary path
                // with spaces in one piece.
                script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + notes() + "'\n"
                    + "while [ ! -e '" + QFile::encodeName(m_dir.filePath(QStringLiteral("go")))
                    + "' ]; do /bin/sleep 0.02; done\nexit " + QByteArray::number(exitStatus)
                    + "\n");
                // Closed before anyone can start it: the buffered text must be in the file, and
                // Linux refuses to execute a file that is still open for writing.
                script.close();
                // QFile creates files without the execute bit, and a search of PATH passes over a
                // file that lacks it.
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    // The body runs before the members are destroyed, so PATH is back in place before m_dir
    // removes the folder it pointed to.
    ~FakeLauncher() { qputenv("PATH", m_oldPath); }

    // The existence of the file "go" is the signal; its content does not matter. It stays until
    // the object goes, so a launcher started after this call ends without waiting, and calling it
    // before the click is allowed.
    void Release()
    {
        QFile go(m_dir.filePath(QStringLiteral("go")));
        go.open(QIODevice::WriteOnly);
    }

    // The targets it was started with, in order.
    QStringList Opened() const
    {
        QFile file(QString::fromLocal8Bit(notes()));
        // No notes file yet means that no script has reached its first command. That counts as an
        // empty list, so a test can call this again and again while it waits.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The script ends its note with a line break, so "a\n" would split into "a" and an empty
        // part; skipping empty parts leaves just "a".
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QByteArray notes() const { return QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))); }

    // Removed with the script, the notes and the "go" file when the object goes, so the next
    // launcher starts with no notes and unreleased.
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

// Keyed by object name, so the order of the children does not matter to a comparison. Two labels
// sharing a name would fall into one entry and show up as a wrong count.
QMap<QString, QString> labelTexts(const TAboutBox& box)
{
    QMap<QString, QString> texts;
    const auto labels = box.findChildren<QLabel*>();
    for (const QLabel* label : labels)
        texts.insert(label->objectName(), label->text());
    return texts;
}

enum class Action { ClickOk, PressReturn, PressEnter, PressEscape, CloseWindow };

// The hooks used here return callables. They are called on the box at once instead of being
// queued, so the caller can look at the box directly after the action.
void perform(Action action, TAboutBox& box)
{
    switch (action) {
    case Action::ClickOk:
        ModalTestHooks::ClickButton(QStringLiteral("OK"))(box);
        break;
    case Action::PressReturn:
        ModalTestHooks::PressKey(Qt::Key_Return)(box);
        break;
    case Action::PressEnter:
        ModalTestHooks::PressKey(Qt::Key_Enter)(box);
        break;
    case Action::PressEscape:
        ModalTestHooks::PressKey(Qt::Key_Escape)(box);
        break;
    case Action::CloseWindow:
        ModalTestHooks::CloseWindow()(box);
        break;
    }
}

} // namespace

// Lets the enum be a test data column, whose values are kept by meta type. It stands outside the
// unnamed namespace because the macro specialises a template of Qt's global namespace.
Q_DECLARE_METATYPE(Action)

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ModalTestHooks::SetCloseUnanswered(true); }
    // Qt Test runs this before each data row as well, so hooks left over by a failed row do not
    // reach the next one.
    void init() { ModalTestHooks::Clear(); }
    // Runs after each data row. A test that queued a handler for a dialog that never came up fails
    // here, for instance a links() row whose error box is missing.
    void cleanup()
    {
        QCOMPARE(ModalTestHooks::Pending(), 0);
        QCOMPARE(ModalTestHooks::UnansweredCount(), 0);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << "ProgTitle"
                               << "Stampkin";
        QTest::newRow("version") << "ProgIdn"
                                 << "Stampkin v1.2 - Feb 14, 2000";
        QTest::newRow("comment") << "ProgComment" << fromUtf8(Expected::Description);
        QTest::newRow("copyright") << "Copyright" << fromUtf8(Expected::Copyright);
        QTest::newRow("mail") << "AuthorEmail" << fromUtf8(Expected::ContactEmail);
        QTest::newRow("web") << "AuthorURL" << fromUtf8(Expected::HomePage);
    }
    void texts()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        TAboutBox box;
        // The label column holds object names. findChild gives null for an unknown one, and the
        // check below then ends the test before the pointer is used.
        const auto* shown = box.findChild<QLabel*>(label);
        QVERIFY(shown);
        QCOMPARE(shown->text(), text);
        // With the automatic format Qt would guess from the content whether a text is markup;
        // plain text is shown as it stands.
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        // The labels have fixed sizes: a longer text would lose both ends.
        QVERIFY2(shown->fontMetrics().horizontalAdvance(text) <= shown->width(), qPrintable(text));
    }

    // Places are relative to the parent named in the row: ProgTitle at (10, 10) in a panel at (8,
    // 8) sits at (18, 18) in the box. The OK button spans 111 to 186 of the box's 298 pixels,
    // which leaves 111 on its left and 112 on its right.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("link");
        QTest::newRow("Panel") << "Panel"
                               << "AboutBox" << QRect(8, 8, 281, 161) << false << false;
        QTest::newRow("ProgTitle") << "ProgTitle"
                                   << "Panel" << QRect(10, 10, 260, 22) << true << false;
        QTest::newRow("ProgIdn") << "ProgIdn"
                                 << "Panel" << QRect(10, 32, 260, 22) << false << false;
        QTest::newRow("ProgComment") << "ProgComment"
                                     << "Panel" << QRect(10, 51, 260, 16) << false << false;
        QTest::newRow("Copyright") << "Copyright"
                                   << "Panel" << QRect(11, 88, 260, 16) << false << false;
        QTest::newRow("AuthorEmail") << "AuthorEmail"
                                     << "Panel" << QRect(11, 109, 260, 16) << false << true;
        QTest::newRow("OKButton") << "OKButton"
                                  << "AboutBox" << QRect(111, 183, 75, 25) << false << false;
        QTest::newRow("AuthorURL") << "AuthorURL"
                                   << "Panel" << QRect(11, 129, 260, 16) << false << true;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, place);
        QFETCH(bool, bold);
        QFETCH(bool, link);
        TAboutBox box;
        box.show();
        const auto* control = box.findChild<QWidget*>(name);
        QVERIFY(control);
        // geometry() counts from the parent's corner, so the place below means something only once
        // the parent is known to be the right one.
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->geometry(), place);

        // The panel and the OK button are no labels. For them the test ends here, and their bold
        // and link columns are not looked at.
        const auto* label = qobject_cast<const QLabel*>(control);
        if (!label)
            return;
        // family() returns the name that was asked for, not the font the system found for it, so
        // this holds on a machine without that font too.
        QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(label->font().pixelSize(), 13);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->font().underline(), link);
        // Painted in the palette's own colours, never in a colour of their own.
        const QPalette::ColorRole role = link ? QPalette::Link : QPalette::WindowText;
        QCOMPARE(label->foregroundRole(), role);
        // Compares with the application's palette for this kind of widget, so a colour set on the
        // label or inherited from the box would be noticed.
        QCOMPARE(label->palette().color(role), QApplication::palette(label).color(role));
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(!label->wordWrap());
        // This holds for the two links as well: they keep the arrow and do not switch to a
        // pointing hand.
        QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
    }

    void form()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        // Equal minimum and maximum sizes are what makes the box impossible to resize.
        QCOMPARE(box.minimumSize(), QSize(298, 221));
        QCOMPARE(box.maximumSize(), QSize(298, 221));
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(box.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(box.font().pixelSize(), 11);
        QVERIFY(box.OKButton->isDefault());
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
        QVERIFY(!box.windowIcon().isNull());
        // The etched panel: a lowered outer and a raised inner bevel.
        QCOMPARE(box.Panel->frameShape(), QFrame::Box);
        QCOMPARE(box.Panel->frameShadow(), QFrame::Sunken);

        // The search also goes into the panel, so the labels are covered. OK must be the one
        // widget that accepts focus, so Tab has nowhere else to go.
        const auto widgets = box.findChildren<QWidget*>();
        for (const QWidget* widget : widgets) {
            const bool focusable = widget->focusPolicy() != Qt::NoFocus;
            QVERIFY2(focusable == (widget == box.OKButton), qPrintable(widget->objectName()));
        }

        QSize clientSize;
        QPoint centre;
        QWidget* focused = nullptr;
        // Runs inside ShowModal(), so it only collects values, which are compared after the box
        // has closed. A failing QCOMPARE in here would leave just the lambda, skip accept() and
        // keep the box open.
        ModalTestHooks::Enqueue([&](QDialog& dialog) {
            clientSize = dialog.size();
            centre = dialog.frameGeometry().center();
            // The keyboard focus is given when the window becomes active.
            if (QTest::qWaitForWindowActive(&dialog))
                focused = QApplication::focusWidget();
            dialog.accept();
        });
        box.ShowModal();
        QCOMPARE(clientSize, QSize(298, 221));
        // The frame is included in the box's centre, and the available area leaves out panels and
        // task bars, so the box is centred in the usable part of its screen.
        QCOMPARE(centre, box.screen()->availableGeometry().center());
        QCOMPARE(focused, box.OKButton);
    }

    // Help > About shows the one box again and again; its texts were set
    // once, when it was made, and stay what they were.
    void secondOpeningShowsSameTexts()
    {
        TAboutBox box;
        const QMap<QString, QString> created = labelTexts(box);
        // Six entries also prove that the six labels have different object names, since equal ones
        // would have merged.
        QCOMPARE(created.size(), 6);
        QList<QMap<QString, QString>> shown;
        for (int opening = 0; opening < 2; ++opening) {
            // One handler is queued per opening, directly before the ShowModal() call that uses
            // it.
            ModalTestHooks::Enqueue([&](QDialog&) {
                shown.append(labelTexts(box));
                box.OKButton->click();
            });
            QCOMPARE(box.ShowModal(), int(QDialog::Accepted));
        }
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0), created);
        QCOMPARE(shown.at(1), created);
    }

    void keys_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("result");
        QTest::newRow("OK button") << Action::ClickOk << true << int(QDialog::Accepted);
        QTest::newRow("Return") << Action::PressReturn << true << int(QDialog::Accepted);
        QTest::newRow("keypad Enter") << Action::PressEnter << true << int(QDialog::Accepted);
        QTest::newRow("close button") << Action::CloseWindow << true << int(QDialog::Rejected);
        // The box stays open after the key, so the Accepted result of this row comes from the OK
        // click that keys() adds itself.
        QTest::newRow("Escape is not bound")
            << Action::PressEscape << false << int(QDialog::Accepted);
    }
    void keys()
    {
        QFETCH(Action, action);
        QFETCH(bool, closes);
        QFETCH(int, result);
        TAboutBox box;
        bool openAfter = false;
        ModalTestHooks::Enqueue([&](QDialog&) {
            perform(action, box);
            openAfter = box.isVisible();
            // A box that the action left open has to be ended here, or ShowModal() would not
            // return.
            if (openAfter)
                box.OKButton->click();
        });
        QCOMPARE(box.ShowModal(), result);
        QCOMPARE(openAfter, !closes);
    }

    // An empty "opened" means that the launcher must have noted no target, and an empty "failure"
    // that no message may appear. The statuses 3 and 4 are two examples of a launcher that ran and
    // found no program; Missing is a failure without any note.
    void links_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("launcherStatus");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("pressedByScreenReader");
        const QString mail = QStringLiteral("mailto:") + fromUtf8(Expected::ContactEmail)
            + QStringLiteral("?subject=About%20Stampkin%20v1.2");
        const QString web = fromUtf8(Expected::HomePage);
        const QString noMail = QStringLiteral("failed to create e-mail");
        const QString noBrowser = QStringLiteral("failed to launch web browser");
        QTest::newRow("mail opens") << "AuthorEmail" << 0 << mail << QString() << false;
        QTest::newRow("mail: no program") << "AuthorEmail" << 3 << mail << noMail << false;
        QTest::newRow("mail: no launcher")
            << "AuthorEmail" << int(FakeLauncher::Missing) << QString() << noMail << false;
        QTest::newRow("web opens") << "AuthorURL" << 0 << web << QString() << false;
        QTest::newRow("web: no browser") << "AuthorURL" << 4 << web << noBrowser << false;
        QTest::newRow("web: no launcher")
            << "AuthorURL" << int(FakeLauncher::Missing) << QString() << noBrowser << false;
        // These rows get a working launcher on purpose: if a click on a plain label did start it,
        // the target would be noted and the row would fail.
        for (const char* other : { "ProgTitle", "ProgIdn", "ProgComment", "Copyright" })
            QTest::addRow("%s does nothing", other)
                << other << 0 << QString() << QString() << false;
        // A screen reader's press action on a link is its click.
        QTest::newRow("mail opens, pressed by a screen reader")
            << "AuthorEmail" << 0 << mail << QString() << true;
        QTest::newRow("web: no browser, pressed by a screen reader")
            << "AuthorURL" << 4 << web << noBrowser << true;
    }
    void links()
    {
        QFETCH(QString, label);
        QFETCH(int, launcherStatus);
        QFETCH(QString, opened);
        QFETCH(QString, failure);
        QFETCH(bool, pressedByScreenReader);
        // Made before the box, so PATH is already changed when the link is clicked, and destroyed
        // after it.
        FakeLauncher launcher(launcherStatus);
        TAboutBox box;
        bool openAfterClick = false;
        int runningAfterClick = -1;
        QStringList openedWhileRunning;
        ModalTestHooks::Enqueue([&](QDialog&) {
            QLabel* clicked = box.findChild<QLabel*>(label);
            if (pressedByScreenReader)
                QAccessible::queryAccessibleInterface(clicked)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
            else
                QTest::mouseClick(clicked, Qt::LeftButton);
            // The click is over while the launcher still runs: the window
            // is not held up by it.
            runningAfterClick = RunningLaunchers();
            // Starting the script takes a moment, so the test waits for its note. Where no target
            // is expected there is nothing to wait for.
            if (!opened.isEmpty())
                QTRY_VERIFY(!launcher.Opened().isEmpty());
            // Read before Release(), while the script is still held, so the target is known to
            // have been passed on before the launcher ended.
            openedWhileRunning = launcher.Opened();
            launcher.Release();
            // The wait processes events, so the end of the launcher can be noticed here. An error
            // box that follows from it opens inside this wait, on top of the about box, and is
            // answered by the second handler.
            QTRY_COMPARE(RunningLaunchers(), 0);
            openAfterClick = box.isVisible();
            box.OKButton->click();
        });
        // Starts as an icon other than the expected NoIcon, so a handler that never ran, or a
        // dialog that is no message box, fails the comparison at the end.
        QMessageBox::Icon failureIcon = QMessageBox::Information;
        if (!failure.isEmpty()) {
            // Queued second, because the about box opens first, but still before ShowModal(),
            // because the error box appears while that call is running. The inner name box hides
            // the about box here.
            ModalTestHooks::Enqueue([&](QDialog& dialog) {
                if (const auto* box = qobject_cast<QMessageBox*>(&dialog))
                    failureIcon = box->icon();
                ModalTestHooks::ClickButton(QStringLiteral("OK"))(dialog);
            });
        }
        box.ShowModal();

        QVERIFY(openAfterClick);
        // A launcher that is not there may be reported at once or a moment later.
        if (launcherStatus != FakeLauncher::Missing)
            QCOMPARE(runningAfterClick, opened.isEmpty() ? 0 : 1);
        // The whole list is compared, so a click that started the launcher twice would fail as
        // well.
        QCOMPARE(openedWhileRunning, opened.isEmpty() ? QStringList() : QStringList { opened });
        if (failure.isEmpty()) {
            QCOMPARE(ModalTestHooks::ShownMessages(), QStringList());
        } else {
            QCOMPARE(ModalTestHooks::ShownMessages(),
                QStringList { QStringLiteral("Stampkin: ") + failure });
            QCOMPARE(failureIcon, QMessageBox::NoIcon);
        }
    }

    // Assistive tools hear the two links as links, named by what they show,
    // and every other label as plain text.
    void announcedAsLinks()
    {
        TAboutBox box;
        box.show();
        const auto labels = box.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 6);
        for (QLabel* label : labels) {
            const bool link = label == box.AuthorEmail || label == box.AuthorURL;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), link ? QAccessible::Link : QAccessible::StaticText);
            QCOMPARE(accessible->text(QAccessible::Name), label->text());
            QVERIFY(!label->text().isEmpty());
            // A widget without actions may have no action interface at all; that counts as an
            // empty list, which is what a plain label is allowed to have.
            const QStringList actions = accessible->actionInterface()
                ? accessible->actionInterface()->actionNames()
                : QStringList();
            QCOMPARE(actions.contains(QAccessibleActionInterface::pressAction()), link);
        }
    }

    // A press that is dragged off the link before release is no click.
    void releaseOutsideLinkIsNoClick()
    {
        FakeLauncher launcher(0);
        // Released in advance: no handler waits on the launcher here, so the script may end as
        // soon as it has noted its target.
        launcher.Release();
        TAboutBox box;
        box.show();
        QTest::mousePress(box.AuthorEmail, Qt::LeftButton, {}, QPoint(5, 5));
        // The label is 16 pixels high, so y = 40 is outside it. In the panel that is 109 + 40 =
        // 149, below the web link too, which ends at 145, so the release is over neither link.
        QTest::mouseRelease(box.AuthorEmail, Qt::LeftButton, {}, QPoint(5, 40));
        QCOMPARE(RunningLaunchers(), 0);
        QTest::mousePress(box.AuthorEmail, Qt::LeftButton, {}, QPoint(5, 5));
        // One pixel away from the press but still inside the label, so this is a click. It also
        // shows that the abandoned press before it left the link working.
        QTest::mouseRelease(box.AuthorEmail, Qt::LeftButton, {}, QPoint(6, 6));
        QCOMPARE(RunningLaunchers(), 1);
        QTRY_COMPARE(RunningLaunchers(), 0);
        // One note for two presses: the first press started nothing.
        QCOMPARE(launcher.Opened().size(), 1);
    }

    void mailTarget_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");
        QTest::newRow("address") << "maker@example.org"
                                 << "mailto:maker@example.org?subject=About%20Stampkin%20v1.2";
        // Without an address the recipient stays blank, while the subject is kept.
        QTest::newRow("no address") << ""
                                    << "mailto:?subject=About%20Stampkin%20v1.2";
    }
    void mailTarget()
    {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QCOMPARE(MailTarget(address), target);
    }

    void applicationIcon()
    {
        const QIcon icon = ApplicationIcon();
        // Up to 128 pixels: a window manager draws no bigger one.
        const QList<QSize> expected { { 16, 16 }, { 32, 32 }, { 48, 48 }, { 64, 64 },
            { 128, 128 } };
        QList<QSize> sizes = icon.availableSizes();
        // The order in which an icon lists its sizes is not something to rely on, so they are
        // sorted by width before the comparison.
        std::sort(
            sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, expected);
        for (const QSize& size : expected)
            QCOMPARE(icon.pixmap(size).size(), size);
        // QIcon scales down but not up, so asking for 256 pixels gives the biggest picture there
        // is, 128.
        QCOMPARE(icon.pixmap(QSize(256, 256)).size(), QSize(128, 128));
        QCOMPARE(DesktopFileName(), fromUtf8(Expected::AppId));
    }
};

// Makes a QApplication, which widgets need, and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
