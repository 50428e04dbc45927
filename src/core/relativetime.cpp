/*
 * Turns a moment into text in one of two ways: relative to a given now, rounded down to whole
 * minutes, hours or days, or as an exact local timestamp. Both give "never" for an invalid moment.
 */
#include "relativetime.h"

namespace {

QString ago(qint64 count, const char *unit)
{
    return QStringLiteral("%1 %2%3 ago").arg(count).arg(QLatin1String(unit)).arg(count == 1 ? "" : "s");
}

} // namespace

QString relativeTimeText(const QDateTime &moment, const QDateTime &now)
{
    if (!moment.isValid())
        return QStringLiteral("never");
    // Negative when the moment is after now, so it falls into "just now"; e.g. 7199 seconds gives
    // 7199 / 3600 = 1, "1 hour ago".
    const qint64 seconds = moment.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 60 * 60)
        return ago(seconds / 60, "minute");
    if (seconds < 24 * 60 * 60)
        return ago(seconds / (60 * 60), "hour");
    return ago(seconds / (24 * 60 * 60), "day");
}

QString exactTimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QStringLiteral("never");
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
