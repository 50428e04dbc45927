#pragma once

#include <QDateTime>
#include <QString>

// The number of clock-minute boundaries from `from` to `to`: both moments with their
// seconds dropped, subtracted in minutes. Negative when `to` lies in an earlier minute.
qint64 minuteDifference(const QDateTime &from, const QDateTime &to);

// The status line for a number of minutes until the next run, in days, hours and minutes,
// e.g. "1 day, 1 hour, 0 minute until the next synchronization.".
QString countdownText(qint64 minutes);
