// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Work on a volume that may stop answering: a network or FUSE volume whose
// server hangs keeps a system call waiting for as long as it likes, and a
// window that made the call itself would freeze with it. The work runs on a
// thread of its own while the caller waits. Each call that answered tells
// so (Answered); a work that has given no answer for VolumeAnswerTime is
// left behind and the caller gets the error of a drive that is not ready.
// The thread left behind ends on its own when its call returns (when the
// volume answers again or is unmounted): it must own everything it touches,
// so a work captures copies, never references to the caller's stack.
//
// A long work that answers all along (a million files read one by one)
// runs as long as it needs; only a pause of VolumeAnswerTime counts.
//
// The caller's thread waits without turning its event loop, unless the
// caller asks to be called while it waits (TVolumeWait) to show progress.
// Whatever must run on the caller's thread in the middle of the work (the
// wait cursor, which belongs to the GUI thread) goes through
// OnCallerThread.
//
// A walk over many files (a Change, an Undo) runs whole as one work: the
// folder opened, then each file opened, checked, written and closed on the
// work's thread, Answered after each; what the walk tells the window (a
// failed file's question, the journal's marks if they must be made by the
// window) goes through OnCallerThread, which no longer runs once the window
// gave up; its progress is TVolumeWait's whileWaiting, whose false is the
// walk's Cancel.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtGlobal>

// How long a folder or a file may take to answer: entering a folder, reading
// it, reading a file's time, opening a file.
inline constexpr std::chrono::milliseconds VolumeAnswerTime { 1000 };

namespace VolumeWorkDetail {
struct TState;
}

// What the work is given.
class TVolumeWork {
public:
    explicit TVolumeWork(std::shared_ptr<VolumeWorkDetail::TState> state);

    // After each call that answered: renews the time limit. Only the work's
    // own thread counts, so a plain relaxed store does (no locked
    // instruction), cheap enough for every file of a scan.
    void Answered()
    {
        m_answers->store(m_answers->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // True once the caller stopped waiting (cancelled, or gave the volume up
    // for not answering): the work should end at its next step.
    bool Stopped() const;
    // While away, the work calls on something other than the volume (a
    // journal on the user's own disk, written and synced): its silence then
    // does not count against the volume.
    void SetAway(bool away);
    // Runs call on the caller's thread and waits until it has run. Does
    // nothing once the caller stopped waiting. Exceptions from call end
    // the work as if the work itself had thrown them.
    void OnCallerThread(const std::function<void()>& call);

private:
    std::shared_ptr<VolumeWorkDetail::TState> m_state;
    std::atomic<quint64>* m_answers;
};

// How the caller waits.
struct TVolumeWait {
    // Called on the caller's thread about every interval while the work
    // runs, with the number of answers so far; false stops the work (a
    // Cancel), and RunOnVolume then returns without its result.
    std::function<bool(quint64 answers)> whileWaiting;
    std::chrono::milliseconds interval { 50 };
};

// Runs work(TVolumeWork&) on a thread of its own and waits for it: false
// when the caller's whileWaiting stopped it, true when it ended. Rethrows
// what the work threw. Throws EInOutError (a drive that is not ready) when
// the work gave no answer for VolumeAnswerTime.
bool RunOnVolumeAside(std::function<void(TVolumeWork&)> work, const TVolumeWait& wait = {});

// The same, for a work that gives a result: nullopt when stopped.
template <typename Result, typename Work>
std::optional<Result> RunOnVolume(Work work, const TVolumeWait& wait = {})
{
    // The result lives with the work, not on the caller's stack: a work left
    // behind may still write it.
    auto result = std::make_shared<std::optional<Result>>();
    if (!RunOnVolumeAside(
            [result, work = std::move(work)](TVolumeWork& volume) mutable {
                result->emplace(work(volume));
            },
            wait))
        return std::nullopt;
    return std::move(*result);
}

// Test seams: the time limit (tests of a dead volume need not wait long),
// and how many works were left behind so far.
namespace VolumeWorkTestHooks {
void SetAnswerTime(std::chrono::milliseconds limit);
void ResetAnswerTime();
int AbandonedCount();
}
