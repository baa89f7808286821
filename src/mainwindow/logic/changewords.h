// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words of the Change command's question and of its details
// (changequestion.cpp). A carriage return breaks a line of the question.

#include <QString>

namespace ChangeWords {

// What the command works on: "all files" without a selection.
QString ObjectWords(int selectedCount);

// The question before the walk.
QString Question(int selectedCount, const QString& dateText, const QString& timeText);

// The lines the question adds when the time written is not the one shown,
// each with its own line break in front: a typed time the clock shows twice,
// one it never shows (writtenTime is the time used instead), and a time with
// an odd second, which a file keeps to two seconds.
QString RepeatedTimeNote();
QString MissingTimeNote(const QString& writtenTime);
QString TwoSecondNote(const QString& writtenTime);

// One line of the details a file: its name, its time now (as the file holds
// it) and the time it gets; "(no change)" for a file the walk leaves as it is.
// A question has up to a thousand of them: their patterns are translated
// once for all.
class TDetailWords {
public:
    TDetailWords();
    QString Line(const QString& name, const QString& current, const QString& target) const;
    QString UnchangedLine(const QString& name, const QString& current) const;

private:
    QString m_line;
    QString m_unchangedLine;
};
QString MoreFilesLine(int more);
// A file whose time cannot be read now.
QString NoDate();
// The target of a date that no file can hold.
QString CannotBeWritten();
// The target in mode Now: the clock's tick before OK is what is written.
QString WhenOkIsPressed();

} // namespace ChangeWords
