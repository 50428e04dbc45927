#pragma once

#include <QDateTime>

struct TimingSettings;

// The moment of the next automatic synchronization after now, always later than now
// (to the second). Recursive timing: now plus the interval, with now's seconds; an
// interval of 0 or less gives now plus seven days. Specified time: the earliest moment
// after now that is a chosen day (every day, or the chosen weekday) plus hour:minute,
// where minutes carry into hours and 24 hours or more into the following days; so the
// nearest day, today included, on which that time falls, and when it has passed there,
// the next one: one day later for every day, seven for a weekday. A day outside 0..7
// counts as every day; a negative time counts as midnight.
QDateTime nextSyncAfter(const QDateTime &now, const TimingSettings &timing);
