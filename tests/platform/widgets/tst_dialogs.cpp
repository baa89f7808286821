// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/widgets/dialogs.h"

using namespace ModalTestHooks;

namespace {
// Answers with the default button; a box without one is closed, and the
// test's own checks of the answer then fail rather than crash.
void clickDefault(QMessageBox& box)
{
    if (QPushButton* button = box.defaultButton())
        button->click();
    else
        box.reject();
}
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Clear();
        SetCloseUnanswered(true);
    }
    void cleanup() { QCOMPARE(UnansweredCount(), 0); }

    // The answers of the box that reports a file it could not change: Enter
    // and Escape go on, closing the window stops.
    void answers_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter") << 0 << int(mrOk);
        QTest::newRow("Escape") << 1 << int(mrOk);
        QTest::newRow("close") << 2 << int(mrAbort);
        QTest::newRow("Abort") << 3 << int(mrAbort);
    }
    void answers()
    {
        QFETCH(int, way);
        QFETCH(int, answer);
        const Answer ways[] = { PressKey(Qt::Key_Return), PressKey(Qt::Key_Escape), CloseWindow(),
            ClickButton(QStringLiteral("&Abort")) };
        // Enter is the default button's: OK must be that, not merely the
        // button that happens to have the focus.
        QString defaultCaption;
        Enqueue([&defaultCaption, &ways, way](QDialog& dialog) {
            QPushButton* standing = static_cast<QMessageBox&>(dialog).defaultButton();
            defaultCaption = standing ? standing->text() : QStringLiteral("(none)");
            ways[way](dialog);
        });
        const bool goOn = GoOnAfterError(QStringLiteral("Unable to change date/time for\rfile a"));
        QCOMPARE(defaultCaption, QStringLiteral("OK"));
        QCOMPARE(goOn, answer == mrOk);
    }

    // A question and an error that asks: OK is the default, Escape and
    // closing answer Cancel.
    void confirmationEscapeAndCloseCancel()
    {
        for (const auto ask : { +[] { return Confirm(QStringLiteral("Change?")); },
                 +[] { return ConfirmError(QStringLiteral("Unable to write")); } }) {
            for (const Answer& way : { PressKey(Qt::Key_Escape), CloseWindow() }) {
                Enqueue(way);
                QVERIFY(!ask());
            }
            Enqueue(PressKey(Qt::Key_Return));
            QVERIFY(ask());
        }
        QCOMPARE(ShownMessages().mid(0, 4),
            (QStringList { QStringLiteral("Confirm: Change?"), QStringLiteral("Confirm: Change?"),
                QStringLiteral("Confirm: Change?"), QStringLiteral("Error: Unable to write") }));
    }

    // The details of a long list can be read in a larger box: it and its
    // text grow when the box is made larger.
    void detailsCanBeEnlarged()
    {
        QSize shown;
        QSize enlarged;
        int linesShown = 0;
        int linesEnlarged = 0;
        Enqueue([&](QDialog& dialog) {
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                if (button->text().startsWith(QStringLiteral("Show Details")))
                    button->click();
            }
            QCoreApplication::processEvents();
            auto* lines = dialog.findChild<QPlainTextEdit*>();
            shown = dialog.size();
            linesShown = lines ? lines->height() : 0;
            dialog.resize(shown + QSize(300, 300));
            QCoreApplication::processEvents();
            enlarged = dialog.size();
            linesEnlarged = lines ? lines->height() : 0;
            PressKey(Qt::Key_Escape)(dialog);
        });
        QVERIFY(
            !Confirm(QStringLiteral("Change?"), QStringLiteral("a.txt: 1 -> 2\nb.txt: 1 -> 2")));
        QVERIFY(linesShown > 0);
        QCOMPARE(enlarged, shown + QSize(300, 300));
        QVERIFY2(linesEnlarged >= linesShown + 200,
            qPrintable(QStringLiteral("%1 -> %2").arg(linesShown).arg(linesEnlarged)));
    }

    // A long list of details: every line there in order once shown, and the
    // box, its details open, still within the screen.
    void detailsShowEveryLineWithinTheScreen()
    {
        QStringList given;
        for (int i = 0; i < 1000; ++i)
            given.append(QStringLiteral("f%1.txt: 13.03.2011 08:53:20,000000000 -> %2")
                             .arg(i, 5, 10, QLatin1Char('0'))
                             .arg(QString(i % 7 * 9, QLatin1Char('x'))));
        given.append(QStringLiteral("and 17 more files"));
        const QString details = given.join(QLatin1Char('\n'));
        QString before;
        QString shownText;
        bool linesVisible = false;
        QRect box;
        QRect screen;
        Enqueue([&](QDialog& dialog) {
            before = Details(dialog);
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                if (button->text().startsWith(QStringLiteral("Show Details")))
                    button->click();
            }
            QCoreApplication::processEvents();
            if (auto* lines = dialog.findChild<QPlainTextEdit*>()) {
                linesVisible = lines->isVisible();
                shownText = lines->toPlainText();
            }
            box = dialog.frameGeometry();
            screen = dialog.screen()->availableGeometry();
            PressKey(Qt::Key_Escape)(dialog);
        });
        QVERIFY(!Confirm(QStringLiteral("Change?"), details));
        QCOMPARE(before, details);
        QVERIFY(linesVisible);
        QCOMPARE(shownText.split(QLatin1Char('\n')), given);
        QVERIFY2(screen.contains(box),
            qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                           .arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height())
                           .arg(screen.width())
                           .arg(screen.height())));
    }

    // Title, icon, buttons, and a lone carriage return shown as a line break.
    void lookOfTheBox()
    {
        QString title;
        QString text;
        QStringList captions;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Enqueue([&](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            for (QAbstractButton* button : box.buttons())
                if (button->isVisible())
                    captions << button->text();
            clickDefault(box);
        });
        QCOMPARE(MessageDlg(QStringLiteral("first\rsecond"), TMsgDlgType::Confirmation,
                     { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel }, TMsgDlgBtn::OK, TMsgDlgBtn::Cancel,
                     TMsgDlgBtn::Cancel),
            mrOk);
        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(text, QStringLiteral("first\nsecond"));
        QCOMPARE(icon, QMessageBox::Question);
        QVERIFY(
            captions.contains(QStringLiteral("OK")) && captions.contains(QStringLiteral("Cancel")));
        QCOMPARE(ShownMessages(), QStringList { QStringLiteral("Confirm: first\rsecond") });
    }

    void plainBoxHasTheGivenCaption()
    {
        Enqueue(PressKey(Qt::Key_Escape));
        ShowMessageBox(QStringLiteral("failed to launch web browser"), QStringLiteral("Stampkin"));
        QCOMPARE(ShownMessages(),
            QStringList { QStringLiteral("Stampkin: failed to launch web browser") });
    }

    // The two error boxes of the error handler, "Drive not ready" and the
    // default display, look alike: the same icon and the same OK button.
    void errorBoxesLookAlike()
    {
        struct Look {
            QMessageBox::Icon icon;
            QMessageBox::StandardButtons standard;
            QStringList captions;
            bool iconsOnButtons;
        };
        QList<Look> looks;
        auto take = [&looks](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            Look look { box.icon(), box.standardButtons(), {}, false };
            for (QAbstractButton* button : box.buttons()) {
                look.captions.append(button->text());
                look.iconsOnButtons = look.iconsOnButtons || !button->icon().isNull();
            }
            looks.append(look);
            clickDefault(box);
        };
        Enqueue(take);
        ShowError(QStringLiteral("Drive not ready"));
        Enqueue(take);
        ShowMessageBox(
            QStringLiteral("Invalid filename."), QStringLiteral("Stampkin"), QMessageBox::Critical);
        QCOMPARE(looks.size(), 2);
        QCOMPARE(looks[0].icon, QMessageBox::Critical);
        QCOMPARE(looks[1].icon, looks[0].icon);
        QCOMPARE(looks[1].standard, looks[0].standard);
        QCOMPARE(looks[1].captions, looks[0].captions);
        QCOMPARE(looks[1].iconsOnButtons, looks[0].iconsOnButtons);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
