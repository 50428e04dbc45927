#include "outcome.h"

#include "eventlog.h"

#include <QStringList>

OutcomeReport outcomeReport(int code)
{
    switch (code) {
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

QString failedCopyLogText(const FailedCopy &failure)
{
    return QStringLiteral("Could not copy ") + failure.source + QStringLiteral(" to ") + failure.destination +
           QStringLiteral(" - ") + failure.reason;
}

QString fileCountsLogText(const SyncOutcome &outcome)
{
    if (!outcome.changedOnly)
        return QString();
    return QString::number(outcome.files.copied) + QStringLiteral(" file(s) copied, ") +
           QString::number(outcome.files.unchanged) + QStringLiteral(" file(s) unchanged");
}

QString failedCopiesDetails(const QList<FailedCopy> &failures, int maxLines)
{
    QStringList lines;
    for (const FailedCopy &failure : failures) {
        if (lines.size() == maxLines)
            break;
        lines.append(failedCopyLogText(failure));
    }
    if (failures.size() > lines.size())
        lines.append(
            QStringLiteral("... and %1 more file(s) not copied.").arg(failures.size() - lines.size()));
    return lines.join(QLatin1Char('\n'));
}

QString outcomeSummary(int code)
{
    switch (code) {
    case Outcome::Success: return QStringLiteral("Completed successfully");
    case Outcome::Cancelled: return QStringLiteral("Cancelled by the user");
    case Outcome::NoSets: return QStringLiteral("No synchronization sets");
    case Outcome::WarningDeclined: return QStringLiteral("Cancelled due to a warning");
    case Outcome::FilesFailed: return QStringLiteral("Some files were not copied");
    default: return QStringLiteral("Errors encountered");
    }
}
