#include "outcome.h"

#include "eventlog.h"

#include <QStringList>

namespace {

// One line per item, at most maxLines of them, then how many more there are (more holds
// a %1 for that number). Lines past the cut are never made: a list can be very long.
template <typename Items, typename Line>
QString linesCut(const Items &items, int maxLines, Line line, const QString &more)
{
    QStringList lines;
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
    if (failure.removal)
        return QStringLiteral("Could not remove the old revision ") + failure.destination +
               QStringLiteral(" - ") + failure.reason;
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

QString removedRevisionsLogText(const SyncOutcome &outcome)
{
    if (!outcome.revisionRules)
        return QString();
    return QString::number(outcome.removedRevisions.size()) + QStringLiteral(" old revision(s) removed");
}

QString removedRevisionsDetails(const QStringList &removed, int maxLines)
{
    return linesCut(
        removed, maxLines,
        [](const QString &path) { return QStringLiteral("Removed the old revision ") + path; },
        QStringLiteral("... and %1 more old revision(s) removed."));
}

QString failedCopiesDetails(const QList<FailedCopy> &failures, int maxLines)
{
    return linesCut(failures, maxLines, failedCopyLogText,
                    QStringLiteral("... and %1 more file(s) not copied."));
}

QString outcomeDetails(const SyncOutcome &outcome)
{
    QStringList parts;
    if (!outcome.failures.isEmpty())
        parts.append(failedCopiesDetails(outcome.failures));
    if (!outcome.removedRevisions.isEmpty())
        parts.append(removedRevisionsDetails(outcome.removedRevisions));
    return parts.join(QLatin1Char('\n'));
}
