/*
 * Carries out folvex-sync --restore. Under the per-user run lock it loads the saved sets, reads
 * the chosen set's catalog from its destination and plans the restore. It then either prints the
 * plan (dry run) or carries it out with a progress line, and afterwards logs it and records it in
 * the run history. Each kind of outcome returns its own exit status: a usage error, a busy or
 * failing lock, no sets, an unreadable destination, failed files, or a cancellation.
 */
#include "consolerestore.h"

#include "cliarguments.h"
#include "clock.h"
#include "console.h"
#include "eventlog.h"
#include "exitstatus.h"
#include "globals.h"
#include "nativepaths.h"
#include "restoreprogressline.h"
#include "restorer.h"
#include "runrecord.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "stopsignals.h"
#include "syncset.h"
#include "userlock.h"

#include <QDir>

#include <unistd.h>

namespace {

QString shown(const QString &path)
{
    return displayedPath(path);
}

// Refused items go to stderr and are not counted as restored. For 5 items with 1 refused and 2
// kept first, the summary starts "4 files to restore, 2 to keep first".
void printPlan(Console &console, const RestorePlan &plan)
{
    for (const RestoreItem &item : plan.items) {
        if (!item.refusal.isEmpty()) {
            console.error(QStringLiteral("Not restored: %1: %2").arg(shown(item.target), item.refusal));
            continue;
        }
        if (item.keeping != Keeping::None)
            console.message(
                QStringLiteral("Kept first: %1 -> %2").arg(shown(item.target), shown(item.keptAs)));
        console.message(QStringLiteral("Restored: %1 -> %2").arg(shown(item.copyPath), shown(item.target)));
    }
    for (const QString &absent : plan.absent)
        console.message(QStringLiteral("Did not exist yet: ") + shown(absent));
    console.message(QStringLiteral("%1 files to restore, %2 to keep first, %3 restored already, %4 refused.")
                        .arg(plan.items.size() - plan.refusedCount())
                        .arg(plan.keptCount())
                        .arg(plan.alreadyThere.size())
                        .arg(plan.refusedCount()));
}

} // namespace

