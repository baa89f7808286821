// SPDX-License-Identifier: GPL-3.0-or-later
// The Adjust Dates dialog over a folder of photos and named files: the
// preview fills in slices and follows each change of a setting, sorts by
// value, hides what stays alone when asked, counts both, keeps its settings
// for the next dialog of the run, and writes nothing.
#include <fcntl.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "adjustdates/adjustdatesdialog.h"
#include "mediafixtures.h"
#include "previewfit.h"

using namespace mediafixtures;

namespace {
constexpr struct timespec Current = { 1'562'945'400, 0 }; // 2019-07-12 15:30:00 UTC

struct timespec modificationTime(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}
} // namespace

class TestAdjustDatesDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void previewFollowsTheSource();
    void fillsInSlicesAndSorts();
    void keepsSettingsForTheRun();
    void namedForScreenReaders();
    void timesShownWhole();
    void previewTimeText_data();
    void previewTimeText();

private:
    QTemporaryDir dir_;
    QList<TAdjustInput> files_;
};

void TestAdjustDatesDialog::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QList<QPair<QByteArray, QByteArray>> files = {
        { "IMG_20190101_080000.jpg", Jpeg(Exif("2018:12:31 23:00:00", "345", "+00:00").Build()) },
        { "holiday.jpg", "words" },
        { "IMG-20190301-WA0001.jpg", "words" },
    };
    for (const auto& [name, bytes] : files) {
        QFile file(dir_.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const struct timespec times[2] = { { 0, UTIME_OMIT }, Current };
        QCOMPARE(
            ::utimensat(AT_FDCWD, QFile::encodeName(file.fileName()).constData(), times, 0), 0);
        files_.append({ name, Current });
    }
    // Many more, for a preview that fills in several turns.
    for (int i = 0; i < 450; ++i)
        files_.append({ QByteArray("missing-") + QByteArray::number(i), Current });
}

void TestAdjustDatesDialog::init()
{
    TAdjustDatesDialog::SessionSettings() = TAdjustSettings {};
}

