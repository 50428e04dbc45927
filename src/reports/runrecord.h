#pragma once

#include "outcome.h"
#include "runstate.h"
#include "syncset.h"

#include <QDateTime>

struct RestoreOutcome;

// How a run is entered in the history.
RunHistoryEntry runHistoryEntry(const SyncOutcome &outcome, const QDateTime &start, const QDateTime &end,
                                RunTrigger trigger);

// Adds a finished run to the kept history: reads the store (a damaged one is set aside),
// adds the run and what it found out about its sets, and saves it. The caller holds the run
// lock. Returns a line for the event log when something went wrong with the store; empty
// otherwise. Nothing here stops or changes the run's outcome.
QString recordRun(const SyncOutcome &outcome, const QList<SyncSet> &runSets, const RunHistoryEntry &entry);

// How a restore is entered in the history: a run marked as a restore, which counts the files
// restored as copied and names those not restored. It tells nothing of the sets' copies.
RunHistoryEntry restoreHistoryEntry(const RestoreOutcome &outcome, const QDateTime &start,
                                    const QDateTime &end, RunTrigger trigger);
// Adds a finished restore to the kept history, as recordRun does a run.
QString recordRestore(const RunHistoryEntry &entry);
