#include "runrecord.h"

RunHistoryEntry runHistoryEntry(const SyncOutcome &outcome, const QDateTime &start, const QDateTime &end,
                                RunTrigger trigger)
{
    RunHistoryEntry entry;
    entry.start = start;
    entry.end = end;
    entry.trigger = trigger;
    entry.outcome = historyCodeOf(outcome.end);
    entry.copied = outcome.files.copied;
    entry.unchanged = outcome.files.unchanged;
    entry.failed = int(outcome.failures.size());
    entry.removed = int(outcome.removedRevisions.size());
    // What went wrong or was left out, each kind from its own list: removals are no failed
    // copies, and the history states the counts already.
    entry.failedFiles = leftOutLines(outcome) + failedCopyLines(outcome.failures);
    entry.failedRemovals = failedRemovalLines(outcome);
    return entry;
}

QString recordRun(const SyncOutcome &outcome, const QList<SyncSet> &runSets, const RunHistoryEntry &entry)
{
    QString problem;
    RunState state = loadRunState(entry.end, &problem);
    QString note;
    if (!problem.isEmpty())
        note = QStringLiteral("The run history could not be read (%1); it was set aside as %2.bak")
                   .arg(problem, runStateFilePath());
    state.addRun(entry, outcome.sets, runSets);
    if (const RunError error = saveRunState(state); error.isError()) {
        const QString failed = QStringLiteral("The run history could not be saved: ") + error.description;
        note = note.isEmpty() ? failed : note + QStringLiteral("; ") + failed;
    }
    return note;
}
