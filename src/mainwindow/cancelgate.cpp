#include "cancelgate.h"

void CancelGate::reset()
{
    QMutexLocker locker(&m_mutex);
    m_abandoned = false;
}

void CancelGate::beginQuestion()
{
    QMutexLocker locker(&m_mutex);
    m_questionOpen = true;
}

void CancelGate::endQuestion()
{
    QMutexLocker locker(&m_mutex);
    m_questionOpen = false;
    m_answered.wakeAll();
}

void CancelGate::waitForAnswer()
{
    QMutexLocker locker(&m_mutex);
    while (m_questionOpen && !m_abandoned)
        m_answered.wait(&m_mutex);
}

void CancelGate::abandon()
{
    QMutexLocker locker(&m_mutex);
    m_abandoned = true;
    m_answered.wakeAll();
}

bool CancelGate::isQuestionOpen() const
{
    QMutexLocker locker(&m_mutex);
    return m_questionOpen;
}
