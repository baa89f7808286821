// SPDX-License-Identifier: GPL-3.0-or-later
// Every shipped translation (each .ts file the build compiles in): complete,
// every text the window, its menus and its popups show is the translation of
// a source text, the accelerator letters are unique and reach what their
// captions name, and every caption fits its control at the design size in
// the control's font, as the source texts do. Then German in particular, run
// under LANG=de_DE.UTF-8 (whether or not the machine has that system locale):
// its words, its message boxes, Qt's own dialogs, and the C locale bringing
// the English back.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QXmlStreamReader>

#include "about/aboutbox.h"
#include "adjustdates/adjustdatesdialog.h"
#include "mainwindow/logic/keyrules.h"
#include "platform/core/translations.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/drivecombobox.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

using namespace ModalTestHooks;

namespace {

struct TsMessage {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// An element's text, with the carriage returns lupdate writes as
// <byte value="xd"/>.
QString textOf(QXmlStreamReader& xml)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text
                += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16));
        else if (xml.isEndElement() && xml.name() != QLatin1String("byte"))
            break;
    }
    return text;
}

// A menu caption with its letter taken out, as the Files popup shows the
// File menu's items.
QString withoutLetter(QString caption)
{
    const qsizetype marker = caption.indexOf(QLatin1Char('&'));
    if (marker >= 0)
        caption.remove(marker, 1);
    return caption;
}

struct TsFile {
    QString language; // the TS element's, "de_DE"
    QList<TsMessage> messages;
};

// The .ts files the build compiles in, as CMake lists them.
QStringList tsFiles()
{
    return QStringLiteral(STAMPKIN_TS_FILES).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

TsFile readTs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TsFile ts;
    QList<TsMessage>& messages = ts.messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("TS")) {
            ts.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            TsMessage message { context, {}, {}, false };
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    message.source = textOf(xml);
                } else if (xml.name() == QLatin1String("translation")) {
                    message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                    message.translation = textOf(xml);
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages.append(message);
        }
    }
    return ts;
}

// One row for each .ts file, named by it.
void addTsRows()
{
    QTest::addColumn<QString>("tsFile");
    for (const QString& path : tsFiles())
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

// The texts of a translation as the window may show them, and the sources
// it translates differently: seen on screen, each of those is a text left
// in English.
struct TTranslatedTexts {
    QSet<QString> translations;
    QSet<QString> englishOnly;
};

TTranslatedTexts translatedTexts(const TsFile& ts)
{
    TTranslatedTexts texts;
    for (const TsMessage& message : ts.messages) {
        texts.translations << message.translation << withoutLetter(message.translation);
        if (message.translation != message.source)
            texts.englishOnly << message.source << withoutLetter(message.source);
    }
    // The program's name, the window's title, is the same in every language.
    texts.translations << TApplication::ProgramName();
    return texts;
}

// Where a caption does not fit across its control at the design size, in
// the control's font and within the style's own margins: which, and the
// width it needs against the width it has. (The design gives the heights.)
QStringList captionsThatDoNotFit(const QWidget& top, const QList<const QWidget*>& skipped)
{
    QStringList misfits;
    const auto check
        = [&misfits](const QWidget* control, const QString& caption, int needed, int has) {
              if (needed > has)
                  misfits.append(QStringLiteral("%1 \"%2\": needs %3, has %4")
                                     .arg(control->objectName(), caption)
                                     .arg(needed)
                                     .arg(has));
          };
    for (const QLabel* label : top.findChildren<QLabel*>()) {
        if (!skipped.contains(label) && !label->text().isEmpty() && !label->wordWrap())
            check(label, label->text(), label->sizeHint().width(), label->width());
    }
    for (const QGroupBox* group : top.findChildren<QGroupBox*>()) {
        if (group->title().isEmpty())
            continue;
        // Where the style puts the title, as wide as its text.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        check(group, group->title(), title.right() + 1, group->width());
    }
    for (const QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() || !button->isVisibleTo(&top))
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        QStyle* style = button->style();
        if (qobject_cast<const QRadioButton*>(button) || qobject_cast<const QCheckBox*>(button)) {
            // The text goes right of the indicator, to the button's edge.
            const QRect contents = style->subElementRect(qobject_cast<const QRadioButton*>(button)
                    ? QStyle::SE_RadioButtonContents
                    : QStyle::SE_CheckBoxContents,
                &option, button);
            check(button, button->text(), contents.left() + text, contents.right() + 1);
            continue;
        }
        // A push button's caption within the style's margins (its button
        // margin and frame on either side); a picture button's caption starts
        // right of its picture, and only its right margin counts.
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2
            + style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        const auto* picture = qobject_cast<const TBitBtn*>(button);
        const int needed
            = picture ? picture->CaptionRect().left() + text + margin : margin + text + margin;
        check(button, button->text(), needed, button->width());
    }
    return misfits;
}