int restoreFromConsole(const CliOptions &options)
{
    installStopSignalHandlers(options.quiet, StopAfter::File);
    StopRequests &stops = stopRequests();
    // On a terminal only, as for a run.
    const bool progressTerminal = isTerminal(STDERR_FILENO) && qgetenv("TERM") != "dumb";
    // Progress is shown only when not quiet, not a dry run, and stderr is a terminal whose TERM is
    // not dumb.
    Console console(options.quiet, !options.quiet && !options.dryRun && progressTerminal);
    std::optional<qint64> asOf;
    // asOf is set inside the condition. A moment that does not parse is a usage error, caught
    // before the lock is touched.
    if (!options.restoreAsOf.isEmpty() && !(asOf = parseRestoreMoment(options.restoreAsOf))) {
        console.error(QStringLiteral("folvex-sync: --as-of takes \"YYYY-MM-DD HH:MM\": ") +
                      options.restoreAsOf);
        return ExitStatus::Usage;
    }
    // One restore or run at a time per user, as for a synchronization.
    UserLock runLock = options.dryRun ? UserLock::lookOnly(runLockName()) : UserLock(runLockName());
    if (!(options.dryRun ? runLock.tryLockWithoutCreating() : runLock.tryLock())) {
        // A nonempty failure text means the lock could not be checked at all, which is an error;
        // an empty one means another run holds it.
        const bool failed = !runLock.failure().isEmpty();
        console.error(
            failed
                ? QStringLiteral("The run lock cannot be taken: ") + runLock.failure()
                : QStringLiteral("Another synchronization is in progress; try again when it has finished."));
        return failed ? ExitStatus::Errors : ExitStatus::RunInProgress;
    }
    readAdvancedSettings(gSettings);
    // A dry run writes nothing, so event logging is also switched off in the loaded settings.
    if (options.dryRun)
        gSettings.advanced.eventLog.enabled = false;
    loadSyncSets(gSyncSets, SetFileCopy::WriteNothing);
    // No sets returns NoSets without any message.
    if (gSyncSets.isEmpty())
        return ExitStatus::NoSets;
    // The parser already rejects numbers below 1, so only the upper bound is checked. --set 3 with
    // two sets fails, and set N sits at index N - 1.
    if (options.restoreSet > gSyncSets.size()) {
        console.error(QStringLiteral("folvex-sync: there is no set %1 (there are %2)")
                          .arg(options.restoreSet)
                          .arg(gSyncSets.size()));
        return ExitStatus::Usage;
    }
    const SyncSet &set = gSyncSets.at(options.restoreSet - 1);
    RestoreCatalog catalog;
    if (const RunError error = readRestoreCatalog(set, catalog); error.isError()) {
        console.error(QStringLiteral("The destination cannot be read: ") + error.description);
        return ExitStatus::Errors;
    }
    // Unread folders are reported but the restore goes on. They still make the exit status Errors,
    // in a dry run too.
    for (const QString &folder : catalog.unreadFolders)
        console.error(QStringLiteral("Not read: ") + folder);
    RestoreRequest request;
    request.asOf = asOf;
    if (!options.restoreTo.isEmpty()) {
        // The folder is made absolute against the current folder and ends in a slash; "out" run
        // from /tmp becomes "/tmp/out/".
        request.toFolder = QDir(options.restoreTo).absolutePath();
        if (!request.toFolder.endsWith(QLatin1Char('/')))
            request.toFolder += QLatin1Char('/');
    }
    request.patterns = options.restorePatterns;
    request.replaceExisting = options.replaceExisting;
    const RestorePlan plan = planRestore(catalog, request, currentMoment());
    if (options.dryRun) {
        printPlan(console, plan);
        return plan.refusedCount() > 0 || !catalog.unreadFolders.isEmpty() ? ExitStatus::Errors
                                                                           : ExitStatus::Success;
    }
    logEvent(EventCode::StartSynchronization, QStringLiteral("Restore of set %1").arg(options.restoreSet));
    const QDateTime start = currentMoment();
    RestoreControl control;
    // The stop flags are passed by pointer, so a stop request set while the restore runs is seen
    // by it.
    control.abort = &stops.stopNow;
    control.cancel = &stops.cancel;
    RestoreProgressLine progressLine(console);
    control.progress = [&progressLine](const RestoreProgress &progress) { progressLine.update(progress); };
    const RestoreOutcome outcome = carryOutRestore(plan, catalog.ignoresCase, control);
    console.clearProgress();
    for (const QString &kept : outcome.kept)
        console.message(QStringLiteral("Kept first: ") + shown(kept));
    for (const RestoreFailure &failure : outcome.failures)
        console.error(QStringLiteral("Not restored: %1: %2").arg(shown(failure.path), failure.reason));
    const QString summary = restoreSummary(options.restoreSet, outcome);
    console.message(summary);
    // A stop counts when the restore reports itself cancelled, or when a cancel arrived that it
    // did not act on; in that second case the history entry is marked Cancelled here.
    const bool stopped = outcome.cancelled || stops.cancel.load();
    logEvent(outcome.failures.isEmpty() && !stopped ? EventCode::StopSynchronization
                                                    : EventCode::SynchronizationError,
             summary);
    // Still under the run lock, as a run is recorded.
    RunHistoryEntry entry = restoreHistoryEntry(outcome, start, currentMoment(), RunTrigger::FolvexSync);
    if (stopped && !outcome.cancelled)
        entry.outcome = historyCodeOf(Outcome::Cancelled);
    // A failure to record the history is printed and logged but does not change the exit status.
    if (const QString note = recordRestore(entry); !note.isEmpty()) {
        console.error(note);
        logEvent(EventCode::SynchronizationError, note);
    }
    // A stop outranks failures: a stopped restore exits Cancelled even when files failed.
    if (stopped)
        return ExitStatus::Cancelled;
    return outcome.failures.isEmpty() && catalog.unreadFolders.isEmpty() ? ExitStatus::Success
                                                                         : ExitStatus::Errors;
}
