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

#include <atomic>
#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <unistd.h>

#include "filetime/walk.h"
#include "platform/core/volumework.h"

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

// A walk run on a thread of its own under the volume's time limit: what it
// tells of its progress, and its Cancel. The walk's thread writes it before
// each file; once every RefreshInterval it hands the step to the window's
// thread (which waits meanwhile) and waits for its answer, so that the
// dialog shows the very file and a Cancel stops before the next one.
struct TWalkState {
    std::atomic<int> index { -1 }; // the file worked on; -1 before the first
    std::atomic<bool> cancelled { false };
    // On the window's thread: the progress of a step; false is a Cancel.
    std::function<bool(TWalkStage stage, int done, int total, int index)> windowStep;

    // On the walk's thread, before each file: the one before has answered.
    // false stops the walk before this file.
    bool Step(TVolumeWork& volume, TWalkStage at, int done, int total, int next)
    {
        volume.Answered();
        index.store(next, std::memory_order_relaxed);
        if (cancelled.load(std::memory_order_relaxed) || volume.Stopped())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (windowStep && now >= m_nextStep) {
            bool goOn = true;
            volume.OnCallerThread([&] { goOn = windowStep(at, done, total, next); });
            if (!goOn)
                cancelled = true;
            m_nextStep = std::chrono::steady_clock::now() + TWalkProgress::RefreshInterval;
        }
        return !cancelled.load(std::memory_order_relaxed) && !volume.Stopped();
    }

private:
    std::chrono::steady_clock::time_point m_nextStep {};
};

// Closes a walk's own copy of a folder's descriptor when the walk ends.
struct TFolderDescriptorGuard {
    int fd;
    ~TFolderDescriptorGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
