// SPDX-License-Identifier: GPL-3.0-or-later
// The Adjust Dates dialog on a real desktop, X11 and Wayland: opened by its
// real shortcut over the window, with the keyboard, and answering real keys
// while its preview of many files still fills.
#include <QCheckBox>
#include <QRadioButton>

#include "adjustdates/adjustdatesdialog.h"
#include "desktopfixture.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {
// Enough files that, one a turn, the preview takes seconds to fill.
constexpr int ManyFiles = 30'000;
const QDateTime Made = QDateTime(QDate(2010, 1, 1), QTime(12, 0));
} // namespace

class TestDesktopAdjust : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { REQUIRE_DESKTOP(); }
    void cleanup() { TAdjustDatesDialog::SetFillSliceMsForTest(-1); }

    void answersKeysWhileFilling()
    {
        WindowFixture fixture;
        for (int i = 0; i < ManyFiles; ++i)
            fixture.MakeFile(QStringLiteral("f%1.txt").arg(i), Made);
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        TAdjustDatesDialog::SessionSettings() = TAdjustSettings {};
        TAdjustDatesDialog::SetFillSliceMsForTest(0);

        QString fault = QStringLiteral("never shown");
        Enqueue([&](QDialog& shown) {
            auto& dialog = static_cast<TAdjustDatesDialog&>(shown);
            fault = Desktop::NotOverWindow(dialog, window);
            if (fault.isEmpty() && !QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 10000))
                fault = QStringLiteral("it did not take the keyboard");
            // A source by its letter: the preview starts anew and still fills.
            if (fault.isEmpty() && dialog.Filled())
                fault = QStringLiteral("the preview filled before a key could be sent");
            if (fault.isEmpty() && !Desktop::Key(QStringLiteral("alt+p")))
                fault = QStringLiteral("the keys could not be sent");
            if (fault.isEmpty()
                && !QTest::qWaitFor([&] { return dialog.SourceMedia->isChecked(); }, 5000))
                fault = QStringLiteral("Alt+P did not choose the photo's date");
            // Escape closes it before the preview is done.
            if (fault.isEmpty() && dialog.Filled())
                fault = QStringLiteral("the preview filled before Escape could be sent");
            if (fault.isEmpty() && !Desktop::Key(QStringLiteral("Escape")))
                fault = QStringLiteral("the keys could not be sent");
            if (fault.isEmpty() && !QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000))
                fault = QStringLiteral("Escape did not close it");
            if (dialog.isVisible())
                dialog.close();
        });
        QVERIFY(Desktop::Key(QStringLiteral("ctrl+j")));
        QTRY_COMPARE_WITH_TIMEOUT(Pending(), 0, 10000);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Cancelled: the files are as they were, and its choice kept.
        QCOMPARE(ModificationTime(fixture.Path(QStringLiteral("f0.txt"))), Made);
        QCOMPARE(TAdjustDatesDialog::SessionSettings().source, TAdjustSource::FromMedia);
        QCOMPARE(UnansweredCount(), 0);
    }
};

STAMPKIN_DESKTOP_TEST_MAIN(TestDesktopAdjust)
#include "tst_desktopadjust.moc"
