/*
 * Builds the texts of desktop notices: a waiting question with its set and deadline, and a failed
 * run with its skipped sets and how many runs failed in a row.
 */
#include "runnotices.h"

#include <QStringList>

QString waitingNoticeSummary()
{
    return QStringLiteral("Folvex is waiting for an answer");
}

QString waitingNoticeText(int setNumber, const SyncSet &set, const QString &question, int limitMinutes,
                          const QDateTime &asked)
{
    QStringList lines{QStringLiteral("Set %1: %2 to %3").arg(setNumber).arg(set.source, set.destination),
                      QString(question)
                          .remove(QStringLiteral("\r\n\r\nContinue with synchronization?"))
                          .replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))};
    if (limitMinutes > 0)
        lines.append(QStringLiteral("Without an answer by %1 the set is skipped and the other sets go on.")
                         .arg(asked.addSecs(qint64(limitMinutes) * 60).toString(QStringLiteral("HH:mm"))));
    return lines.join(QLatin1Char('\n'));
}

int failedRunsSinceSuccess(const RunState &state)
{
    int failed = 0;
    for (const RunHistoryEntry &run : state.runs) {
        // The history is newest first, so counting stops at the first success; outcomes that are
        // neither success nor failure count nothing.
        if (runEndOfHistoryCode(run.outcome).outcome == Outcome::Success)
            break;
        if (isFailedOutcome(runEndOfHistoryCode(run.outcome)))
            ++failed;
    }
    return failed;
}

QString failedRunNoticeText(const SyncOutcome &outcome, int failedRuns)
{
    QStringList lines{failedOutcomeNotificationText(outcome)};
    for (const SkippedSet &skipped : outcome.skippedSets)
        lines.append(skippedSetLogText(skipped));
    if (failedRuns > 1)
        lines.append(QStringLiteral("%1 runs have failed since the last successful one.").arg(failedRuns));
    return lines.join(QLatin1Char('\n'));
}