void TestAdjustDatesDialog::previewFollowsTheSource()
{
    TAdjustDatesDialog dialog(QFile::encodeName(dir_.path()), files_.mid(0, 3));
    QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
    QTRY_VERIFY(dialog.Filled());
    // A shift of nothing changes nothing: OK waits for a change.
    QCOMPARE(dialog.Model->Changed(), 0);
    QVERIFY(!ok->isEnabled());

    dialog.SourceName->setChecked(true);
    QVERIFY(!ok->isEnabled());
    QTRY_VERIFY(dialog.Filled() && ok->isEnabled());
    QCOMPARE(dialog.Model->Changed(), 2);
    QCOMPARE(dialog.CountLabel->text(), QStringLiteral("Changed: 2, left alone: 1"));
    const QAbstractItemModel* shown = dialog.Preview->model();
    QCOMPARE(shown->rowCount(), 3);
    QCOMPARE(shown->index(2, TAdjustPreviewModel::OriginColumn).data().toString(),
        QStringLiteral("IMG-YYYYMMDD-WA*"));
    QVERIFY(shown->index(2, TAdjustPreviewModel::NoteColumn)
                .data()
                .toString()
                .contains(QStringLiteral("no time")));
    QVERIFY(shown->index(1, TAdjustPreviewModel::NoteColumn)
                .data()
                .toString()
                .startsWith(QStringLiteral("Left alone")));

    dialog.OnlyChangesBox->setChecked(true);
    QCOMPARE(shown->rowCount(), 2);

    dialog.SourceMedia->setChecked(true);
    QTRY_VERIFY(dialog.Filled() && ok->isEnabled());
    QCOMPARE(dialog.Model->Changed(), 1);
    QCOMPARE(dialog.Plan().first().newTime->tv_sec, qint64(1'546'297'200));
    QCOMPARE(shown->index(0, TAdjustPreviewModel::OriginColumn).data().toString(),
        QStringLiteral("DateTimeOriginal"));

    // The camera an hour slow.
    dialog.AddedEdit->Hours->setValue(1);
    QTRY_VERIFY(dialog.Filled() && ok->isEnabled());
    QCOMPARE(dialog.Plan().first().newTime->tv_sec, qint64(1'546'297'200 + 3600));

    // Cancel writes nothing, and neither did the preview.
    dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    for (const TAdjustInput& file : files_.mid(0, 3))
        QCOMPARE(
            modificationTime(dir_.filePath(QString::fromLatin1(file.name))).tv_sec, Current.tv_sec);
}

void TestAdjustDatesDialog::fillsInSlicesAndSorts()
{
    TAdjustSettings& session = TAdjustDatesDialog::SessionSettings();
    session.shiftSeconds = 60;
    // One file a turn.
    TAdjustDatesDialog::SetFillSliceMsForTest(0);
    TAdjustDatesDialog dialog(QFile::encodeName(dir_.path()), files_);
    TAdjustDatesDialog::SetFillSliceMsForTest(-1);
    // The first slice is there at once, the rest comes with the event loop.
    QVERIFY(!dialog.Filled());
    QVERIFY(dialog.Model->rowCount() > 0 && dialog.Model->rowCount() < files_.size());
    QVERIFY(dialog.CountLabel->text().contains(QStringLiteral("read")));
    QTRY_VERIFY(dialog.Filled());
    QCOMPARE(dialog.Model->rowCount(), int(files_.size()));

    dialog.Preview->sortByColumn(TAdjustPreviewModel::NameColumn, Qt::DescendingOrder);
    const QAbstractItemModel* shown = dialog.Preview->model();
    QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("missing-99"));
    QCOMPARE(
        shown->index(shown->rowCount() - 1, 0).data().toString(), QStringLiteral("holiday.jpg"));
}

void TestAdjustDatesDialog::keepsSettingsForTheRun()
{
    {
        TAdjustDatesDialog dialog(QFile::encodeName(dir_.path()), files_.mid(0, 3));
        dialog.SourceName->setChecked(true);
        dialog.PatternEdit->setText(QStringLiteral("IMG_YYYYMMDD_hhmmss*"));
        dialog.AddedEdit->Sign->setCurrentIndex(1);
        dialog.AddedEdit->Minutes->setValue(5);
        QTRY_VERIFY(dialog.Filled() && dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(dialog.Model->Changed(), 1);
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    TAdjustDatesDialog again(QFile::encodeName(dir_.path()), files_.mid(0, 3));
    QVERIFY(again.SourceName->isChecked());
    QCOMPARE(again.PatternEdit->text(), QStringLiteral("IMG_YYYYMMDD_hhmmss*"));
    QCOMPARE(again.AddedEdit->Seconds(), qint64(-300));
    QVERIFY(again.Filled());
    QCOMPARE(again.Model->Changed(), 1);
}

// Every control the keyboard reaches says what it is in words, as a screen
// reader reads it: not a bare unit, nor the data it holds.
void TestAdjustDatesDialog::namedForScreenReaders()
{
    TAdjustDatesDialog dialog(QFile::encodeName(dir_.path()), files_.mid(0, 3));
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&dialog);
    QVERIFY(top);
    QCOMPARE(top->text(QAccessible::Name), QStringLiteral("Adjust Dates"));
    QStringList names;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // The table's own parts (its corner, headers and scroll bars) are
        // announced as the table.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()
            || widget->parentWidget() == dialog.Preview || !widget->isVisibleTo(&dialog))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        static const QRegularExpression word(QStringLiteral("\\w{2}"));
        static const QRegularExpression data(QStringLiteral("[*0-9]|^/"));
        QVERIFY2(name.contains(word) && !name.contains(data),
            qPrintable(QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), name)));
        names << name;
    }
    // Four sources and their seven settings, the span of each duration by
    // sign, days, hours, minutes and seconds, the preview, its option, OK
    // and Cancel.
    QCOMPARE(names.size(), 4 + 7 + 2 * 5 + 1 + 1 + 2);
    QVERIFY(names.contains(QStringLiteral("Shift by: days")));
    QVERIFY(names.contains(QStringLiteral("Preview")));
    // Each one once: two boxes named alike cannot be told apart.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

// At the size the dialog opens with, the current and
// the new time of each file show whole, with every digit of a fraction, and
// so does the pattern a camera's name matches.
void TestAdjustDatesDialog::timesShownWhole()
{
    TAdjustSettings& session = TAdjustDatesDialog::SessionSettings();
    session.source = TAdjustSource::FromName;
    session.addedSeconds = 7;
    QList<TAdjustInput> files = files_.mid(0, 3);
    files[0].current = { 1'545'951'518, 123'456'789 }; // 2018-12-27 22:58:38 UTC
    files[2].current = { 1'535'749'118, 987'654'321 };
    TAdjustDatesDialog dialog(QFile::encodeName(dir_.path()), files);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(dialog.Filled());
    QCOMPARE(dialog.Model->Changed(), 2);
    QCOMPARE(dialog.Preview->model()->index(0, TAdjustPreviewModel::CurrentColumn).data(),
        QStringLiteral("27 Dec 2018 22:58:38.123456789"));
    const QList<int> columns = { TAdjustPreviewModel::CurrentColumn, TAdjustPreviewModel::NewColumn,
        TAdjustPreviewModel::OriginColumn };
    QString cut = CutInPreview(dialog, columns);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));

    // A larger font while it is open, and room for it: the columns follow.
    QFont larger = dialog.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    dialog.setFont(larger);
    dialog.resize(dialog.width() * 5 / 4, dialog.height());
    QTRY_VERIFY2((cut = CutInPreview(dialog, columns)).isEmpty(), qPrintable(cut));
}

// The fraction stands right after the seconds, before any AM or PM, with
// the locale's decimal sign and without trailing zeros.
void TestAdjustDatesDialog::previewTimeText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<long>("nanoseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole second") << "C" << 0L << "5 Jan 2024 09:07:03";
    QTest::newRow("nine digits") << "C" << 1L << "5 Jan 2024 09:07:03.000000001";
    QTest::newRow("before the designator") << "en_US" << 250'000'000L << "1/5/2024 9:07:03.25 AM";
}

void TestAdjustDatesDialog::previewTimeText()
{
    QFETCH(QString, locale);
    QFETCH(long, nanoseconds);
    QFETCH(QString, expected);
    const struct timespec instant = { 1'704'445'623, nanoseconds }; // 2024-01-05 09:07:03 UTC
    QCOMPARE(PreviewTimeText(instant, QLocale(locale)), expected);
}

QTEST_MAIN(TestAdjustDatesDialog)
#include "tst_adjustdatesdialog.moc"
