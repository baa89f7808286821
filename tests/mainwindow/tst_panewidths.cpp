// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "mainwindow/panewidths.h"

// Checks the rule that fits the folder pane's width into the left panel. The pane gets at least
// 220, but the file side keeps 170 and wins when both do not fit: a panel of 380 gives 210. The
// result never drops below 0. Each row feeds one pair of widths to CheckedDirWidth.
class TestPaneWidths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<int>("dirWidth");
        QTest::addColumn<int>("leftWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("design") << 220 << 393 << 220;
        QTest::newRow("too narrow") << 100 << 393 << 220;
        QTest::newRow("folder side wide enough") << 223 << 393 << 223;
        QTest::newRow("file side too narrow") << 300 << 393 << 223;
        QTest::newRow("file side exactly 170") << 230 << 400 << 230;
        QTest::newRow("wide window keeps a wide pane") << 600 << 1000 << 600;
        QTest::newRow("both limits fit at 390") << 10 << 390 << 220;
        QTest::newRow("narrow panel: file side wins") << 220 << 380 << 210;
        QTest::newRow("narrower than 170: no negative width") << 220 << 150 << 0;
    }
    void rule()
    {
        QFETCH(int, dirWidth);
        QFETCH(int, leftWidth);
        QFETCH(int, expected);
        QCOMPARE(CheckedDirWidth(dirWidth, leftWidth), expected);
    }
};

// Plain integers need no window system, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPaneWidths)
#include "tst_panewidths.moc"
