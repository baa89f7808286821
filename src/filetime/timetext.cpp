// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/filetime.h"

#include <QList>
#include <QTime>

#include "filetime/localtime.h"

// The time text is not the locale's long time format itself but hours,
// minutes and seconds built from what that format says about the clock: the
// separator, the leading zero of the hours, and a 12-hour clock with its
// designator before or after the time. The locale's own format may name the
// zone or spell the fields out in words ("14 h 05 min"), which a question
// about a file's new time has no use for. One separator serves between all
// three fields.

namespace {
struct TFormatItem {
    QChar field; // the pattern letter, or null for literal text
    int count = 0;
    QString text;
};

// Splits a Qt date/time pattern into runs of one pattern letter and the
// literal text between them ('quoted', with '' for a quote).
QList<TFormatItem> splitPattern(const QString& pattern)
{
    QList<TFormatItem> items;
    auto appendLiteral = [&items](const QString& text) {
        if (items.isEmpty() || !items.last().field.isNull())
            items.append(TFormatItem {});
        items.last().text += text;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'' && i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
            appendLiteral(QStringLiteral("'"));
            i += 2;
        } else if (c == u'\'') {
            QString text;
            qsizetype end = i + 1;
            while (end < pattern.size()) {
                if (pattern.at(end) == u'\'') {
                    if (end + 1 < pattern.size() && pattern.at(end + 1) == u'\'') {
                        text += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                text += pattern.at(end++);
            }
            appendLiteral(text);
            i = end + 1;
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            qsizetype end = i;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            items.append(TFormatItem { c, static_cast<int>(end - i), QString() });
            i = end;
        } else {
            appendLiteral(QString(c));
            ++i;
        }
    }
    return items;
}

qsizetype indexOfField(const QList<TFormatItem>& items, std::initializer_list<char16_t> letters)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (const char16_t letter : letters) {
            if (items.at(i).field == QChar(letter))
                return i;
        }
    }
    return -1;
}

// The literal between the hours and the minutes, when it is a separator and
// not a word.
QString separatorOf(const QList<TFormatItem>& items)
{
    const qsizetype hours = indexOfField(items, { u'h', u'H' });
    if (hours < 0 || hours + 2 >= items.size())
        return QString();
    const TFormatItem& between = items.at(hours + 1);
    if (!between.field.isNull() || items.at(hours + 2).field != u'm' || between.text.isEmpty())
        return QString();
    for (const QChar c : between.text) {
        if (c.isLetter())
            return QString();
    }
    return between.text;
}

QString quoted(const QString& literal)
{
    QString escaped = literal;
    escaped.replace(QLatin1String("'"), QLatin1String("''"));
    return u'\'' + escaped + u'\'';
}

struct TTimeSettings {
    QString separator = QStringLiteral(":");
    bool leadingZero = true;
    bool twelveHour = false;
    bool designatorFirst = false;
};

TTimeSettings timeSettingsOf(const QLocale& locale)
{
    // The long format is the one the text follows. Where it spells the fields
    // out in words ("H時mm分ss秒"), the short format usually does not
    // ("H:mm"), and its clock is taken instead; failing both, the long
    // format's clock with ":".
    const QList<TFormatItem> longItems = splitPattern(locale.timeFormat(QLocale::LongFormat));
    const QList<TFormatItem> shortItems = splitPattern(locale.timeFormat(QLocale::ShortFormat));
    TTimeSettings settings;
    const QList<TFormatItem>* clock = &longItems;
    if (const QString separator = separatorOf(longItems); !separator.isEmpty()) {
        settings.separator = separator;
    } else if (const QString separator = separatorOf(shortItems); !separator.isEmpty()) {
        settings.separator = separator;
        clock = &shortItems;
    }

    const qsizetype hours = indexOfField(*clock, { u'h', u'H' });
    if (hours < 0)
        return settings;
    const qsizetype designator = indexOfField(*clock, { u'a', u'A' });
    settings.leadingZero = clock->at(hours).count >= 2;
    settings.twelveHour = designator >= 0;
    settings.designatorFirst = designator >= 0 && designator < hours;
    return settings;
}
} // namespace

QString DateToText(TDateTime value, const QLocale& locale)
{
    return locale.toString(DateOf(value), ShortDateFormat(locale));
}

namespace {
// fraction: literal text right after the seconds.
QString timeText(TDateTime value, const QLocale& locale, const QString& fraction)
{
    const TTimeSettings settings = timeSettingsOf(locale);
    QString hours = settings.twelveHour ? QStringLiteral("h") : QStringLiteral("H");
    if (settings.leadingZero)
        hours += hours;
    const QString separator = quoted(settings.separator);
    QString format = hours + separator + QStringLiteral("mm") + separator + QStringLiteral("ss");
    if (!fraction.isEmpty())
        format += quoted(fraction);
    // "Ap" is the locale's own designator text, in its own letter case.
    if (settings.twelveHour)
        format = settings.designatorFirst ? QStringLiteral("Ap ") + format
                                          : format + QStringLiteral(" Ap");
    return locale.toString(TimeOf(value), format);
}
} // namespace

QString TimeToText(TDateTime value, const QLocale& locale)
{
    return timeText(value, locale, QString());
}

QString ExactTimeToText(const struct timespec& instant, const QLocale& locale)
{
    const std::optional<TDateTime> local = LocalDateTimeOf(instant.tv_sec, 0);
    if (!local)
        return QString();
    QString fraction;
    if (instant.tv_nsec > 0 && instant.tv_nsec < 1'000'000'000) {
        QString digits = QStringLiteral("%1").arg(qint64(instant.tv_nsec), 9, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        fraction = locale.decimalPoint() + digits;
    }
    return timeText(*local, locale, fraction);
}
