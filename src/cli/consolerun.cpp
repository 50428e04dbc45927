#include "consolerun.h"

#include "cliarguments.h"
#include "clock.h"
#include "console.h"
#include "consolehost.h"
#include "consolemessageboxes.h"
#include "desktopnotifier.h"
#include "dryrunprinter.h"
#include "eventlog.h"
#include "exitstatus.h"
#include "globals.h"
#include "questionanswerer.h"
#include "runerror.h"
#include "runpriority.h"
#include "runrecord.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "startup.h"
#include "statusreport.h"
#include "stopsignals.h"
#include "synchronizer.h"
#include "userlock.h"

#include <unistd.h>

namespace {

// Restores the silent message boxes however the run ends.
class InstalledMessageBoxes
{
public:
    explicit InstalledMessageBoxes(MessageBoxService &service) { setMessageBoxService(&service); }
    ~InstalledMessageBoxes() { setMessageBoxService(nullptr); }
    InstalledMessageBoxes(const InstalledMessageBoxes &) = delete;
    InstalledMessageBoxes &operator=(const InstalledMessageBoxes &) = delete;
};

void readSettingsAndSets(Console &console, const CliOptions &options)
{
    readAdvancedSettings(gSettings);
    readRemainingSettings(gSettings, currentMoment());
    if (options.copy != CopyChoice::AsSet)
        gSettings.copyChangedOnly = options.copy == CopyChoice::ChangedOnly;
    // A dry run writes nothing, the event log included.
    if (options.dryRun)
        gSettings.advanced.eventLog.enabled = false;
    if (options.lowPriority)
        gSettings.advanced.lowPriority = true;
    // Like the program's start-up: the reader has reported the error; go on with what loaded.
    const qint32 loaded =
        loadSyncSets(gSyncSets, options.dryRun ? SetFileCopy::WriteNothing : SetFileCopy::Keep);
    if (loaded != 0 && loaded != ErrorNumber::FileNotFound)
        console.error(setFileErrorMessage());
}

void reportSkippedSets(Console &console, const SyncOutcome &outcome)
{
    for (const SkippedSet &skipped : outcome.skippedSets)
        console.error(skippedSetLogText(skipped));
}

void reportFoldersLeftOut(Console &console, const SyncOutcome &outcome)
{
    for (const FolderLeftOut &folder : outcome.notEntered)
        console.message(folderLeftOutText(folder));
    for (const FolderLeftOut &file : outcome.filesLeftOut)
        console.message(fileLeftOutText(file));
}

void reportOutcome(Console &console, const SyncOutcome &outcome)
{
    const OutcomeReport report = outcomeReport(outcome.end);
    if (outcome.end.outcome == Outcome::Success)
        console.message(report.eventText);
    else
        console.error(report.message);
    reportSkippedSets(console, outcome);
    reportFoldersLeftOut(console, outcome);
    if (!outcome.failures.isEmpty()) {
        console.error(QStringLiteral("These files were not copied:"));
        for (const CopyResult &failure : outcome.failures)
            console.error(QStringLiteral("  ") + failedCopyLogText(failure));
    }
    if (!outcome.failedRemovals.isEmpty()) {
        console.error(QStringLiteral("These old revisions were not removed:"));
        for (const CopyResult &failure : outcome.failedRemovals)
            console.error(QStringLiteral("  ") + failedCopyLogText(failure));
    }
    if (const QString counts = fileCountsLogText(outcome); !counts.isEmpty())
        console.message(counts);
    if (const QString removed = removedRevisionsLogText(outcome); !removed.isEmpty())
        console.message(removed);
}

// A dry run has shown its failures already, set by set.
void reportDryRun(Console &console, const SyncOutcome &outcome)
{
    const OutcomeReport report = outcomeReport(outcome.end);
    if (outcome.end.outcome == Outcome::Success || outcome.end.outcome == Outcome::FilesFailed)
        console.message(DryRunPrinter::summary(outcome));
    if (outcome.end.outcome != Outcome::Success)
        console.error(report.message);
    reportSkippedSets(console, outcome);
    reportFoldersLeftOut(console, outcome);
}

QString anotherRunMessage()
{
    return QStringLiteral("Another synchronization is in progress; try again when it has finished.");
}

// The run lock. A dry run takes it only where it and its folder exist already, so that
// it leaves nothing behind; where none exists, no run can be holding it.
bool takeRunLock(UserLock &lock, bool dryRun)
{
    return dryRun ? lock.tryLockWithoutCreating() : lock.tryLock();
}

} // namespace

