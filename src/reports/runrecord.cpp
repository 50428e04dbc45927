#include "runrecord.h"

#include "nativepaths.h"
#include "restorer.h"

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

namespace {

// Reads the store, adds the run with what it learnt of its sets, and saves it; the line for
// the event log when something went wrong with the store.
QString addToHistory(const RunHistoryEntry &entry, const QList<SetRunFacts> &facts,
                     const QList<SyncSet> &runSets)
{
    QString problem;
    RunState state = loadRunState(entry.end, &problem);
    QString note;
    if (!problem.isEmpty())
        note = QStringLiteral("The run history could not be read (%1); it was set aside as %2.bak")
                   .arg(problem, runStateFilePath());
    state.addRun(entry, facts, runSets);
    if (const RunError error = saveRunState(state); error.isError()) {
        const QString failed = QStringLiteral("The run history could not be saved: ") + error.description;
        note = note.isEmpty() ? failed : note + QStringLiteral("; ") + failed;
    }
    return note;
}

} // namespace

QString recordRun(const SyncOutcome &outcome, const QList<SyncSet> &runSets, const RunHistoryEntry &entry)
{
    return addToHistory(entry, outcome.sets, runSets);
}

RunHistoryEntry restoreHistoryEntry(const RestoreOutcome &outcome, const QDateTime &start,
                                    const QDateTime &end, RunTrigger trigger)
{
    RunHistoryEntry entry;
    entry.start = start;
    entry.end = end;
    entry.trigger = trigger;
    entry.restore = true;
    const RunEnd how = outcome.cancelled            ? RunEnd(Outcome::Cancelled)
                       : outcome.failures.isEmpty() ? RunEnd(Outcome::Success)
                                                    : RunEnd(Outcome::FilesFailed);
    entry.outcome = historyCodeOf(how);
    entry.copied = int(outcome.restored.size());
    entry.failed = int(outcome.failures.size());
    // Cut as the lines of the failed copies are.
    constexpr qsizetype MostLines = 300;
    for (const RestoreFailure &failure : outcome.failures.mid(0, MostLines))
        entry.failedFiles.append(QStringLiteral("Could not restore ") + displayedPath(failure.path) +
                                 QStringLiteral(" - ") + failure.reason);
    if (outcome.failures.size() > MostLines)
        entry.failedFiles.append(
            QStringLiteral("... and %1 more file(s) not restored.").arg(outcome.failures.size() - MostLines));
    return entry;
}

QString recordRestore(const RunHistoryEntry &entry)
{
    return addToHistory(entry, {}, {});
}
