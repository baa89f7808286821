// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/datetimepicker.h"

#include <cmath>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QEvent>

#include "platform/core/exceptions.h"

namespace {
TDateTime wholeDays(TDateTime value)
{
    return std::floor(value);
}
TDateTime timeOfDay(TDateTime value)
{
    return value - std::floor(value);
}
} // namespace

QString TimeFormatWithoutZone(const QString& format)
{
    // Each run of "t", with the spaces before it and the brackets around
    // it, goes. (A pattern would do, but its compiling costs the start-up
    // more than the scan does.)
    QString kept;
    kept.reserve(format.size());
    for (qsizetype i = 0; i < format.size();) {
        qsizetype end = i;
        while (end < format.size() && format[end].isSpace())
            ++end;
        if (end < format.size() && format[end] == QLatin1Char('('))
            ++end;
        const qsizetype zone = end;
        while (end < format.size() && format[end] == QLatin1Char('t'))
            ++end;
        if (end == zone) {
            kept.append(format[i++]);
            continue;
        }
        if (end < format.size() && format[end] == QLatin1Char(')'))
            ++end;
        i = end;
    }
    return kept.trimmed();
}

QString LongTimeDisplayFormat(const QLocale& locale)
{
    // Time-zone names say nothing about a file's local time.
    return TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
}

TDateTimePicker::TDateTimePicker(TDateTimeKind kind, QWidget* parent)
    : QDateTimeEdit(parent)
    , m_kind(kind)
{
    setTimeSpec(Qt::LocalTime);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    UpdateFormats();
    if (m_kind == TDateTimeKind::Date)
        setCurrentSection(QDateTimeEdit::DaySection);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::takeEdit);
}

void TDateTimePicker::UpdateFormats()
{
    const QLocale locale = QLocale::system();
    setLocale(locale);
    setDisplayFormat(
        m_kind == TDateTimeKind::Date ? ShortDateFormat(locale) : LongTimeDisplayFormat(locale));
    showValue();
}

void TDateTimePicker::SetRange(TDateTime minDate, TDateTime maxDate)
{
    m_minDate = minDate;
    m_maxDate = maxDate;
    if (m_kind != TDateTimeKind::Date)
        return;
    // The days a user can reach: those whose value with the picker's own time
    // of day lies inside the limits.
    const TDateTime own = timeOfDay(m_value);
    QDate first = DateOf(wholeDays(minDate));
    if (first.isValid() && wholeDays(minDate) + own < minDate)
        first = first.addDays(1);
    QDate last = DateOf(wholeDays(maxDate));
    if (last.isValid() && wholeDays(maxDate) + own > maxDate)
        last = last.addDays(-1);
    m_showing = true;
    setDateRange(first, last);
    m_showing = false;
    showValue();
}

void TDateTimePicker::SetValue(TDateTime value)
{
    m_value = value;
    ++m_revision;
    showValue();
}

bool TDateTimePicker::AcceptsDay(TDateTime value) const
{
    const TDateTime updated = wholeDays(value) + timeOfDay(m_value);
    return (m_maxDate == 0 || updated <= m_maxDate) && (m_minDate == 0 || updated >= m_minDate);
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    if (m_kind == TDateTimeKind::Time) {
        const TDateTime updated = wholeDays(m_value) + timeOfDay(value);
        if (TimeOf(updated) == TimeOf(m_value))
            return;
        m_value = updated;
        ++m_revision;
        showValue();
        return;
    }
    const TDateTime updated = wholeDays(value) + timeOfDay(m_value);
    if (DateOf(updated) == DateOf(m_value))
        return;
    if (!AcceptsDay(value)) {
        const bool late = updated > m_maxDate;
        const QString limit
            = QLocale::system().toString(DateOf(late ? m_maxDate : m_minDate), ShortDateFormat());
        throw Exception(late
                ? QCoreApplication::translate("TDateTimePicker", "Date exceeds maximum of %1")
                      .arg(limit)
                : QCoreApplication::translate("TDateTimePicker", "Date is less than minimum of %1")
                      .arg(limit));
    }
    m_value = updated;
    ++m_revision;
    showValue();
}

TDateTime TDateTimePicker::DateTime()
{
    // Text that does not parse is corrected to the nearest value, and shown
    // so, before it is read.
    interpretText();
    return m_value;
}

void TDateTimePicker::SetDateMode(TDateMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    setCalendarPopup(mode == TDateMode::ComboBox);
    if (mode == TDateMode::ComboBox && calendarWidget())
        calendarWidget()->window()->installEventFilter(this);
    showValue();
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The month calendar drops down under the picker with its right edge at
    // the picker's right edge (Qt would align the left edges).
    if (event->type() == QEvent::Show && calendarWidget()
        && watched == calendarWidget()->window()) {
        QWidget* popup = calendarWidget()->window();
        const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
        popup->move(bottomRight.x() - popup->width(), popup->y());
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

void TDateTimePicker::showValue()
{
    m_showing = true;
    if (m_kind == TDateTimeKind::Date)
        setDate(DateOf(m_value));
    else
        setTime(TimeOf(m_value));
    m_showing = false;
}

void TDateTimePicker::takeEdit(const QDateTime& shown)
{
    // Only what the user edits is taken over; values set by the program are
    // already held.
    if (m_showing)
        return;
    if (m_kind == TDateTimeKind::Date)
        m_value = DateTimeFromParts(shown.date(), QTime(0, 0)) + timeOfDay(m_value);
    else
        m_value = wholeDays(m_value) + DateTimeFromParts(QDate(1899, 12, 30), shown.time());
    ++m_revision;
}
