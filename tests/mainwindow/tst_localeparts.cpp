// SPDX-License-Identifier: GPL-3.0-or-later
// The language of the texts and the form of the dates come from different
// categories: run once with English texts and German dates, once the other
// way round (see CMakeLists.txt), neither needing an installed system locale.
#include <QApplication>

#include "filetime/filetime.h"
#include "platform/core/translations.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/filelistbox.h"
#include "windowfixture.h"

class TestLocaleParts : public QObject {
    Q_OBJECT

private slots:
    void textsFollowMessagesAndDatesFollowTime()
    {
        const bool germanTexts
            = qEnvironmentVariable("STAMPKIN_EXPECT_TEXTS") == QLatin1String("de");
        const QString expectedDate = qEnvironmentVariable("STAMPKIN_EXPECT_DATE");
        QVERIFY(!expectedDate.isEmpty());

        QCOMPARE(InstallTranslations(), germanTexts);
        QCOMPARE(DateToText(At(2000, 2, 14)), expectedDate);

        WindowFixture fixture;
        fixture.MakeFile(QStringLiteral("a.txt"), QDateTime(QDate(2000, 2, 14), QTime(10, 0)));
        TMainWindow& window = fixture.Open();
        QCOMPARE(window.GrpFile->title(),
            germanTexts ? QStringLiteral("Dat&eien") : QStringLiteral("&Files"));
        // The question shows the picker's date in the form of the dates.
        window.FileListBox->SetSelected(0, true);
        window.FileListBoxChange();
        window.GrpSetTo->SetItemIndex(smSpecified);
        ModalTestHooks::Enqueue(ModalTestHooks::CloseWindow());
        window.MnuFileChange->trigger();
        QCOMPARE(ModalTestHooks::ShownMessages().size(), 1);
        const QString question = ModalTestHooks::ShownMessages().first();
        QVERIFY2(question.contains(expectedDate), qPrintable(question));
        QVERIFY2(question.startsWith(
                     germanTexts ? QStringLiteral("Bestätigen: ") : QStringLiteral("Confirm: ")),
            qPrintable(question));
    }
};

QTEST_MAIN(TestLocaleParts)
#include "tst_localeparts.moc"
