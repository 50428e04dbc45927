/*
 * Turns a finished run's outcome code, skipped sets and failed copies into the user message,
 * notification text, detail lines and event-log entries. outcomeReport is the one table from code
 * to message, event code and event text. The other functions build on it and on the per-entry log
 * texts, so a wording change there reaches the log, the details and the notification alike.
 */
#include "outcome.h"

#include "eventlog.h"
#include "nativepaths.h"

#include <QStringList>

OutcomeReport outcomeReport(int code)
{
    // Any code not named here, unknown ones included, falls to the error report.
    switch (code) {
    case Outcome::Success:
        // Success carries an empty message; only its event text says anything.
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

QString failedCopyLogText(const FailedCopy &failure)
{
    // Source, destination and reason all pass through displayedPath, so undecodable name bytes
    // show as U+FFFD rather than as lone surrogates.
    return QStringLiteral("Could not copy ") + displayedPath(failure.source) + QStringLiteral(" to ") +
           displayedPath(failure.destination) + QStringLiteral(" - ") + displayedPath(failure.reason);
}

QString skippedSetLogText(const SkippedSet &skipped)
{
    return QStringLiteral("Skipped set %1: its source %2 cannot be found - %3")
        .arg(QString::number(skipped.number), skipped.source, skipped.reason);
}

QString fileCountsLogText(const SyncOutcome &outcome)
{
    // Counts are given only for a changed-only run; otherwise the text is empty and logOutcome
    // writes no counts line.
    if (!outcome.changedOnly)
        return QString();
    return QString::number(outcome.files.copied) + QStringLiteral(" file(s) copied, ") +
           QString::number(outcome.files.unchanged) + QStringLiteral(" file(s) unchanged");
}

QString failedCopiesDetails(const QList<FailedCopy> &failures, int maxLines)
{
    QStringList lines;
    for (const FailedCopy &failure : failures) {
        // For example, five failures with maxLines 3 give three lines and then "... and 2 more
        // file(s) not copied.". maxLines 0 gives only that tail line, counting all five, and a
        // negative maxLines is never reached, so every failure is listed.
        if (lines.size() == maxLines)
            break;
        lines.append(failedCopyLogText(failure));
    }
    if (failures.size() > lines.size())
        lines.append(
            QStringLiteral("... and %1 more file(s) not copied.").arg(failures.size() - lines.size()));
    return lines.join(QLatin1Char('\n'));
}

QString outcomeDetails(const SyncOutcome &outcome, int maxLines)
{
    QStringList lines;
    // Skipped sets are all listed; only the failed copies are capped by maxLines.
    for (const SkippedSet &skipped : outcome.skippedSets)
        lines.append(skippedSetLogText(skipped));
    if (!outcome.failures.isEmpty())
        lines.append(failedCopiesDetails(outcome.failures, maxLines));
    return lines.join(QLatin1Char('\n'));
}

bool isFailedOutcome(int code)
{
    // NoSets, WarningDeclined and any unknown code count as failures; a user cancel does not.
    return code != Outcome::Success && code != Outcome::Cancelled;
}

QString failedOutcomeSummary()
{
    return QStringLiteral("Folvex: synchronization failed");
}

QString failedOutcomeNotificationText(const SyncOutcome &outcome)
{
    // The blank-line break in the error message becomes a space, so the message stays one line of
    // the newline-joined text; replace works on the temporary report.
    QStringList lines{
        outcomeReport(outcome.code).message.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))};
    if (!outcome.skippedSets.isEmpty())
        lines.append(QStringLiteral("%1 set(s) skipped.").arg(outcome.skippedSets.size()));
    if (!outcome.failures.isEmpty())
        lines.append(QStringLiteral("%1 file(s) not copied.").arg(outcome.failures.size()));
    return lines.join(QLatin1Char('\n'));
}

void logOutcome(const SyncOutcome &outcome)
{
    // Log order is skipped sets, then each failed copy, then the counts, and last the closing
    // report event.
    for (const SkippedSet &skipped : outcome.skippedSets)
        logEvent(EventCode::SynchronizationError, skippedSetLogText(skipped));
    for (const FailedCopy &failure : outcome.failures)
        logEvent(EventCode::SynchronizationError, failedCopyLogText(failure));
    // The counts line is logged with EventCode::None.
    if (const QString counts = fileCountsLogText(outcome); !counts.isEmpty())
        logEvent(EventCode::None, counts);
    const OutcomeReport report = outcomeReport(outcome.code);
    logEvent(report.eventCode, report.eventText);
}
