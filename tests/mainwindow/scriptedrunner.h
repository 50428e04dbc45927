#pragma once

#include "synccommand.h"

#include <QSemaphore>

#include <atomic>
#include <functional>
#include <memory>

// A run without files: it returns a scripted outcome, can do something with its host
// first, and can be held until the test lets it end. Its state is shared with the copies
// that Form1 keeps, so the test sees what the run saw.
class ScriptedRunner
{
public:
    struct State {
        SyncOutcome outcome;
        std::function<void(SyncHost &, const std::atomic<bool> *)> body;
        bool hold = false;
        QSemaphore running;  // released when a run begins
        QSemaphore released; // a held run waits for this
        std::atomic<int> calls{0};
        std::atomic<bool> sawStopNow{false};
        QList<SyncSet> sets;
    };

    ScriptedRunner() : m_state(std::make_shared<State>()) {}

    State &state() { return *m_state; }
    // code: as the run history keeps it (0 success, 3 files failed, an error's number...).
    void setOutcome(int code, const QList<CopyResult> &failures = {})
    {
        m_state->outcome = {runEndOfHistoryCode(code), failures};
    }
    void holdRuns() { m_state->hold = true; }
    void releaseRun() { m_state->released.release(); }
    bool waitUntilRunning() { return m_state->running.tryAcquire(1, 10000); }

    SyncRunner runner() const
    {
        return [state = m_state](const QList<SyncSet> &sets, const SettingsRecord &, SyncHost &host,
                                 const std::atomic<bool> *stopNow) {
            ++state->calls;
            state->sets = sets;
            state->running.release();
            if (state->body)
                state->body(host, stopNow);
            if (state->hold) {
                // A held run ends when released, or at once when the program stops it.
                while (!state->released.tryAcquire(1, 10)) {
                    if (stopNow && *stopNow) {
                        state->sawStopNow = true;
                        return SyncOutcome{Outcome::Cancelled, {}};
                    }
                }
            }
            return state->outcome;
        };
    }

private:
    std::shared_ptr<State> m_state;
};