// A caption as its control or item shows it: an action's text carries its
// shortcut after a tab.
QString captionOf(const QString& text)
{
    return text.section(QLatin1Char('\t'), 0, 0);
}

// Every caption the window shows in its controls, its menus and its popups,
// and the names it gives them for assistive tools, with what showed it.
QList<std::pair<QString, QString>> visibleCaptions(TMainWindow& window)
{
    QList<std::pair<QString, QString>> captions;
    captions.append({ QStringLiteral("window title"), window.windowTitle() });
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label != window.DirLabel)
            captions.append({ label->objectName(), label->text() });
    for (QGroupBox* group : window.findChildren<QGroupBox*>())
        captions.append({ group->objectName(), group->title() });
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        captions.append({ button->objectName(), button->text() });
    // What assistive tools say the controls are.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        captions.append(
            { control->objectName() + QLatin1String(" (name)"), control->accessibleName() });
        captions.append({ control->objectName() + QLatin1String(" (description)"),
            control->accessibleDescription() });
    }
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (!menu->title().isEmpty())
            captions.append({ menu->objectName(), menu->title() });
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu())
                captions.append({ item->objectName(), captionOf(item->text()) });
    }
    return captions;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!tsFiles().isEmpty());
        // From the environment, as the program does at start.
        QVERIFY(InstallTranslations());
    }
    // Each test of a language leaves the environment's (German) in place.
    void cleanup() { QVERIFY(InstallTranslations()); }

    // Each message has a finished text that keeps the source's
    // placeholders, and an accelerator where the source has one.
    void translationIsComplete_data() { addTsRows(); }
    void translationIsComplete()
    {
        QFETCH(QString, tsFile);
        const TsFile ts = readTs(tsFile);
        QVERIFY2(!ts.messages.isEmpty() && !ts.language.isEmpty(), qPrintable(tsFile));
        for (const TsMessage& message : ts.messages) {
            const QString where = message.context + QLatin1String(": ") + message.source;
            QVERIFY2(message.finished && !message.translation.isEmpty(), qPrintable(where));
            for (int n = 1; n <= 9; ++n) {
                const QString placeholder = QLatin1Char('%') + QString::number(n);
                QVERIFY2(message.source.contains(placeholder)
                        == message.translation.contains(placeholder),
                    qPrintable(where));
            }
            QCOMPARE(KeyRules::AcceleratorKey(message.translation) != 0,
                KeyRules::AcceleratorKey(message.source) != 0);
        }
    }

    void everyCaptionOfTheWindowIsTranslated_data() { addTsRows(); }
    void everyCaptionOfTheWindowIsTranslated()
    {
        QFETCH(QString, tsFile);
        const TsFile ts = readTs(tsFile);
        const TTranslatedTexts texts = translatedTexts(ts);
        QVERIFY(LoadTranslations(QLocale(ts.language)));
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        const auto captions = visibleCaptions(window);
        QVERIFY(captions.size() > 30);
        for (const auto& [name, caption] : captions) {
            if (caption.isEmpty())
                continue;
            const QString where = name + QLatin1String(": ") + caption;
            QVERIFY2(!texts.englishOnly.contains(caption), qPrintable(where));
            QVERIFY2(texts.translations.contains(caption), qPrintable(where));
        }
    }

    // At the design size, each caption of the window and of the about box
    // fits its control, in the source texts and in every translation.
    void captionsFitTheirControls_data()
    {
        addTsRows();
        QTest::newRow("source texts") << QString();
    }
    void captionsFitTheirControls()
    {
        QFETCH(QString, tsFile);
        if (tsFile.isEmpty())
            QVERIFY(!LoadTranslations(QLocale::c()));
        else
            QVERIFY(LoadTranslations(QLocale(readTs(tsFile).language)));
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.centralWidget()->width(), TMainWindow::DesignClientWidth);
        // The folder label shows a path shortened to its width.
        const QStringList misfits = captionsThatDoNotFit(window, { window.DirLabel });
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
        TAboutBox box;
        const QStringList aboutMisfits = captionsThatDoNotFit(box, {});
        QVERIFY2(aboutMisfits.isEmpty(), qPrintable(aboutMisfits.join(u'\n')));
        // The Adjust Dates dialog at the size it opens with, not widened
        // by its captions.
        TAdjustDatesDialog adjust(QByteArray("/"), {});
        const QSize designSize = adjust.size();
        adjust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&adjust));
        QCOMPARE(adjust.size(), designSize);
        const QStringList adjustMisfits = captionsThatDoNotFit(adjust, {});
        QVERIFY2(adjustMisfits.isEmpty(), qPrintable(adjustMisfits.join(u'\n')));
    }

    // The about box's words; its name, version, copyright and addresses are
    // the same in every language.
    void aboutBoxIsGerman()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("Über"));
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
        QCOMPARE(box.ProgComment->text(), QStringLiteral("Änderungsdatum von Dateien setzen"));
    }

    // The question, its buttons, a failure's error box and its buttons.
    void messageBoxesAreGerman()
    {
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        window.GrpSetTo->SetItemIndex(smNow);
        QStringList buttons;
        const auto buttonsThen = [&buttons](const QString& caption) {
            return [&buttons, caption](QDialog& dialog) {
                for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                    buttons.append(button->text());
                ClickButton(caption)(dialog);
            };
        };
        Enqueue(buttonsThen(QStringLiteral("Abbrechen")));
        window.MnuFileChange->trigger();
        // The answers, then Qt's own button for the details, in German too.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(
            buttons.mid(0, 2), (QStringList { QStringLiteral("OK"), QStringLiteral("Abbrechen") }));
        QVERIFY2(buttons.at(2).startsWith(QStringLiteral("Details einblenden")),
            qPrintable(buttons.at(2)));
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY2(ShownMessages().first().startsWith(
                     QStringLiteral("Bestätigen: Datum/Uhrzeit ändern für alle Dateien\rauf: ")),
            qPrintable(ShownMessages().first()));

        // The file goes after it was listed: its change fails.
        QVERIFY(QFile::remove(fixture.Path(QStringLiteral("a.txt"))));
        Clear();
        buttons.clear();
        window.GrpSetTo->SetItemIndex(smNow);
        Enqueue(ClickButton(QStringLiteral("OK")));
        Enqueue(buttonsThen(QStringLiteral("&Abbrechen")));
        window.MnuFileChange->trigger();
        // The pickers then follow the vanished file: the date's error, German too.
        QVERIFY2(ShownMessages().size() == 3, qPrintable(ShownMessages().join(u'|')));
        QCOMPARE(ShownMessages().at(1),
            QStringLiteral("Fehler: Datum/Uhrzeit konnte nicht geändert werden für\rDatei a.txt"
                           "\rDie Datei ist nicht mehr da."));
        QCOMPARE(buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("&Abbrechen") }));
        QCOMPARE(ShownMessages().at(2), QStringLiteral("Stampkin: Ungültiges Datum."));
    }

    // Within the window's controls and the menu bar, and within each menu,
    // no two captions share a letter; each letter reaches what its caption
    // names.
    // In the Adjust Dates dialog, in the source texts and every
    // translation, no two captions share a letter.
    void adjustDatesLettersAreUnique_data() { captionsFitTheirControls_data(); }
    void adjustDatesLettersAreUnique()
    {
        QFETCH(QString, tsFile);
        if (tsFile.isEmpty())
            QVERIFY(!LoadTranslations(QLocale::c()));
        else
            QVERIFY(LoadTranslations(QLocale(readTs(tsFile).language)));
        TAdjustDatesDialog dialog(QByteArray("/"), {});
        QStringList captions;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            captions << label->text();
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            captions << button->text();
        QMap<int, QString> letters;
        for (const QString& caption : captions) {
            const int key = KeyRules::AcceleratorKey(caption);
            if (key == 0)
                continue;
            QVERIFY2(!letters.contains(key),
                qPrintable(letters.value(key) + QLatin1String(" / ") + caption));
            letters.insert(key, caption);
        }
        // The four sources, the edit time, the zone, the time, the folder's
        // button, the extension, the added span and the preview's option.
        QVERIFY(letters.size() >= 11);
    }

    void lettersAreUniqueAndRouted_data() { addTsRows(); }
    void lettersAreUniqueAndRouted()
    {
        QFETCH(QString, tsFile);
        QVERIFY(LoadTranslations(QLocale(readTs(tsFile).language)));
        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2001, 5, 1), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        const QStringList windowCaptions { window.GrpDir->title(), window.LblDrive->text(),
            window.GrpFile->title(), window.LblMask->text(), window.LblDate->text(),
            window.LblTime->text(), window.GrpSetTo->title(), window.BtnChange->text(),
            window.BtnClose->text(), window.MnuFile->title(), window.MnuOptions->title(),
            window.MnuHelp->title() };
        QSet<int> letters;
        for (const QString& caption : windowCaptions) {
            const int key = KeyRules::AcceleratorKey(caption);
            QVERIFY2(key != 0, qPrintable(caption));
            QVERIFY2(!letters.contains(key), qPrintable(caption));
            letters.insert(key);
        }
        for (QMenu* menu : { window.MnuFile, window.MnuOptions, window.MnuOptFont, window.MnuHelp,
                 window.PopFiles, window.PopFileInfo, window.PopDate }) {
            QSet<int> items;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QString caption
                    = item->menu() ? item->menu()->title() : captionOf(item->text());
                // The Files popup's copies of the File menu's items have none.
                const int key = KeyRules::AcceleratorKey(caption);
                QVERIFY2(!items.contains(key), qPrintable(caption));
                if (key != 0)
                    items.insert(key);
            }
        }

        window.activateWindow();
        // The pickers take the focus only when they are enabled.
        window.GrpSetTo->SetItemIndex(smSpecified);
        const struct {
            QString caption;
            QWidget* reached;
        } controls[] = {
            { window.GrpDir->title(), window.DirectoryListBox },
            { window.LblDrive->text(), window.DriveComboBox },
            { window.GrpFile->title(), window.FileListBox },
            { window.LblMask->text(), window.FileMask },
            { window.LblDate->text(), window.DatePicker },
            { window.LblTime->text(), window.TimePicker },
            { window.GrpSetTo->title(), window.GrpSetTo->Button(window.GrpSetTo->ItemIndex()) },
        };
        for (const auto& control : controls) {
            window.BtnClose->setFocus();
            QTest::keyClick(window.BtnClose, Qt::Key(KeyRules::AcceleratorKey(control.caption)),
                Qt::AltModifier);
            QVERIFY2(QApplication::focusWidget() == control.reached, qPrintable(control.caption));
        }

        // The buttons' letters: Change asks its question, Exit closes.
        window.GrpSetTo->SetItemIndex(smNow);
        Clear();
        Enqueue(PressKey(Qt::Key_Escape));
        window.BtnChange->setFocus();
        QTest::keyClick(
            window.BtnChange, Qt::Key(KeyRules::AcceleratorKey(window.BtnChange->text())));
        QCOMPARE(ShownMessages().size(), 1);
        // The box took the activation with it.
        QApplication::setActiveWindow(&window);
        window.BtnClose->setFocus();
        QTest::keyClick(
            window.BtnClose, Qt::Key(KeyRules::AcceleratorKey(window.BtnClose->text())));
        QVERIFY(!window.isVisible());
        // The menu bar's letters open their menus.
        window.show();
        QApplication::setActiveWindow(&window);
        window.BtnClose->setFocus();
        QTest::keyClick(window.BtnClose,
            Qt::Key(KeyRules::AcceleratorKey(window.MnuOptions->title())), Qt::AltModifier);
        QCOMPARE(window.menuBar()->activeAction(), window.MnuOptions->menuAction());
    }

    // The German window's own words.
    void windowIsGerman()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.GrpFile->title(), QStringLiteral("Dat&eien"));
        QCOMPARE(window.MnuFileExit->text(), QStringLiteral("&Beenden\tAlt+X"));
        QCOMPARE(window.BtnChange->text(), QStringLiteral("Ä&ndern"));
    }

    // Qt's own font dialog, with the program's colour box and Apply button.
    void fontDialogIsGerman()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QStringList labels;
        QStringList groups;
        QStringList buttons;
        Enqueue([&](QDialog& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                labels.append(label->text());
            for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
                groups.append(group->title());
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                buttons.append(button->text());
            dialog.reject();
        });
        window.MnuOptFontFileInfo->trigger();
        QVERIFY2(labels.contains(QStringLiteral("&Schriftart")), qPrintable(labels.join(u'|')));
        QVERIFY(labels.contains(QStringLiteral("Fa&rbe:")));
        QVERIFY(groups.contains(QStringLiteral("Effekte")));
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(u'|')));
        QVERIFY(buttons.contains(QStringLiteral("Ü&bernehmen")));
    }

    // Last: with the C locale the source texts are back, untouched.
    void cLocaleShowsTheSourceTexts()
    {
        QVERIFY(!LoadTranslations(QLocale::c()));
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.GrpFile->title(), QStringLiteral("&Files"));
        QCOMPARE(window.MnuFileExit->text(), QStringLiteral("E&xit\tAlt+X"));
        QCOMPARE(MessageDialogTitle(TMsgDlgType::Confirmation), QStringLiteral("Confirm"));
        QVERIFY(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
