#pragma once

#include "runstate.h"
#include "syncset.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Console;

// What folvex-sync --status prints: each set with when it was last copied completely and
// when it last failed, each stale set named, then the last run.
QString statusReport(const RunState &state, const QList<SyncSet> &sets, int staleDays, const QDateTime &now);

// Reads the settings, the sets and the history (never changing any of them), prints the
// report and returns the exit status: 2 without sets, 6 when a set is stale, else 0.
int printStatus(Console &console);
