// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTimeEdit>

#include "platform/core/datetime.h"

// A date or time picker that holds a whole date-time value, of which only
// one part counts: the day for the date kind, the time of day for the time
// kind. Giving it a value replaces that part and keeps the other.
enum class TDateTimeKind { Date, Time };
enum class TDateMode { UpDown, ComboBox };

class TDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(TDateTimeKind kind, QWidget* parent = nullptr);

    TDateTimeKind Kind() const { return m_kind; }
    // The value as the picker shows it: text typed and not yet taken (the
    // picker takes it when it loses the focus) is taken first, so that every
    // command reads what the user sees, however it was started.
    TDateTime DateTime();
    // Counts the changes of the value, by the user or the program: a caller
    // learns whether the value it set has been edited since.
    quint64 Revision() const { return m_revision; }

    // Replaces the counting part. An unchanged part does nothing. For the date
    // kind a day outside [MinDate, MaxDate] (compared together with the
    // picker's own time of day) raises Exception and leaves the value as it
    // was.
    void SetDateTime(TDateTime value);

    // Whether the date kind would take the day of value: that day with the
    // picker's own time of day lies inside [MinDate, MaxDate].
    bool AcceptsDay(TDateTime value) const;

    // Sets the whole value, as the layout does at creation.
    void SetValue(TDateTime value);

    void SetRange(TDateTime minDate, TDateTime maxDate);
    TDateTime MinDate() const { return m_minDate; }
    TDateTime MaxDate() const { return m_maxDate; }

    // Spin buttons or a drop-down month calendar; the value is kept.
    void SetDateMode(TDateMode mode);
    TDateMode DateMode() const { return m_mode; }

    // Re-reads the display formats from the system locale.
    void UpdateFormats();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tab leaves the picker, as for every other control; the arrow keys
    // move between its fields.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    void showValue();
    void takeEdit(const QDateTime& shown);

    TDateTimeKind m_kind;
    TDateMode m_mode = TDateMode::UpDown;
    TDateTime m_value = 0;
    TDateTime m_minDate = 0;
    TDateTime m_maxDate = 0;
    bool m_showing = false;
    quint64 m_revision = 0;
};

// A time format without its time-zone part.
QString TimeFormatWithoutZone(const QString& format);
// The locale's long time format without its time-zone part.
QString LongTimeDisplayFormat(const QLocale& locale = QLocale::system());
