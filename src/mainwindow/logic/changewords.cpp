// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/logic/changewords.h"

#include <QCoreApplication>

namespace ChangeWords {

QString ObjectWords(int selectedCount)
{
    if (selectedCount <= 0)
        return QCoreApplication::translate("ChangeWords", "all files");
    return selectedCount == 1 ? QCoreApplication::translate("ChangeWords", "selected file")
                              : QCoreApplication::translate("ChangeWords", "selected files");
}

QString Question(int selectedCount, const QString& dateText, const QString& timeText)
{
    return QCoreApplication::translate("ChangeWords", "Change date/time for %1\rto: %2 %3")
        .arg(ObjectWords(selectedCount), dateText, timeText);
}

} // namespace ChangeWords
