#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <optional>

// Holds the run back while the user is being asked whether to cancel it, so that the
// answer decides whether the next set starts. A question belongs to the run it was asked
// about: a later run never waits for it.
class CancelGate
{
public:
    // Before each run, with a number no earlier run had; waiting is allowed again after an
    // abandon().
    void beginRun(quint64 run);
    void beginQuestion(quint64 run);
    void endQuestion(quint64 run);
    // Returns once no cancel question about the current run is open, or at once after abandon().
    void waitForAnswer();
    // The program is ending: nobody waits for an answer any more.
    void abandon();
    bool isQuestionOpen(quint64 run) const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_answered;
    quint64 m_currentRun = 0;
    std::optional<quint64> m_questionRun;
    bool m_abandoned = false;
};
