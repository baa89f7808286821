// SPDX-License-Identifier: GPL-3.0-or-later
// The window's decisions without a window: which key goes where, which file
// the suggestion takes, what the Change question says.
#include <QTest>

#include "mainwindow/logic/changewords.h"
#include "mainwindow/logic/keyrules.h"
#include "mainwindow/logic/suggestedvalue.h"

using KeyRules::TRoute;

// Tables of inputs and expected answers drive these tests: a slot ending in _data fills the rows,
// and QtTest runs the slot of the same name once per row, where the values are fetched by column
// name and compared with the result of one call. The functions under test get all they need as
// arguments, so the rows share no state and their order does not matter. Keys and modes travel as
// int and are turned back into their types just before the call; the two enums declared here are
// column types themselves.
Q_DECLARE_METATYPE(KeyRules::TRoute)
Q_DECLARE_METATYPE(Suggestion::TSource)

class TestWindowLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected key is the upper-case letter's code, as Qt numbers its letter keys, and 0
    // stands for a caption without an accelerator.
    void acceleratorKey_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::newRow("first letter") << "&Files" << int(Qt::Key_F);
        QTest::newRow("inside") << "File &Path" << int(Qt::Key_P);
        QTest::newRow("lower case") << "Dri&ve" << int(Qt::Key_V);
        QTest::newRow("second letter") << "E&xit" << int(Qt::Key_X);
        QTest::newRow("two blanks after") << "&Set  Date/Time" << int(Qt::Key_S);
        QTest::newRow("none") << "No Change" << 0;
        // A doubled ampersand has to be consumed as a pair. Here the first two are literal text
        // and the third marks B; taking the second one for a marker would find the blank after it
        // instead.
        QTest::newRow("doubled is an ampersand") << "A && &B" << int(Qt::Key_B);
        QTest::newRow("only doubled") << "A && B" << 0;
        // Nothing follows the marker here, so the answer is 0 and the scan must not look past the
        // end of the caption.
        QTest::newRow("at the end") << "Tail&" << 0;
        // A blank cannot be an accelerator: the result is 0, not the blank's own code, 0x20.
        QTest::newRow("before a blank") << "& x" << 0;
        // Letters outside A to Z count too. U+00C4 is its own key code in Qt, so the expected
        // value is the character's number.
        QTest::newRow("translated letter") << QStringLiteral("&\u00c4ndern") << 0xc4;
        QTest::newRow("translated lower case") << QStringLiteral("Da&tei") << int(Qt::Key_T);
        QTest::newRow("first marker counts") << "&Ab&c" << int(Qt::Key_A);
    }
    void acceleratorKey()
    {
        QFETCH(QString, caption);
        QFETCH(int, key);
        QCOMPARE(KeyRules::AcceleratorKey(caption), key);
    }

    // Both columns hold a key and its modifiers combined in one int. The rows that stay guard
    // against matching too loosely: an alias applies to its exact modifiers.
    void canonical_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("standsFor");
        QTest::newRow("Ctrl+Q is Alt+X") << (Qt::ControlModifier | Qt::Key_Q).toCombined()
                                         << (Qt::AltModifier | Qt::Key_X).toCombined();
        QTest::newRow("F5 is Ctrl+R") << QKeyCombination(Qt::Key_F5).toCombined()
                                      << (Qt::ControlModifier | Qt::Key_R).toCombined();
        QTest::newRow("Shift+F10 is the Menu key") << (Qt::ShiftModifier | Qt::Key_F10).toCombined()
                                                   << QKeyCombination(Qt::Key_Menu).toCombined();
        // Qt sets the keypad flag on keys from the number pad, and with it the combination would
        // not equal a plain Key_Enter. The flag goes, but the key does not become Key_Return,
        // which is why the routing table below has rows for both.
        QTest::newRow("keypad Enter loses the keypad flag")
            << (Qt::KeypadModifier | Qt::Key_Enter).toCombined()
            << QKeyCombination(Qt::Key_Enter).toCombined();
        QTest::newRow("Ctrl+Shift+Q stays")
            << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Q).toCombined()
            << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Q).toCombined();
        QTest::newRow("Ctrl+F5 stays") << (Qt::ControlModifier | Qt::Key_F5).toCombined()
                                       << (Qt::ControlModifier | Qt::Key_F5).toCombined();
        QTest::newRow("F10 stays") << QKeyCombination(Qt::Key_F10).toCombined()
                                   << QKeyCombination(Qt::Key_F10).toCombined();
        QTest::newRow("Alt+X stays") << (Qt::AltModifier | Qt::Key_X).toCombined()
                                     << (Qt::AltModifier | Qt::Key_X).toCombined();
    }
    void canonical()
    {
        QFETCH(int, pressed);
        QFETCH(int, standsFor);
        QCOMPARE(
            KeyRules::Canonical(QKeyCombination::fromCombined(pressed)).toCombined(), standsFor);
    }

    // focus: "" elsewhere, "button" a radio button, "push" a push button,
    // "text" a text field.
    void route_data()
    {
        // The last three bool columns are facts the caller has already found out: whether Change
        // can be pressed, whether the key is a shortcut, and whether its letter belongs to a
        // caption. The rows check which fact wins when several hold.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("changeEnabled");
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<TRoute>("route");
        const int enter = QKeyCombination(Qt::Key_Return).toCombined();
        const int keypadEnter = QKeyCombination(Qt::Key_Enter).toCombined();
        QTest::newRow("Enter presses Change")
            << enter << "" << true << false << false << TRoute::DefaultButton;
        QTest::newRow("keypad Enter presses Change")
            << keypadEnter << "" << true << false << false << TRoute::DefaultButton;
        QTest::newRow("Enter on a radio button presses Change")
            << enter << "button" << true << false << false << TRoute::DefaultButton;
        QTest::newRow("Enter with Change disabled goes to the control")
            << enter << "" << false << false << false << TRoute::None;
        // Change is enabled here, yet a focused push button keeps Enter for itself; a radio
        // button, two rows up, does not.
        QTest::newRow("Enter on a push button is the button's")
            << enter << "push" << true << false << false << TRoute::None;
        // The loop adds three rows, named from the format string, such as Shift+Enter. A modifier
        // takes Enter away from Change even though it is enabled.
        for (auto [name, modifier] : { std::pair { "Shift", Qt::ShiftModifier },
                 std::pair { "Ctrl", Qt::ControlModifier }, std::pair { "Alt", Qt::AltModifier } })
            QTest::addRow("%s+Enter goes to the control", name)
                << (modifier | Qt::Key_Return).toCombined() << "" << true << false << false
                << TRoute::None;
        QTest::newRow("a shortcut key") << (Qt::ControlModifier | Qt::Key_A).toCombined() << ""
                                        << true << true << false << TRoute::Shortcut;
        // Focus outranks the shortcut flag for this key: shortcut is true, but the route is None
        // so that the field receives it.
        QTest::newRow("Ctrl+Z in a text field is the field's undo")
            << (Qt::ControlModifier | Qt::Key_Z).toCombined() << "text" << true << true << false
            << TRoute::None;
        QTest::newRow("Ctrl+Z elsewhere is the window's")
            << (Qt::ControlModifier | Qt::Key_Z).toCombined() << "" << true << true << false
            << TRoute::Shortcut;
        QTest::newRow("other shortcuts in a text field are the window's")
            << (Qt::ControlModifier | Qt::Key_A).toCombined() << "text" << true << true << false
            << TRoute::Shortcut;
        // Shortcut and letter are both true, and the shortcut wins. Change being disabled makes no
        // difference, as that matters for Enter.
        QTest::newRow("a shortcut before its letter")
            << (Qt::AltModifier | Qt::Key_C).toCombined() << "push" << false << true << true
            << TRoute::Shortcut;
        QTest::newRow("Alt and a letter") << (Qt::AltModifier | Qt::Key_P).toCombined() << ""
                                          << true << false << true << TRoute::Accelerator;
        QTest::newRow("a letter alone on a push button")
            << QKeyCombination(Qt::Key_M).toCombined() << "push" << true << false << true
            << TRoute::Accelerator;
        QTest::newRow("a letter alone on a radio button")
            << QKeyCombination(Qt::Key_M).toCombined() << "button" << true << false << true
            << TRoute::Accelerator;
        // Same key and flags as the two rows before; without a button in focus the letter has to
        // reach the control as text.
        QTest::newRow("a letter alone elsewhere is typed")
            << QKeyCombination(Qt::Key_M).toCombined() << "" << true << false << true
            << TRoute::None;
        QTest::newRow("Ctrl and a letter is no accelerator")
            << (Qt::ControlModifier | Qt::Key_P).toCombined() << "button" << true << false << true
            << TRoute::None;
        // Alt alone is not enough: with letter false the key is left to the control.
        QTest::newRow("Alt and a letter no caption has")
            << (Qt::AltModifier | Qt::Key_K).toCombined() << "" << true << false << false
            << TRoute::None;
        QTest::newRow("F10 opens the menu bar") << QKeyCombination(Qt::Key_F10).toCombined() << ""
                                                << true << false << false << TRoute::MenuBar;
        QTest::newRow("Ctrl+F10 does not") << (Qt::ControlModifier | Qt::Key_F10).toCombined() << ""
                                           << true << false << false << TRoute::None;
        QTest::newRow("the Menu key opens the popup")
            << QKeyCombination(Qt::Key_Menu).toCombined() << "" << true << false << false
            << TRoute::Popup;
        QTest::newRow("Escape does nothing") << QKeyCombination(Qt::Key_Escape).toCombined() << ""
                                             << true << false << false << TRoute::None;
    }
    void route()
    {
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(bool, changeEnabled);
        QFETCH(bool, shortcut);
        QFETCH(bool, letter);
        QFETCH(TRoute, route);
        // The members are filled in order: any button, push button, text field. So "push" gives
        // true, true, false, "button" gives true, false, false, and an empty focus gives three
        // times false.
        const KeyRules::TFocus where { focus == QLatin1String("button")
                || focus == QLatin1String("push"),
            focus == QLatin1String("push"), focus == QLatin1String("text") };
        QCOMPARE(KeyRules::RouteOf(
                     QKeyCombination::fromCombined(key), where, changeEnabled, shortcut, letter),
            route);
    }

    void source_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasCurrent");
        QTest::addColumn<Suggestion::TSource>("source");
        using S = Suggestion::TSource;
        // With No Change the current file decides: its presence gives CurrentFile, its absence, in
        // the next row, falls back to Now. Specified and Lowest give the same source either way.
        QTest::newRow("No Change, current file") << int(smNoChange) << true << S::CurrentFile;
        QTest::newRow("No Change, no file") << int(smNoChange) << false << S::Now;
        QTest::newRow("Specified keeps") << int(smSpecified) << true << S::Kept;
        QTest::newRow("Specified keeps without files") << int(smSpecified) << false << S::Kept;
        QTest::newRow("Lowest") << int(smLowest) << true << S::LowestFile;
        QTest::newRow("Lowest without current") << int(smLowest) << false << S::LowestFile;
        QTest::newRow("Highest") << int(smHighest) << true << S::HighestFile;
        QTest::newRow("Now ignores the file") << int(smNow) << true << S::Now;
    }
    void source()
    {
        QFETCH(int, mode);
        QFETCH(bool, hasCurrent);
        QFETCH(Suggestion::TSource, source);
        QCOMPARE(Suggestion::SourceOf(TSetMode(mode), hasCurrent), source);
    }

    // Zero selected means all files, one takes the singular and more take the plural. A carriage
    // return, not a newline, separates the two lines of the question.
    void changeQuestion_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("question");
        QTest::newRow("none") << 0 << "Change date/time for all files\rto: 01/05/2001 10:00:00";
        QTest::newRow("one") << 1 << "Change date/time for selected file\rto: 01/05/2001 10:00:00";
        QTest::newRow("two") << 2 << "Change date/time for selected files\rto: 01/05/2001 10:00:00";
        // The number selected does not appear in the text, so 1000 reads the same as 2.
        QTest::newRow("many") << 1000
                              << "Change date/time for selected files\rto: 01/05/2001 10:00:00";
    }
    void changeQuestion()
    {
        QFETCH(int, selected);
        QFETCH(QString, question);
        // Date and time go in as finished text and must come out unchanged; the same pair serves
        // all rows, leaving the count as the one thing that varies.
        QCOMPARE(ChangeWords::Question(
                     selected, QStringLiteral("01/05/2001"), QStringLiteral("10:00:00")),
            question);
    }
};

// Runs without a GUI application object, so the tests need no display; code that creates a widget
// cannot be tested here.
QTEST_GUILESS_MAIN(TestWindowLogic)
#include "tst_windowlogic.moc"
