// SPDX-License-Identifier: GPL-3.0-or-later
// The layer's own small controls on their own, where no window rule hides
// what they do: the timer's Enabled state and the splitter's drag limits.
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "platform/widgets/controls.h"

class TestControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Switching the timer to the state it has does nothing: a running timer
    // keeps its period, so a refresh in Now never delays the next tick.
    void timerKeepsItsPeriod()
    {
        TTimer timer(1000);
        QVERIFY(!timer.Enabled());
        timer.SetEnabled(true);
        QVERIFY(timer.Enabled());
        QCOMPARE(timer.PeriodStarts(), 1);
        timer.SetEnabled(true);
        QCOMPARE(timer.PeriodStarts(), 1);
        timer.SetEnabled(false);
        timer.SetEnabled(false);
        QVERIFY(!timer.Enabled());
        timer.SetEnabled(true);
        QCOMPARE(timer.PeriodStarts(), 2);
        QCOMPARE(timer.Interval(), 1000);
    }

    // A drag holds the left pane between MinSize and the container's width
    // less the bar and MinSize.
    void splitterDragLimits_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("width");
        QTest::newRow("far left") << -500 << TSplitter::MinSize;
        QTest::newRow("to just above the minimum") << -69 << 31;
        QTest::newRow("inside") << 50 << 150;
        QTest::newRow("far right") << 1000 << 400 - 3 - TSplitter::MinSize;
    }
    void splitterDragLimits()
    {
        QFETCH(int, dx);
        QFETCH(int, width);
        QWidget container;
        container.resize(400, 100);
        auto* aligner = new TAligner(&container, QMargins());
        auto* left = new QWidget(&container);
        left->resize(100, 100);
        auto* splitter = new TSplitter(left, aligner, &container);
        splitter->resize(3, 100);
        auto* rest = new QWidget(&container);
        aligner->Add(left, TAlign::Left);
        aligner->Add(splitter, TAlign::Left);
        aligner->Add(rest, TAlign::Client);
        aligner->Realign();
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QCOMPARE(splitter->x(), 100);

        QSignalSpy moved(splitter, &TSplitter::Moved);
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(1 + dx, 10),
            splitter->mapToGlobal(QPointF(1 + dx, 10)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1 + dx, 10));
        QCOMPARE(left->width(), width);
        QCOMPARE(splitter->x(), width);
        QCOMPARE(moved.count(), 1);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
