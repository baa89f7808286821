// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress of a long walk over files (Change, Undo): nothing for a walk
// that ends within ShowAfter, then a modal dialog with the files done of all
// and the current name, whose Cancel stops the walk as Abort does. The dialog
// is refreshed, and the window painted, at most every RefreshInterval, so
// that watching costs next to nothing per file. The time a message box of
// the walk is open does not count: a short walk with a failure box shows no
// progress behind the box nor after it. A long name is shortened in its
// middle to a width that fits the screen.

#include <chrono>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

class TWalkProgress {
public:
    TWalkProgress(const QString& title, int total, QWidget* parent);
    ~TWalkProgress();
    TWalkProgress(const TWalkProgress&) = delete;
    TWalkProgress& operator=(const TWalkProgress&) = delete;

    // Before each file: false once the user cancelled. name() gives the
    // file's name, asked for only when the dialog is refreshed.
    template <class NameFunction> bool Step(int done, const NameFunction& name)
    {
        if (m_cancelled)
            return false;
        return refreshDue() ? step(done, name()) : true;
    }
    bool Shown() const;
    // A line shown above the count, for a step before the walk (empty: none).
    void SetStage(const QString& line);
    void SetTotal(int total) { m_total = total; }
    // A new step of the same command: its own total, the dialog gone until
    // this step too lasts longer than ShowAfter. A Cancel already given stays.
    void Restart(const QString& line, int total);

    // Test seams: how long a walk runs unseen, and how often it is refreshed.
    static std::chrono::milliseconds ShowAfter;
    static std::chrono::milliseconds RefreshInterval;

private:
    bool refreshDue() const { return walkingMs() >= m_nextRefresh; }
    // Since the start, without the time spent in message boxes.
    qint64 walkingMs() const;
    bool step(int done, const QString& name);

    QString m_title;
    QString m_stage;
    int m_total = 0;
    QWidget* m_parent = nullptr;
    QElapsedTimer m_clock;
    qint64 m_modalAtStart = 0;
    qint64 m_nextRefresh = 0;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};
