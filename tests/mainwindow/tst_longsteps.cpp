// SPDX-License-Identifier: GPL-3.0-or-later
// A long Lowest scan on a real desktop: a folder of hundreds of thousands of
// files, its progress dialog shown while the scan runs, and a real click on
// its Cancel, which leaves the mode at No Change with the pickers as that
// mode shows them.
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "mainwindow/walkprogress.h"
#include "platform/core/datetime.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filelistbox.h"
#include "desktopfixture.h"
#include "windowfixture.h"

namespace {
// Names enough that the scan still runs well after a click has arrived.
constexpr int ManyFiles = 600'000;
// Below every file system's limit of links to one file (ext4: 65,000).
constexpr int LinksPerFile = 50'000;

QProgressDialog* shownProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("WalkProgress"))
            return dialog;
    }
    return nullptr;
}
} // namespace

class TestLongSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_DESKTOP();
        QVERIFY(m_many.isValid());
        // The first file is the focused one, and the only one with its date;
        // the others are links to a few files of another date, quick to make,
        // each a name of its own to read.
        const QByteArray folder = QFile::encodeName(m_many.path());
        makeDated(folder + "/0-first.txt", QDateTime(QDate(2004, 6, 5), QTime(9, 0)));
        QByteArray target;
        for (int i = 0; i < ManyFiles; ++i) {
            const QByteArray name = folder + "/link-" + QByteArray::number(i);
            if (i % LinksPerFile == 0) {
                target = name;
                makeDated(name, QDateTime(QDate(2001, 2, 3), QTime(8, 0)));
            } else {
                QVERIFY2(::link(target.constData(), name.constData()) == 0, name.constData());
            }
        }
    }
    void init() { REQUIRE_DESKTOP(); }
    void cleanup() { TWalkProgress::ShowAfter = std::chrono::milliseconds(500); }

    void lowestShowsProgressAndCancels_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("to its end") << false;
    }
    void lowestShowsProgressAndCancels()
    {
        QFETCH(bool, cancel);
        WindowFixture fixture;
        TMainWindow& window = fixture.Open();
        QVERIFY(Desktop::ShowActive(window));
        window.DirectoryListBox->SetDirectory(QFile::encodeName(m_many.path()));
        QCOMPARE(window.FileListBox->Count(), ManyFiles + 1);
        // Shown soon, so that a fast machine still meets it well before the end.
        TWalkProgress::ShowAfter = std::chrono::milliseconds(100);

        bool seen = false;
        bool clicked = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, &window, [&] {
            QProgressDialog* dialog = shownProgress();
            if (!dialog || seen)
                return;
            seen = true;
            watch.stop();
            if (!cancel)
                return;
            if (!Desktop::NoClicks().isEmpty()) {
                // No pointer here (Wayland): Escape in the dialog is its Cancel.
                clicked = Desktop::NotOverWindow(*dialog, window).isEmpty()
                    && Desktop::Key(QStringLiteral("Escape"));
                return;
            }
            auto* button = dialog->findChild<QAbstractButton*>();
            QVERIFY(button);
            // Clicked where the user sees it: once the window manager has
            // framed and placed the dialog and Qt knows where it is.
            const QString fault = Desktop::NotOverWindow(*dialog, window);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY(QTest::qWaitFor([dialog] { return Desktop::Settled(*dialog); }, 10000));
            clicked = Desktop::Click(button, button->rect().center());
        });
        watch.start();
        window.GrpSetTo->SetItemIndex(smLowest);
        watch.stop();

        QVERIFY(seen);
        QVERIFY(!shownProgress());
        if (cancel) {
            QVERIFY(clicked);
            QCOMPARE(window.SetMode(), smNoChange);
            QCOMPARE(DateOf(window.DatePicker->DateTime()), QDate(2004, 6, 5));
            QVERIFY(!window.DatePicker->isEnabled());
            QVERIFY(!window.BtnChange->isEnabled());
        } else {
            QCOMPARE(window.SetMode(), smLowest);
            QCOMPARE(DateOf(window.DatePicker->DateTime()), QDate(2001, 2, 3));
            QVERIFY(window.BtnChange->isEnabled());
        }
    }

private:
    static void makeDated(const QByteArray& path, const QDateTime& modified)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY2(fd >= 0, path.constData());
        const struct timespec times[2]
            = { { modified.toSecsSinceEpoch(), 0 }, { modified.toSecsSinceEpoch(), 0 } };
        QCOMPARE(::futimens(fd, times), 0);
        ::close(fd);
    }

    QTemporaryDir m_many;
};

STAMPKIN_DESKTOP_TEST_MAIN(TestLongSteps)
#include "tst_longsteps.moc"
