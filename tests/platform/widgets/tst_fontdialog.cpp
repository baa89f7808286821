// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "platform/core/guard.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fontdialog.h"
#include "platform/widgets/fontutil.h"

using namespace ModalTestHooks;

namespace {

// What the user sees and does in the running dialog. Each step is recorded,
// and the dialog is always closed in the end, so that no check can leave it
// open.
struct DialogRun {
    QFontDialog* dialog = nullptr;
    QComboBox* colorBox = nullptr;
    QPushButton* applyButton = nullptr;

    void choose(const QFont& font) const { dialog->setCurrentFont(font); }
    void chooseColor(const QString& name) const
    {
        if (colorBox)
            colorBox->setCurrentIndex(colorBox->findText(name));
    }
    void apply() const
    {
        if (applyButton)
            applyButton->click();
    }
};

// Enqueues an answer for the next font dialog: steps run inside it, then
// the dialog is accepted (OK) or rejected (Cancel).
void answerFontDialog(std::function<void(DialogRun&)> steps, bool accept)
{
    Enqueue([steps = std::move(steps), accept](QDialog& dialog) {
        DialogRun run;
        run.dialog = qobject_cast<QFontDialog*>(&dialog);
        if (run.dialog) {
            run.colorBox = dialog.findChild<QComboBox*>(QLatin1String(FontDialogColorBoxName));
            run.applyButton
                = dialog.findChild<QPushButton*>(QLatin1String(FontDialogApplyButtonName));
            steps(run);
        }
        accept ? dialog.accept() : dialog.reject();
    });
}

// The dialog's three lists, in their order on screen: face, style, size.
QListView* dialogList(const QFontDialog& dialog, int which)
{
    return dialog.findChildren<QListView*>().value(which);
}

QString listed(const QFontDialog& dialog, int which)
{
    const QListView* list = dialogList(dialog, which);
    return list ? list->currentIndex().data().toString() : QString();
}

// Clicks a face in the face list, as the user does.
bool clickFace(const QFontDialog& dialog, const QString& face)
{
    QListView* list = dialogList(dialog, 0);
    if (!list)
        return false;
    const QModelIndexList found = list->model()->match(
        list->model()->index(0, 0), Qt::DisplayRole, face, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->scrollTo(found.first());
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
    return list->currentIndex() == found.first();
}

bool installed(const QString& family)
{
    return QFontDatabase::families().contains(family);
}

QFont chosenFont(
    const QString& family, int points, bool bold, bool italic, bool underline, bool strikeOut)
{
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

} // namespace

class TestFontDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Clear();
        SetCloseUnanswered(true);
    }
    void cleanup()
    {
        QCOMPARE(UnansweredCount(), 0);
        SetExceptionHandler(nullptr);
    }

