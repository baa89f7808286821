// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/logic/changewords.h"

namespace ChangeWords {

QString ObjectWords(int selectedCount)
{
    if (selectedCount <= 0)
        return QStringLiteral("all files");
    return selectedCount == 1 ? QStringLiteral("selected file") : QStringLiteral("selected files");
}

QString Question(int selectedCount, const QString& dateText, const QString& timeText)
{
    return QStringLiteral("Change date/time for ") + ObjectWords(selectedCount)
        + QStringLiteral("\rto: ") + dateText + QLatin1Char(' ') + timeText;
}

} // namespace ChangeWords
