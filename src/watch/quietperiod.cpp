#include "quietperiod.h"

#include "clock.h"

#include <QTimer>

QuietPeriod::QuietPeriod(int quietSeconds, QObject *parent)
    : QObject(parent), m_quietMs(qint64(qMax(1, quietSeconds)) * 1000), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QuietPeriod::check);
}

void QuietPeriod::noteChange()
{
    const QDateTime now = programClock().now();
    if (!m_firstChange.isValid())
        m_firstChange = now;
    m_lastChange = now;
    // A timer already set wakes before the new due moment and then waits on: a stream of
    // changes does not restart it at each one.
    if (!m_timer->isActive())
        waitUntilDue();
}

QDateTime QuietPeriod::dueMoment() const
{
    if (!m_firstChange.isValid())
        return {};
    return qMin(m_lastChange.addMSecs(m_quietMs), m_firstChange.addMSecs(2 * m_quietMs));
}

void QuietPeriod::check()
{
    if (!isWaiting())
        return;
    if (programClock().now() < dueMoment()) {
        waitUntilDue();
        return;
    }
    m_timer->stop();
    m_firstChange = {};
    m_lastChange = {};
    emit due();
}

void QuietPeriod::waitUntilDue()
{
    const qint64 left = programClock().now().msecsTo(dueMoment());
    m_timer->start(int(qBound<qint64>(0, left, m_quietMs * 2)));
}
