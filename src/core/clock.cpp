/*
 * Keeps the process-wide clock behind an atomic pointer that starts at the system clock;
 * currentMoment reads it and cuts the time to whole seconds.
 */
#include "clock.h"

#include <QTime>
#include <atomic>

namespace {
Clock systemClock;
std::atomic<Clock *> currentClock{&systemClock};
} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

Clock &programClock()
{
    return *currentClock.load();
}

void setClock(Clock *replacement)
{
    currentClock.store(replacement ? replacement : &systemClock);
}

QDateTime currentMoment()
{
    QDateTime moment = programClock().now();
    const QTime t = moment.time();
    // Drops the milliseconds: 12:00:05.730 becomes 12:00:05.
    moment.setTime(QTime(t.hour(), t.minute(), t.second()));
    return moment;
}
