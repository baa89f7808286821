// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/logic/changewords.h"

#include <QCoreApplication>

namespace ChangeWords {

// Zero and negative counts both mean no selection; 1 gives the singular, 2 and up the plural, each
// a whole phrase of its own for translators.
QString ObjectWords(int selectedCount)
{
    if (selectedCount <= 0)
        return QCoreApplication::translate("ChangeWords", "all files");
    return selectedCount == 1 ? QCoreApplication::translate("ChangeWords", "selected file")
                              : QCoreApplication::translate("ChangeWords", "selected files");
}

QString Question(int selectedCount, const QString& dateText, const QString& timeText)
{
    // One arg() call fills the three places in a single pass; with chained calls a "%2" inside an
    // inserted text would itself be replaced.
    return QCoreApplication::translate("ChangeWords", "Change date/time for %1\rto: %2 %3")
        .arg(ObjectWords(selectedCount), dateText, timeText);
}

QString RepeatedTimeNote()
{
    // The leading \r belongs to the translated text: a translation that drops it joins the note to
    // the line before.
    return QCoreApplication::translate(
        "ChangeWords", "\rThis time occurs twice; the first is used.");
}

QString MissingTimeNote(const QString& writtenTime)
{
    return QCoreApplication::translate("ChangeWords", "\rThis time does not exist; %1 is used.")
        .arg(writtenTime);
}

QString TwoSecondNote(const QString& writtenTime)
{
    return QCoreApplication::translate(
        "ChangeWords", "\rWritten as %1 (file times are kept to two seconds).")
        .arg(writtenTime);
}

// The patterns are fetched here, so a translator installed later does not change the lines of an
// object already made.
TDetailWords::TDetailWords()
    : m_line(QCoreApplication::translate("ChangeWords", "%1: %2 -> %3"))
    , m_unchangedLine(QCoreApplication::translate("ChangeWords", "%1: %2 (no change)"))
{
}

QString TDetailWords::Line(const QString& name, const QString& current, const QString& target) const
{
    // A file name may contain "%2" or "%3"; filling all places at once keeps it as it is.
    return m_line.arg(name, current, target);
}

QString TDetailWords::UnchangedLine(const QString& name, const QString& current) const
{
    return m_unchangedLine.arg(name, current);
}

QString MoreFilesLine(int more)
{
    // A plain %1 takes ungrouped digits: 1200 gives "and 1200 more files".
    return QCoreApplication::translate("ChangeWords", "and %1 more files").arg(more);
}

QString NoDate()
{
    return QCoreApplication::translate("ChangeWords", "(no date)");
}

QString CannotBeWritten()
{
    return QCoreApplication::translate("ChangeWords", "(cannot be written)");
}

QString WhenOkIsPressed()
{
    return QCoreApplication::translate("ChangeWords", "the time when OK is pressed");
}

} // namespace ChangeWords
