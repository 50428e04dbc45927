/*
 * Turns the time left until the next run into whole minutes and a status line; 10:00:59 to
 * 10:01:00 counts as one minute, because seconds are dropped first.
 */
#include "countdown.h"

namespace {

QDateTime withoutSeconds(const QDateTime &moment)
{
    const QTime time = moment.time();
    QDateTime truncated = moment;
    truncated.setTime(QTime(time.hour(), time.minute()));
    return truncated;
}

QString countedUnit(qint64 count, const char *singular, const char *plural)
{
    return QString::number(count) + QLatin1String(count > 1 ? plural : singular);
}

} // namespace

qint64 minuteDifference(const QDateTime &from, const QDateTime &to)
{
    return withoutSeconds(from).secsTo(withoutSeconds(to)) / 60;
}

QString countdownText(qint64 minutes)
{
    qint64 days = 0;
    qint64 hours = 0;
    // For 1500 minutes this gives 25 hours and 0 minutes, then 1 day and 1 hour. A unit is plural
    // only above one, so 0 reads "0 minute", while days and hours of 0 are left out.
    if (minutes >= 60) {
        hours = minutes / 60;
        minutes %= 60;
        if (hours > 23) {
            days = hours / 24;
            hours %= 24;
        }
    }
    QString text;
    if (days > 0)
        text += countedUnit(days, " day, ", " days, ");
    if (hours > 0)
        text += countedUnit(hours, " hour, ", " hours, ");
    text += countedUnit(minutes, " minute ", " minutes ");
    return text + QStringLiteral("until the next synchronization.");
}
