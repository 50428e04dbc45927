/*
 * Lets one thread wait for the answer to a cancel question while another thread asks it, with all
 * state under one mutex. waitForAnswer blocks only while the open question belongs to the current
 * run and the gate has not been abandoned. endQuestion and abandon wake every waiter.
 */
#include "cancelgate.h"

void CancelGate::beginRun(quint64 run)
{
    QMutexLocker locker(&m_mutex);
    m_currentRun = run;
    // A new run clears an earlier abandon, so waiting blocks again.
    m_abandoned = false;
}

void CancelGate::beginQuestion(quint64 run)
{
    QMutexLocker locker(&m_mutex);
    m_questionRun = run;
}

void CancelGate::endQuestion(quint64 run)
{
    QMutexLocker locker(&m_mutex);
    // A question about an earlier run may come back after a newer one was asked.
    if (m_questionRun != run)
        return;
    m_questionRun.reset();
    m_answered.wakeAll();
}

void CancelGate::waitForAnswer()
{
    QMutexLocker locker(&m_mutex);
    // The loop rechecks after each wakeup. An empty m_questionRun never equals a run number, so
    // with no open question the call returns at once.
    while (m_questionRun == m_currentRun && !m_abandoned)
        m_answered.wait(&m_mutex);
}

void CancelGate::abandon()
{
    QMutexLocker locker(&m_mutex);
    m_abandoned = true;
    m_answered.wakeAll();
}

bool CancelGate::isQuestionOpen(quint64 run) const
{
    QMutexLocker locker(&m_mutex);
    return m_questionRun == run;
}
