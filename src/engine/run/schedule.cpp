#include "schedule.h"

#include "settingsrecord.h"

#include <QTime>

namespace {

constexpr int EveryDay = 0;
constexpr qint64 MinutesPerDay = 24 * 60;
constexpr int DaysPerWeek = 7;

QDateTime recursiveNext(const QDateTime &now, qint64 minutes)
{
    // An interval below one minute cannot be meant; it waits a week, as an interval of
    // zero always has, instead of landing in the past.
    if (minutes <= 0)
        return now.addDays(DaysPerWeek);
    return now.addSecs(minutes * 60);
}

// The nearest day, today included, on which the time falls. A time of 24 hours or more
// falls daysLater days after its chosen day, so the weekday that repeats is the one it
// lands on: "Monday at 25:00" is every Tuesday at 01:00, due this Tuesday even when it is
// Tuesday already and Monday has passed.
QDate landingDay(const QDate &today, int day, qint64 daysLater)
{
    if (day == EveryDay)
        return today;
    // The settings count Monday 1 ... Sunday 7, as Qt does.
    const int landing = int((day - 1 + daysLater) % DaysPerWeek) + 1;
    return today.addDays((landing - today.dayOfWeek() + DaysPerWeek) % DaysPerWeek);
}

QDateTime atMinuteOfDay(const QDateTime &now, const QDate &date, qint64 minuteOfDay)
{
    // Wall-clock arithmetic: the time stays hour:minute also on a day that changes to or
    // from daylight saving time.
    const QTime time(int(minuteOfDay / 60), int(minuteOfDay % 60));
    QDateTime moment = now;
    moment.setDate(date);
    moment.setTime(time);
    if (moment.isValid())
        return moment;
    // The time was skipped when the clocks went forward; a day on from the day before
    // lands just past the gap, where that time would have been.
    moment.setDate(date.addDays(-1));
    moment.setTime(time);
    return moment.addDays(1);
}

QDateTime specifiedNext(const QDateTime &now, const SpecifiedTime &specified)
{
    const int day = specified.day >= 0 && specified.day <= DaysPerWeek ? specified.day : EveryDay;
    const qint64 minutesAfterMidnight = qMax<qint64>(0, qint64(specified.hour) * 60 + specified.minute);
    const qint64 minuteOfDay = minutesAfterMidnight % MinutesPerDay;
    QDate date = landingDay(now.date(), day, minutesAfterMidnight / MinutesPerDay);
    QDateTime next = atMinuteOfDay(now, date, minuteOfDay);
    if (next <= now) {
        date = date.addDays(day == EveryDay ? 1 : DaysPerWeek);
        next = atMinuteOfDay(now, date, minuteOfDay);
    }
    return next;
}

} // namespace

QDateTime nextSyncAfter(const QDateTime &now, const TimingSettings &timing)
{
    QDateTime moment = now;
    const QTime t = now.time();
    moment.setTime(QTime(t.hour(), t.minute(), t.second()));
    if (timing.recursive)
        return recursiveNext(moment, timing.recursiveMinutes);
    return specifiedNext(moment, timing.specified);
}
