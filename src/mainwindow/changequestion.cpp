// SPDX-License-Identifier: GPL-3.0-or-later
// The Change command's question and its details: the question says what will
// be written where that is not the time shown, and the details give each
// considered file's time as the file holds it beside the time it gets.
#include "mainwindow/mainwindow.h"

#include <QHash>

#include "filetime/extremetime.h"
#include "filetime/filetime.h"
#include "filetime/journal.h"
#include "filetime/localtime.h"
#include "mainwindow/logic/changewords.h"
#include "platform/core/exceptions.h"
#include "platform/core/folderlisting.h"
#include "platform/widgets/datetimepicker.h"
#include "platform/widgets/filelistbox.h"

namespace {

struct TInstantKey {
    qint64 seconds;
    long nanoseconds;
    bool operator==(const TInstantKey&) const = default;
};

size_t qHash(const TInstantKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.seconds, key.nanoseconds);
}

// Date and time of an instant, the fraction of its second included.
QString instantText(const struct timespec& instant)
{
    const std::optional<TDateTime> local = LocalDateTimeOf(instant.tv_sec, 0);
    if (!local)
        return ChangeWords::NoDate();
    return DateToText(*local) + QLatin1Char(' ') + ExactTimeToText(instant);
}

} // namespace

std::optional<struct timespec> TMainWindow::writtenInstant() const
{
    const TFileDate fileDate
        = PackFileDate(CombineDateTime(DatePicker->DateTime(), TimePicker->DateTime()));
    if (const std::optional<struct timespec> known = knownInstant(fileDate))
        return known;
    return InstantOfFileDate(fileDate);
}

QString TMainWindow::changeQuestion(int selectedCount) const
{
    QString question = ChangeWords::Question(
        selectedCount, DateToText(DatePicker->DateTime()), TimeToText(TimePicker->DateTime()));
    // In mode Now the clock goes on while the question is open; the details
    // say which time is written.
    const std::optional<struct timespec> written = writtenInstant();
    if (SetMode() == smNow || !written)
        return question;
    const TDateTime shown = CombineDateTime(DatePicker->DateTime(), TimePicker->DateTime());
    const TFileDate shownDate = PackFileDate(shown);
    const QString writtenTime = ExactTimeToText(*written);
    // Only a typed local time needs a rule for the hour the clock shows
    // twice or never; a known instant is written as it is.
    if (!knownInstant(shownDate)) {
        switch (KindOfFileDate(shownDate)) {
        case TLocalTimeKind::Twice:
            question += ChangeWords::RepeatedTimeNote();
            break;
        case TLocalTimeKind::Never:
            // The note names the time written.
            return question + ChangeWords::MissingTimeNote(writtenTime);
        case TLocalTimeKind::Once:
            break;
        }
    }
    if (writtenTime != TimeToText(shown))
        question += ChangeWords::TwoSecondNote(writtenTime);
    return question;
}

QString TMainWindow::changeDetails(int selectedCount) const
{
    const bool now = SetMode() == smNow;
    const std::optional<struct timespec> written = now ? std::nullopt : writtenInstant();
    const QString targetText = now ? ChangeWords::WhenOkIsPressed()
        : written                  ? instantText(*written)
                                   : ChangeWords::CannotBeWritten();
    // Read through the folder the walk will write, checked to be the one
    // listed, under the volume's time limit. A folder that fails, or a volume
    // that does not answer within it, gives no details: the walk reports it
    // once the question is answered, as it would without them.
    QList<int> shown;
    int more = 0;
    const int count = FileListBox->Count();
    for (int i = 0; i < count; ++i) {
        if (selectedCount > 0 && !FileListBox->Selected(i))
            continue;
        if (shown.size() == DetailLines)
            ++more;
        else
            shown.append(i);
    }
    QList<QByteArray> names;
    for (const int i : shown)
        names.append(FileListBox->Item(i));
    QList<std::optional<TFileTime>> times;
    try {
        times = ReadFileTimesOnVolume(
            FileListBox->Directory(), FileListBox->FolderIdentity(), names);
    } catch (const Exception&) {
        return QString();
    }
    // Files of one folder often share their times: each is worded once.
    QHash<TInstantKey, QString> worded;
    const ChangeWords::TDetailWords words;
    QString lines;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        const std::optional<TFileTime>& held = times[k];
        QString current = ChangeWords::NoDate();
        if (held) {
            const TInstantKey key { qint64(held->instant.tv_sec), long(held->instant.tv_nsec) };
            auto known = worded.constFind(key);
            if (known == worded.constEnd())
                known = worded.insert(key, instantText(held->instant));
            current = *known;
        }
        // The walk sets exactly the written instant: a file that holds it
        // to the nanosecond keeps its time, and only such a file.
        const bool unchanged = held && written && SameTime(held->instant, *written);
        if (k > 0)
            lines += QLatin1Char('\n');
        lines += unchanged ? words.UnchangedLine(FileListBox->ItemText(i), current)
                           : words.Line(FileListBox->ItemText(i), current, targetText);
    }
    if (more > 0) {
        if (!lines.isEmpty())
            lines += QLatin1Char('\n');
        lines += ChangeWords::MoreFilesLine(more);
    }
    return lines;
}
