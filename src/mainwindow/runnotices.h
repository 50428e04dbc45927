#pragma once

#include "outcome.h"
#include "runstate.h"
#include "syncset.h"

#include <QDateTime>
#include <QString>

// The desktop notifications about runs that nobody watches: a question that waits for an
// answer, and a scheduled run that failed. Both stand in one place on the desktop, the
// newer replacing the older.

QString waitingNoticeSummary();
// Which set the question is about (setNumber counts from 1), the question, and when it
// counts as unanswered (limitMinutes after asked; 0: never).
QString waitingNoticeText(int setNumber, const SyncSet &set, const QString &question, int limitMinutes,
                          const QDateTime &asked);

// The runs that failed since the last one that succeeded, newest first in the history;
// cancelled runs count neither way.
int failedRunsSinceSuccess(const RunState &state);
// The failure's own text, the sets it skipped, and how many runs have failed in a row.
QString failedRunNoticeText(const SyncOutcome &outcome, int failedRuns);
