// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools learn of the window's controls, read through Qt's
// accessibility interfaces as a screen reader reads them.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include "platform/widgets/drivecombobox.h"
#include "windowfixture.h"

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {
QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("date") << "DatePicker"
                              << "Date" << QAccessible::SpinBox;
        QTest::newRow("time") << "TimePicker"
                              << "Time" << QAccessible::SpinBox;
        QTest::newRow("mode group") << "GrpSetTo"
                                    << "Set Date/Time" << QAccessible::Grouping;
        QTest::newRow("change") << "BtnChange"
                                << "Change" << QAccessible::Button;
        QTest::newRow("exit") << "BtnClose"
                              << "Exit" << QAccessible::Button;
        QTest::newRow("folders") << "DirectoryListBox"
                                 << "Folders" << QAccessible::List;
        QTest::newRow("drive") << "DriveComboBox"
                               << "Drive" << QAccessible::ComboBox;
        QTest::newRow("files") << "FileListBox"
                               << "Files" << QAccessible::List;
        QTest::newRow("mask") << "FileMask"
                              << "File Mask" << QAccessible::EditableText;
    }
    void controlNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QAccessibleInterface* accessible = accessibleOf(window.findChild<QWidget*>(control));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->role(), role);
    }

    // The drive box says what it is and, as its value, the volume it shows;
    // its drop-down list is still reached through it.
    void driveBoxValue()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QAccessibleInterface* accessible = accessibleOf(window.DriveComboBox);
        QVERIFY(!window.DriveComboBox->currentText().isEmpty());
        QCOMPARE(accessible->text(QAccessible::Value), window.DriveComboBox->currentText());
        QCOMPARE(accessible->childCount(), 1);
        QCOMPARE(accessible->child(0)->object(), window.DriveComboBox->view());
        QCOMPARE(accessible->indexOfChild(accessible->child(0)), 0);
        QVERIFY(accessible->state().expandable);
        QVERIFY(!accessible->state().expanded);
        QVERIFY(accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(window.DriveComboBox->view()->isVisible());
        QVERIFY(accessible->state().expanded);
        window.DriveComboBox->hidePopup();
    }

    // Every control the keyboard reaches has a name, and none is named after
    // the data it shows (a path, a mask, a date).
    void everyControlNamed()
    {
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        int checked = 0;
        const auto widgets = window.findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            // A part that hands its focus to its control (a picker's edit)
            // is announced as that control.
            // The mode group's other items are reached by the arrow keys.
            const bool reached
                = (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(widget);
            if (!reached || widget->focusProxy() || !widget->isVisibleTo(&window))
                continue;
            QAccessibleInterface* accessible = accessibleOf(widget);
            QVERIFY(accessible);
            const QString name = accessible->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
            // A path, a mask or a date would show its slash, star or digits.
            static const QRegularExpression data(QStringLiteral("[*0-9]|^/"));
            QVERIFY2(!name.contains(data), qPrintable(name));
            ++checked;
        }
        // The pickers, five mode items, two buttons, two lists, the drive box
        // and the mask.
        QCOMPARE(checked, 13);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
