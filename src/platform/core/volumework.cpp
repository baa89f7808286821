// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/volumework.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/ioerror.h"

namespace {
// Runs a piece of work on a detached thread while the calling thread waits on a condition
// variable, and gives the work up when it stays silent too long. Both sides meet in one TState:
// the work bumps an answer counter, and the waiting loop compares it at each wake-up and moves its
// deadline when the count has changed. A call meant for the caller's thread goes the other way, as
// a pointer posted under the lock and run by the waiting loop. However the wait ends, stopped is
// set, which the work can poll and which releases it from a pending OnCallerThread.
std::atomic<qint64> answerTimeMs { VolumeAnswerTime.count() };
std::atomic<int> abandoned { 0 };
} // namespace

namespace VolumeWorkDetail {
// Shared by the caller and the work's thread; whichever ends last frees it.
struct TState {
    // Guards finished, error and the callerCall fields; the atomics are also read and written
    // without it.
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<quint64> answers { 0 };
    std::atomic<bool> stopped { false };
    std::atomic<bool> away { false };
    bool finished = false;
    std::exception_ptr error;
    // A call the work wants run on the caller's thread, and whether it ran.
    const std::function<void()>* callerCall = nullptr;
    bool callerCallDone = false;
    std::exception_ptr callerCallError;
};
} // namespace VolumeWorkDetail

using VolumeWorkDetail::TState;

TVolumeWork::TVolumeWork(std::shared_ptr<TState> state)
    : m_state(std::move(state))
    , m_answers(&m_state->answers)
{
}

bool TVolumeWork::Stopped() const
{
    return m_state->stopped.load(std::memory_order_relaxed);
}

void TVolumeWork::SetAway(bool away)
{
    m_state->away.store(away, std::memory_order_relaxed);
    // Counted as an answer so that, on coming back, the time since the waiting loop last looked is
    // not held against the volume.
    Answered();
}

void TVolumeWork::OnCallerThread(const std::function<void()>& call)
{
    std::unique_lock<std::mutex> hold(m_state->lock);
    if (m_state->stopped)
        return;
    // A pointer is enough: this frame lasts until the call has run or the waiter has left, and the
    // waiter runs the call itself, so it cannot leave in the middle of it.
    m_state->callerCall = &call;
    m_state->callerCallDone = false;
    m_state->callerCallError = nullptr;
    m_state->changed.notify_all();
    m_state->changed.wait(hold, [&] { return m_state->callerCallDone || m_state->stopped; });
    m_state->callerCall = nullptr;
    // Thrown on the work's thread: unless the work catches it, it ends the work and reaches the
    // caller through error.
    if (m_state->callerCallError)
        std::rethrow_exception(std::exchange(m_state->callerCallError, nullptr));
    Answered();
}

bool RunOnVolumeAside(std::function<void(TVolumeWork&)> work, const TVolumeWait& wait)
{
    const auto state = std::make_shared<TState>();
    std::thread([state, work = std::move(work)]() mutable {
        std::exception_ptr error;
        try {
            TVolumeWork volume(state);
            work(volume);
        } catch (...) {
            error = std::current_exception();
        }
        // The work's own copies go before the caller learns it has ended.
        work = nullptr;
        const std::lock_guard<std::mutex> hold(state->lock);
        state->finished = true;
        state->error = error;
        state->changed.notify_all();
    }).detach();

    // However the wait ends, a work still running learns that nobody waits.
    struct StopOnLeave {
        TState& state;
        ~StopOnLeave()
        {
            state.stopped = true;
            // Taken after stopped is set: a work that had just found it false is waiting by now,
            // so the notification cannot slip past it.
            const std::lock_guard<std::mutex> hold(state.lock);
            state.changed.notify_all();
        }
    } stopOnLeave { *state };

    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds limit(answerTimeMs.load());
    // Answered wakes nobody, so the loop has to look at the counter regularly. With a limit of
    // 1000 ms and no whileWaiting it looks every min(250, 100) = 100 ms; a last answer at 10 ms is
    // noticed at about 100 ms, and the work is given up at about 1100 ms.
    const std::chrono::milliseconds interval
        = wait.whileWaiting ? wait.interval : std::min(limit / 4, std::chrono::milliseconds(100));
    quint64 lastAnswers = 0;
    Clock::time_point lastAnswerAt = Clock::now();
    Clock::time_point nextCall = lastAnswerAt + interval;
    // Must be declared after stopOnLeave: locals go in reverse order, so the mutex is free again
    // when that destructor locks it.
    std::unique_lock<std::mutex> hold(state->lock);
    for (;;) {
        state->changed.wait_until(hold, std::min(nextCall, lastAnswerAt + limit),
            [&] { return state->finished || (state->callerCall && !state->callerCallDone); });
        // Tested before the time limit, so a work that ends just as the limit runs out still
        // counts as ended.
        if (state->finished)
            break;
        if (state->callerCall && !state->callerCallDone) {
            const std::function<void()>* call = state->callerCall;
            hold.unlock();
            std::exception_ptr error;
            try {
                (*call)();
            } catch (...) {
                error = std::current_exception();
            }
            hold.lock();
            state->callerCallError = error;
            state->callerCallDone = true;
            state->changed.notify_all();
            continue;
        }
        const Clock::time_point now = Clock::now();
        const quint64 answers = state->answers.load(std::memory_order_relaxed);
        if (answers != lastAnswers || state->away.load(std::memory_order_relaxed)) {
            lastAnswers = answers;
            lastAnswerAt = now;
        } else if (now - lastAnswerAt >= limit) {
            // Counts works given up for silence only; a cancel through whileWaiting does not come
            // here.
            ++abandoned;
            RaiseInOutError(ETIMEDOUT);
        }
        if (now >= nextCall) {
            // Moved on even without a whileWaiting, or wait_until would return at once every time.
            // Counting from now means that missed calls are not made up for.
            nextCall = now + interval;
            if (wait.whileWaiting) {
                hold.unlock();
                const bool goOn = wait.whileWaiting(answers);
                hold.lock();
                if (!goOn)
                    return false;
            }
        }
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return true;
}

namespace VolumeWorkTestHooks {
void SetAnswerTime(std::chrono::milliseconds limit)
{
    answerTimeMs = limit.count();
}
void ResetAnswerTime()
{
    answerTimeMs = VolumeAnswerTime.count();
}
int AbandonedCount()
{
    return abandoned.load();
}
} // namespace VolumeWorkTestHooks