int runFromConsole(const CliOptions &options)
{
    installStopSignalHandlers(options.quiet);
    StopRequests &stops = stopRequests();
    // A dumb terminal cannot rewrite a line in place.
    const bool progressTerminal = isTerminal(STDERR_FILENO) && qgetenv("TERM") != "dumb";
    Console console(options.quiet, !options.quiet && progressTerminal);
    QuestionAnswerer answerer(console, QuestionAnswerer::modeFor(options.yes, isTerminal(STDIN_FILENO)),
                              &stops);
    ConsoleMessageBoxes boxes(console, answerer);
    InstalledMessageBoxes installed(boxes);
    if (options.status)
        return printStatus(console);

    // One run at a time per user, whether started here or by the program's window.
    UserLock runLock = options.dryRun ? UserLock::lookOnly(runLockName()) : UserLock(runLockName());
    if (!takeRunLock(runLock, options.dryRun)) {
        const bool failed = !runLock.failure().isEmpty();
        const QString reason =
            failed ? QStringLiteral("The run lock cannot be taken: ") + runLock.failure() + QLatin1Char('.')
                   : anotherRunMessage();
        console.error(reason);
        if (options.notify && !options.dryRun) {
            // Where the event log is, should the notification not reach the desktop.
            readAdvancedSettings(gSettings);
            notifyDesktop(failed ? failedOutcomeSummary() : QStringLiteral("Folvex: synchronization skipped"),
                          reason, NotifyWait::UntilAnswered);
        }
        return failed ? ExitStatus::Errors : ExitStatus::RunInProgress;
    }

    readSettingsAndSets(console, options);
    logEvent(EventCode::StartSynchronization);
    ConsoleHost host(console, answerer, stops, !options.dryRun);
    DryRunPrinter printer(console);
    const QDateTime start = currentMoment();
    // A damaged history is set aside, and said so, when the run is added to it.
    const RunState history = loadRunState(start, nullptr, false);
    // This thread is the run's: the copy's helper threads start from it.
    if (gSettings.advanced.lowPriority && !options.dryRun) {
        if (const QString refusal = lowerThisThreadsPriority(); !refusal.isEmpty()) {
            console.error(lowPriorityRefusedText(refusal));
            logEvent(EventCode::None, lowPriorityRefusedText(refusal));
        }
    }
    gSyncing = true;
    const SyncOutcome outcome = synchronizeSets(gSyncSets, gSettings, host, &stops.stopNow,
                                                options.dryRun ? &printer : nullptr, &history);
    gSyncing = false;
    console.clearProgress();
    if (options.dryRun) {
        reportDryRun(console, outcome);
    } else {
        reportOutcome(console, outcome);
        logOutcome(outcome);
        const RunHistoryEntry entry =
            runHistoryEntry(outcome, start, currentMoment(), RunTrigger::FolvexSync);
        if (const QString note = recordRun(outcome, gSyncSets, entry); !note.isEmpty()) {
            console.error(note);
            logEvent(EventCode::SynchronizationError, note);
        }
        if (options.notify && isFailedOutcome(outcome.end))
            notifyDesktop(failedOutcomeSummary(), failedOutcomeNotificationText(outcome),
                          NotifyWait::UntilAnswered);
    }
    return exitStatusFor(outcome.end);
}
