/*
 * Turns the end of a run and its outcome into the texts used by message boxes, notifications and
 * the event log. outcomeReport maps each kind of end to a message, an event code and an event
 * text. The smaller builders render each skipped set, failed copy and left-out item as one line.
 * linesCut caps long lists and counts what it leaves out. logOutcome writes every item first and
 * the run's summary event last.
 */
#include "outcome.h"

#include "eventlog.h"
#include "nativepaths.h"

#include <QStringList>

namespace {

// One line per item, at most maxLines of them, then how many more there are (more holds
// a %1 for that number). Lines past the cut are never made: a list can be very long.
template <typename Items, typename Line>
QString linesCut(const Items &items, int maxLines, Line line, const QString &more)
{
    QStringList lines;
    // Example: five items with maxLines 3 give three lines, then the more text with %1 = 2. With
    // maxLines 0, only the more line is made. Empty items give an empty string.
    for (const auto &item : items) {
        if (lines.size() == maxLines)
            break;
        lines.append(line(item));
    }
    if (items.size() > lines.size())
        lines.append(more.arg(items.size() - lines.size()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

OutcomeReport outcomeReport(const RunEnd &end)
{
    // The braces fill the message, the event code and the event text. A successful run has no
    // message. default covers FilesFailed and every other outcome.
    switch (end.outcome) {
    case Outcome::Success:
        return {QString(), EventCode::StopSynchronization,
                QStringLiteral("Synchronization operation completed successfully")};
    case Outcome::Cancelled:
        return {QStringLiteral("The synchronization operation has been cancelled by the user."),
                EventCode::StopSynchronization, QStringLiteral("Synchronization cancelled by user")};
    case Outcome::NoSets:
        return {QStringLiteral("No synchronization sets detected. Folvex did not synchronize your files."),
                EventCode::SynchronizationError, QStringLiteral("No synchronization sets detected")};
    case Outcome::WarningDeclined:
        return {
            QStringLiteral("The synchronization operation has been cancelled by the user due to a warning."),
            EventCode::SynchronizationError,
            QStringLiteral("Synchronization cancelled by user due to warning")};
    default:
        return {QStringLiteral("Folvex encountered errors while performing the synchronization operation."
                               "\r\n\r\nYour files may not have been fully synchronized."),
                EventCode::SynchronizationError, QStringLiteral("Unexpected error(s) encountered")};
    }
}

QString failedCopyLogText(const CopyResult &failure)
{
    // A failed removal has no source to name, so only the revision that stayed is shown.
    if (failure.kind == CopyResult::Kind::RemovalFailed)
        return QStringLiteral("Could not remove the old revision ") + displayedPath(failure.destination) +
               QStringLiteral(" - ") + displayedPath(failure.reason);
    return QStringLiteral("Could not copy ") + displayedPath(failure.source) + QStringLiteral(" to ") +
           displayedPath(failure.destination) + QStringLiteral(" - ") + displayedPath(failure.reason);
}

QString skippedSetLogText(const SkippedSet &skipped)
{
    // A set skipped for want of an answer names its source in parentheses. Any other skip says
    // that the source cannot be found.
    if (skipped.unanswered)
        return QStringLiteral("Skipped set %1 (%2): nobody answered in time - %3")
            .arg(QString::number(skipped.number), skipped.source, skipped.reason);
    return QStringLiteral("Skipped set %1: its source %2 cannot be found - %3")
        .arg(QString::number(skipped.number), skipped.source, skipped.reason);
}

QString folderLeftOutText(const FolderLeftOut &folder)
{
    return QStringLiteral("Not entered: ") + displayedPath(folder.path) + QStringLiteral(" - ") +
           folder.reason;
}

// Files left out use the same FolderLeftOut record as folders.
QString fileLeftOutText(const FolderLeftOut &file)
{
    return QStringLiteral("Not copied: ") + displayedPath(file.path) + QStringLiteral(" - ") + file.reason;
}

QStringList leftOutLines(const SyncOutcome &outcome)
{
    // Skipped sets come first, then folders not entered, then files left out. None of these lists
    // is capped.
    QStringList lines;
    for (const SkippedSet &skipped : outcome.skippedSets)
        lines.append(skippedSetLogText(skipped));
    for (const FolderLeftOut &folder : outcome.notEntered)
        lines.append(folderLeftOutText(folder));
    for (const FolderLeftOut &file : outcome.filesLeftOut)
        lines.append(fileLeftOutText(file));
    return lines;
}

QStringList failedRemovalLines(const SyncOutcome &outcome, int maxLines)
{
    const QString lines = linesCut(outcome.failedRemovals, maxLines, failedCopyLogText,
                                   QStringLiteral("... and %1 more old revision(s) not removed."));
    // An empty text is mapped to an empty list, because splitting "" would give one empty line.
    return lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
}

QString fileCountsLogText(const SyncOutcome &outcome)
{
    // Counts are logged only for runs that copy changed files only.
    if (!outcome.changedOnly)
        return QString();
    return QString::number(outcome.files.copied) + QStringLiteral(" file(s) copied, ") +
           QString::number(outcome.files.unchanged) + QStringLiteral(" file(s) unchanged");
}

QString removedRevisionsLogText(const SyncOutcome &outcome)
{
    // The removal count is logged only when revision rules applied.
    if (!outcome.revisionRules)
        return QString();
    return QString::number(outcome.removedRevisions.size()) + QStringLiteral(" old revision(s) removed");
}

QString removedRevisionsDetails(const QStringList &removed, int maxLines)
{
    return linesCut(
        removed, maxLines,
        [](const QString &path) { return QStringLiteral("Removed the old revision ") + displayedPath(path); },
        QStringLiteral("... and %1 more old revision(s) removed."));
}

QString failedCopiesCountText(qsizetype count)
{
    // An empty text tells callers to leave the line out. A count of 1 takes the singular wording.
    if (count == 0)
        return QString();
    if (count == 1)
        return QStringLiteral("1 file could not be copied");
    return QStringLiteral("%1 files could not be copied").arg(count);
}

QStringList failedCopyLines(const QList<CopyResult> &failures, int maxLines)
{
    const QString lines = linesCut(failures, maxLines, failedCopyLogText,
                                   QStringLiteral("... and %1 more file(s) not copied."));
    return lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
}

QString failedCopiesDetails(const QList<CopyResult> &failures, int maxLines)
{
    const QString lines = failedCopyLines(failures, maxLines).join(QLatin1Char('\n'));
    if (lines.isEmpty())
        return lines;
    // Example: 12 failures with maxLines 10 give "12 files could not be copied", a blank line, ten
    // failure lines, then "... and 2 more file(s) not copied."
    return failedCopiesCountText(failures.size()) + QStringLiteral("\n\n") + lines;
}

QString outcomeSummary(const RunEnd &end)
{
    switch (end.outcome) {
    case Outcome::Success: return QStringLiteral("Completed successfully");
    case Outcome::Cancelled: return QStringLiteral("Cancelled by the user");
    case Outcome::NoSets: return QStringLiteral("No synchronization sets");
    case Outcome::WarningDeclined: return QStringLiteral("Cancelled due to a warning");
    case Outcome::FilesFailed: return QStringLiteral("Some files were not copied");
    default: return QStringLiteral("Errors encountered");
    }
}

QString outcomeDetails(const SyncOutcome &outcome, int maxLines)
{
    // Each block is capped by maxLines on its own. An empty block of removal failures adds no
    // lines.
    QStringList lines = leftOutLines(outcome);
    if (!outcome.failures.isEmpty())
        lines.append(failedCopiesDetails(outcome.failures, maxLines));
    lines.append(failedRemovalLines(outcome, maxLines));
    if (!outcome.removedRevisions.isEmpty())
        lines.append(removedRevisionsDetails(outcome.removedRevisions, maxLines));
    return lines.join(QLatin1Char('\n'));
}

bool isFailedOutcome(const RunEnd &end)
{
    // Every outcome except success and cancel counts as failed, NoSets and WarningDeclined
    // included.
    return end.outcome != Outcome::Success && end.outcome != Outcome::Cancelled;
}

QString failedOutcomeSummary()
{
    return QStringLiteral("Folvex: synchronization failed");
}

QString failedOutcomeNotificationText(const SyncOutcome &outcome)
{
    QStringList lines{
        outcomeReport(outcome.end).message.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))};
    if (!outcome.skippedSets.isEmpty())
        lines.append(QStringLiteral("%1 set(s) skipped.").arg(outcome.skippedSets.size()));
    if (!outcome.failures.isEmpty())
        lines.append(QStringLiteral("%1 file(s) not copied.").arg(outcome.failures.size()));
    return lines.join(QLatin1Char('\n'));
}

void logOutcome(const SyncOutcome &outcome)
{
    // Failures are logged under the error code, while left-out items, counts and removals are
    // logged with no code.
    for (const SkippedSet &skipped : outcome.skippedSets)
        logEvent(EventCode::SynchronizationError, skippedSetLogText(skipped));
    for (const CopyResult &failure : outcome.failures)
        logEvent(EventCode::SynchronizationError, failedCopyLogText(failure));
    for (const CopyResult &failure : outcome.failedRemovals)
        logEvent(EventCode::SynchronizationError, failedCopyLogText(failure));
    for (const FolderLeftOut &folder : outcome.notEntered)
        logEvent(EventCode::None, folderLeftOutText(folder));
    for (const FolderLeftOut &file : outcome.filesLeftOut)
        logEvent(EventCode::None, fileLeftOutText(file));
    if (const QString counts = fileCountsLogText(outcome); !counts.isEmpty())
        logEvent(EventCode::None, counts);
    if (const QString removed = removedRevisionsLogText(outcome); !removed.isEmpty())
        logEvent(EventCode::None, removed);
    // Beside the outcome line, so that the size of a failure is seen at once.
    if (const QString count = failedCopiesCountText(outcome.failures.size()); !count.isEmpty())
        logEvent(EventCode::None, count);
    // The summary event comes last, after every detail line.
    const OutcomeReport report = outcomeReport(outcome.end);
    logEvent(report.eventCode, report.eventText);
}
