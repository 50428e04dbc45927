#pragma once

#include <QDateTime>
#include <QString>

// A moment as people say it, seen from now: "just now", "1 minute ago", "3 hours ago",
// "2 days ago"; "never" for no moment. A moment after now (the clock was set back) is
// "just now".
QString relativeTimeText(const QDateTime &moment, const QDateTime &now);

// The moment to the second, in the form "2026-12-13 17:05:00"; "never" for no moment.
QString exactTimeText(const QDateTime &moment);
