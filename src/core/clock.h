#pragma once

#include <QDateTime>

// The program's one source of the current local time, replaceable so that time-driven
// code is tested by moving time instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
};

Clock &programClock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(Clock *replacement);

// The current local time, to the second.
QDateTime currentMoment();

// A clock that stands still until it is moved.
class MockClock : public Clock
{
public:
    explicit MockClock(const QDateTime &start) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime &moment) { m_now = moment; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