    // Only bold is stored, so a chosen weight from Semibold (600) up is bold:
    // saved as Bold=1 and shown bold again when read back.
    void weightCountsAsBold_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Light") << int(QFont::Light) << false;
        QTest::newRow("Normal") << int(QFont::Normal) << false;
        QTest::newRow("Medium (500)") << int(QFont::Medium) << false;
        QTest::newRow("Semibold (600)") << int(QFont::DemiBold) << true;
        QTest::newRow("Bold") << int(QFont::Bold) << true;
        QTest::newRow("Black") << int(QFont::Black) << true;
    }
    void weightCountsAsBold()
    {
        QFETCH(int, weight);
        QFETCH(bool, bold);
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setWeight(QFont::Weight(weight));
        QCOMPARE(IsBold(chosen), bold);
        const TFontSpec stored { QStringLiteral("DejaVu Sans"), 13, clWindowText, IsBold(chosen) };
        QCOMPARE(IsBold(ToQFont(stored)), bold);
    }

    // Apply writes the choice into Font before the handler runs; Cancel
    // afterwards keeps what was applied.
    void applyThenCancel()
    {
        TFontDialog dialog(TFontDialog::WithEffects);
        TFontSpec seenByHandler;
        int applied = 0;
        dialog.SetApplyHandler([&] {
            seenByHandler = dialog.Font();
            ++applied;
        });
        answerFontDialog(
            [](DialogRun& run) {
                run.choose(chosenFont(QStringLiteral("DejaVu Serif"), 14, true, true, true, true));
                run.chooseColor(QStringLiteral("Red"));
                run.apply();
                run.choose(
                    chosenFont(QStringLiteral("DejaVu Sans Mono"), 20, false, false, false, false));
            },
            false);
        QVERIFY(!dialog.Execute());
        const TFontSpec applied14 { QStringLiteral("DejaVu Serif"), 19, 0x0000FF, true, true, true,
            true };
        QCOMPARE(applied, 1);
        QCOMPARE(seenByHandler, applied14);
        QCOMPARE(dialog.Font(), applied14);
    }

    // OK takes face, size and style, and the colour only when the user
    // changed it in this run.
    void okTakesTheChoice_data()
    {
        QTest::addColumn<QString>("colorChoice");
        QTest::addColumn<quint32>("expectedColor");
        QTest::newRow("colour unchanged") << QString() << quint32(0x123456);
        QTest::newRow("colour changed") << QStringLiteral("Navy") << quint32(0x800000);
        QTest::newRow("window text chosen") << QStringLiteral("Window Text") << clWindowText;
    }
    void okTakesTheChoice()
    {
        QFETCH(QString, colorChoice);
        QFETCH(quint32, expectedColor);
        TFontDialog dialog(TFontDialog::WithEffects);
        dialog.Font().color = 0x123456; // none of the listed colours
        answerFontDialog(
            [colorChoice](DialogRun& run) {
                run.choose(
                    chosenFont(QStringLiteral("Liberation Serif"), 12, true, false, false, true));
                if (!colorChoice.isEmpty())
                    run.chooseColor(colorChoice);
            },
            true);
        QVERIFY(dialog.Execute());
        const TFontSpec expected { QStringLiteral("Liberation Serif"), 16, expectedColor, true,
            false, false, true };
        QCOMPARE(dialog.Font(), expected);
    }

    // Opening and pressing OK changes nothing, though "Arial" is not
    // installed and the dialog shows the face that stands in for it, and a
    // height that is no whole number of points shows rounded.
    void okWithoutChangesKeepsTheFont_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("ppi");
        QTest::addColumn<int>("shownPoints");
        QTest::newRow("13 px at 96") << 13 << 96.0 << 10;
        QTest::newRow("14 px at 96") << 14 << 96.0 << 11; // 11 pt would be 15 px
        QTest::newRow("13 px at 120") << 13 << 120.0 << 8;
    }
    void okWithoutChangesKeepsTheFont()
    {
        QFETCH(int, height);
        QFETCH(double, ppi);
        QFETCH(int, shownPoints);
        TFontDialog dialog(TFontDialog::WithEffects);
        dialog.SetPixelsPerInch(ppi);
        dialog.Font().height = height;
        const TFontSpec before = dialog.Font();
        int pointsShown = 0;
        answerFontDialog(
            [&](DialogRun& run) { pointsShown = run.dialog->currentFont().pointSize(); }, true);
        QVERIFY(dialog.Execute());
        QCOMPARE(pointsShown, shownPoints);
        QCOMPARE(dialog.Font(), before);
    }

    // The dialog opens on the face, style and size that the controls show:
    // "Arial" as the face that stands in for it, and the face's own name for
    // the style (a regular style called "Book" too), never Qt's default face
    // and its first style.
    void opensOnWhatTheControlsShow_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("style");
        QTest::newRow("Arial") << "Arial" << false << false << "Regular";
        QTest::newRow("Arial bold italic") << "Arial" << true << true << "Bold Italic";
        QTest::newRow("DejaVu Sans") << "DejaVu Sans" << false << false << "Book";
        QTest::newRow("DejaVu Sans italic") << "DejaVu Sans" << false << true << "Oblique";
    }
    void opensOnWhatTheControlsShow()
    {
        QFETCH(QString, face);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, style);
        TFontDialog dialog(TFontDialog::WithEffects);
        dialog.SetPixelsPerInch(96);
        dialog.Font().name = face;
        dialog.Font().bold = bold;
        dialog.Font().italic = italic;
        const QString shownFace = QFontInfo(ToQFont(dialog.Font())).family();
        if (!installed(shownFace) || !QFontDatabase::styles(shownFace).contains(style))
            QSKIP("the fonts of this test are not installed");
        QString listedFace;
        QString listedStyle;
        QString listedSize;
        answerFontDialog(
            [&](DialogRun& run) {
                listedFace = listed(*run.dialog, 0);
                listedStyle = listed(*run.dialog, 1);
                listedSize = listed(*run.dialog, 2);
            },
            true);
        const TFontSpec before = dialog.Font();
        QVERIFY(dialog.Execute());
        QCOMPARE(listedFace, shownFace);
        QCOMPARE(listedStyle, style);
        QCOMPARE(listedSize, QStringLiteral("10"));
        QCOMPARE(dialog.Font(), before);
    }

    // A new face keeps the style the user chose, as far as the face has it;
    // Qt's dialog alone would take the face's first style.
    void newFaceKeepsTheStyle_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("boldAfter");
        QTest::addColumn<bool>("italicAfter");
        QTest::newRow("regular to Book") << false << false << "DejaVu Sans"
                                         << "Book" << false << false;
        QTest::newRow("bold") << true << false << "DejaVu Serif"
                              << "Bold" << true << false;
        QTest::newRow("italic to Oblique") << false << true << "DejaVu Sans"
                                           << "Oblique" << false << true;
        QTest::newRow("bold italic") << true << true << "Liberation Serif"
                                     << "Bold Italic" << true << true;
        QTest::newRow("no italic in the face") << false << true << "DejaVu Math TeX Gyre"
                                               << "Regular" << false << false;
    }
    void newFaceKeepsTheStyle()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, face);
        QFETCH(QString, style);
        QFETCH(bool, boldAfter);
        QFETCH(bool, italicAfter);
        if (!installed(face) || !installed(QStringLiteral("Liberation Sans")))
            QSKIP("the fonts of this test are not installed");
        TFontDialog dialog(TFontDialog::WithoutEffects);
        dialog.SetPixelsPerInch(96);
        dialog.Font() = { QStringLiteral("Liberation Sans"), 16, clWindowText, bold, italic };
        bool clicked = false;
        QString listedStyle;
        answerFontDialog(
            [&](DialogRun& run) {
                clicked = clickFace(*run.dialog, face);
                listedStyle = listed(*run.dialog, 1);
            },
            true);
        QVERIFY(dialog.Execute());
        QVERIFY(clicked);
        QCOMPARE(listedStyle, style);
        const TFontSpec expected { face, 16, clWindowText, boldAfter, italicAfter };
        QCOMPARE(dialog.Font(), expected);
    }

    // Both dialogs show a sample of the font, the date/time one too, whose
    // sample shares its row with the effects it does not offer.
    void sampleShown_data()
    {
        QTest::addColumn<bool>("effects");
        QTest::newRow("file info") << true;
        QTest::newRow("date/time") << false;
    }
    void sampleShown()
    {
        QFETCH(bool, effects);
        TFontDialog dialog(effects ? TFontDialog::WithEffects : TFontDialog::WithoutEffects);
        dialog.Font().height = 24;
        bool visible = false;
        int height = 0;
        int textHeight = 0;
        answerFontDialog(
            [&](DialogRun& run) {
                const auto* sample
                    = run.dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
                QVERIFY(sample);
                visible = sample->isVisible();
                height = sample->height();
                textHeight = sample->fontMetrics().height();
            },
            false);
        dialog.Execute();
        QVERIFY(visible);
        QVERIFY2(height >= textHeight,
            qPrintable(
                QStringLiteral("sample %1 px high for a %2 px text").arg(height).arg(textHeight)));
    }

    // Without effects there is no colour box and no underline or strike-out
    // to tick; the Apply button is there only with a handler.
    void whatTheDialogOffers_data()
    {
        QTest::addColumn<bool>("effects");
        QTest::addColumn<bool>("handler");
        QTest::newRow("file info") << true << true;
        QTest::newRow("date/time") << false << true;
        QTest::newRow("no handler") << true << false;
    }
    void whatTheDialogOffers()
    {
        QFETCH(bool, effects);
        QFETCH(bool, handler);
        TFontDialog dialog(effects ? TFontDialog::WithEffects : TFontDialog::WithoutEffects);
        if (handler)
            dialog.SetApplyHandler([] {});
        bool colorBoxShown = false;
        int checkBoxesShown = 0;
        bool applyShown = false;
        answerFontDialog(
            [&](DialogRun& run) {
                colorBoxShown = run.colorBox && run.colorBox->isVisible();
                const auto checkBoxes = run.dialog->findChildren<QCheckBox*>();
                for (const QCheckBox* checkBox : checkBoxes)
                    checkBoxesShown += checkBox->isVisible() ? 1 : 0;
                applyShown = run.applyButton && run.applyButton->isVisible();
            },
            false);
        dialog.Execute();
        QCOMPARE(colorBoxShown, effects);
        QCOMPARE(checkBoxesShown, effects ? 2 : 0);
        QCOMPARE(applyShown, handler);
    }

    // The date/time font keeps no underline or strike-out even where the
    // chosen font has them, as the user cannot see or change them.
    void withoutEffectsStyleOnly()
    {
        TFontDialog dialog(TFontDialog::WithoutEffects);
        dialog.Font().color = 0x0000FF;
        answerFontDialog(
            [](DialogRun& run) {
                run.choose(chosenFont(QStringLiteral("DejaVu Sans"), 9, false, true, true, true));
            },
            true);
        QVERIFY(dialog.Execute());
        const TFontSpec expected { QStringLiteral("DejaVu Sans"), 12, 0x0000FF, false, true, false,
            false };
        QCOMPARE(dialog.Font(), expected);
    }

    // An error from the apply handler goes to the application's handler and
    // the dialog stays open.
    void applyErrorKeepsTheDialogOpen()
    {
        QStringList reported;
        SetExceptionHandler([&reported](const Exception& error) { reported << error.Message(); });
        TFontDialog dialog(TFontDialog::WithEffects);
        dialog.SetApplyHandler([] { throw Exception(QStringLiteral("cannot apply")); });
        bool openAfterApply = false;
        answerFontDialog(
            [&](DialogRun& run) {
                run.choose(
                    chosenFont(QStringLiteral("DejaVu Serif"), 10, false, false, false, false));
                run.apply();
                openAfterApply = run.dialog->isVisible();
            },
            false);
        QVERIFY(!dialog.Execute());
        QCOMPARE(reported, QStringList { QStringLiteral("cannot apply") });
        QVERIFY(openAfterApply);
        QCOMPARE(
            dialog.Font().name, QStringLiteral("DejaVu Serif")); // taken before the handler failed
    }
};

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
