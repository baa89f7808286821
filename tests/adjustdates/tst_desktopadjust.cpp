// SPDX-License-Identifier: GPL-3.0-or-later
// The Adjust Dates dialog on a real desktop, X11 and Wayland: opened by its
// real shortcut over the window, with the keyboard, and answering real keys
// while its preview of many files still fills; and its times shown whole in
// the fonts the desktop gives it.
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScopeGuard>

#include "adjustdates/adjustdatesdialog.h"
#include "desktopfixture.h"
#include "platform/core/translations.h"
#include "previewfit.h"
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
    void cleanup()
    {
        TAdjustDatesDialog::SetFillSliceMsForTest(-1);
        LoadTranslations(QLocale::c());
    }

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

    void timesShownWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qreal>("fontScale");
        QTest::addColumn<TAdjustSource>("source");
        QTest::newRow("English") << "en" << 1.0 << TAdjustSource::Shift;
        QTest::newRow("German") << "de" << 1.0 << TAdjustSource::Shift;
        QTest::newRow("German, a larger font") << "de" << 1.5 << TAdjustSource::Shift;
        QTest::newRow("from the name, a larger font") << "en" << 1.5 << TAdjustSource::FromName;
    }

    // Opened from the menu over files whose times carry every digit of a
    // fraction, the dialog at the size it opens with shows each current and
    // new time whole, and a camera's name pattern where the time came from,
    // in the desktop's font, in its language, however large.
    void timesShownWhole()
    {
        QFETCH(QString, language);
        QFETCH(qreal, fontScale);
        QFETCH(TAdjustSource, source);
        if (language != QLatin1String("en"))
            QVERIFY(LoadTranslations(QLocale(language)));
        const QFont desktopFont = QApplication::font();
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
        QFont font = desktopFont;
        font.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(font);

        WindowFixture fixture;
        // The widest months and hours, and fractions of nine digits.
        const struct {
            const char* name;
            struct timespec time;
        } files[] = {
            { "IMG_20181227_225838.jpg", { 1'545'951'518, 123'456'789 } },
            { "IMG_20180831_205838.jpg", { 1'535'749'118, 987'654'321 } },
            { "IMG_20190712_153000.jpg", { 1'562'945'400, 500'000'001 } },
        };
        for (const auto& file : files) {
            const QString name = QString::fromLatin1(file.name);
            fixture.MakeFile(name, Made);
            const struct timespec both[2] = { file.time, file.time };
            QCOMPARE(
                ::utimensat(AT_FDCWD, QFile::encodeName(fixture.Path(name)).constData(), both, 0),
                0);
        }
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        TAdjustDatesDialog::SessionSettings() = TAdjustSettings {};
        TAdjustDatesDialog::SessionSettings().source = source;
        // A shift keeps the fraction: the new times carry it as well.
        TAdjustDatesDialog::SessionSettings().shiftSeconds = -(12 * 3600 + 59 * 60 + 59);
        QList<int> columns { TAdjustPreviewModel::CurrentColumn, TAdjustPreviewModel::NewColumn };
        if (source == TAdjustSource::FromName)
            columns << TAdjustPreviewModel::OriginColumn;

        QString fault = QStringLiteral("never shown");
        Enqueue([&](QDialog& shown) {
            auto& dialog = static_cast<TAdjustDatesDialog&>(shown);
            if (!QTest::qWaitForWindowExposed(&dialog, 10000)
                || !QTest::qWaitFor([&] { return dialog.Filled(); }, 10000)) {
                fault = QStringLiteral("not shown and filled");
            } else if (dialog.Model->Changed() != int(std::size(files))) {
                fault = QStringLiteral("%1 files changed").arg(dialog.Model->Changed());
            } else {
                // Given the time the window system takes to settle its size.
                (void)QTest::qWaitFor(
                    [&] { return (fault = CutInPreview(dialog, columns)).isEmpty(); }, 2000);
                const QSize room = dialog.screen()->availableGeometry().size();
                if (fault.isEmpty()
                    && (dialog.width() > room.width() || dialog.height() > room.height()))
                    fault = QStringLiteral("the dialog is larger than the screen");
            }
            dialog.close();
        });
        window.MnuFileAdjustDates->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(Pending(), 0, 10000);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

STAMPKIN_DESKTOP_TEST_MAIN(TestDesktopAdjust)
#include "tst_desktopadjust.moc"
