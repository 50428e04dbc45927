#pragma once

#include <QMutex>
#include <QWaitCondition>

// Holds the run back while the user is being asked whether to cancel it, so that the
// answer decides whether the next set starts.
class CancelGate
{
public:
    // Before a run: waiting is allowed again after an abandon().
    void reset();
    void beginQuestion();
    void endQuestion();
    // Returns once no cancel question is open, or at once after abandon().
    void waitForAnswer();
    // The program is ending: nobody waits for an answer any more.
    void abandon();
    bool isQuestionOpen() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_answered;
    bool m_questionOpen = false;
    bool m_abandoned = false;
};
