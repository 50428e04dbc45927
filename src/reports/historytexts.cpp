/*
 * Builds the short status texts for the run history: the last run's line, the two lines for each
 * set, and the tray icon's tip. The tip joins the title, the last run and at most three stale
 * sets, then a count of the rest.
 */
#include "historytexts.h"

#include "outcome.h"
#include "relativetime.h"

namespace {
// Tips are short: a few stale sets by name, then a count.
constexpr int StaleSetsNamedInTip = 3;

QString momentText(const QDateTime &moment, const QDateTime &now)
{
    // An invalid moment reads "never". Otherwise the exact time is followed by the relative time
    // in parentheses.
    if (!moment.isValid())
        return QStringLiteral("never");
    return exactTimeText(moment) + QStringLiteral(" (") + relativeTimeText(moment, now) + QLatin1Char(')');
}
} // namespace

QString lastRunText(const RunState &state)
{
    if (state.runs.isEmpty())
        return QString();
    // The first entry of runs is the one reported.
    const RunHistoryEntry &run = state.runs.first();
    return QStringLiteral("Last run: ended %1, %2")
        .arg(exactTimeText(run.end), outcomeSummary(runEndOfHistoryCode(run.outcome)));
}

QString staleForText(qint64 days)
{
    return QStringLiteral("Not copied completely for %1 day(s)").arg(days);
}

QString staleSetText(const StaleSet &stale)
{
    return staleForText(stale.days) + QStringLiteral(": ") + stale.source + QStringLiteral(" -> ") +
           stale.destination;
}

QStringList setStatusLines(const SetHistory *history, const QDateTime &now)
{
    // A set without history reads "never" on both lines.
    if (!history)
        return {QStringLiteral("Last complete copy: never"), QStringLiteral("Last failure: never")};
    QString failure = QStringLiteral("Last failure: ") + momentText(history->lastFailure, now);
    // The failure reason is added only when a failure time exists.
    if (history->lastFailure.isValid())
        failure += QStringLiteral(": ") + history->failureReason;
    return {QStringLiteral("Last complete copy: ") + momentText(history->lastComplete, now), failure};
}

QString trayTipText(const RunState &state, const QList<StaleSet> &stale)
{
    QStringList lines{QStringLiteral("Folvex")};
    if (const QString last = lastRunText(state); !last.isEmpty())
        lines.append(last);
    // Example: five stale sets give three named lines, then "... and 2 more set(s) not copied
    // completely".
    for (qsizetype i = 0; i < stale.size() && i < StaleSetsNamedInTip; ++i)
        lines.append(staleSetText(stale.at(i)));
    if (stale.size() > StaleSetsNamedInTip)
        lines.append(QStringLiteral("... and %1 more set(s) not copied completely")
                         .arg(stale.size() - StaleSetsNamedInTip));
    return lines.join(QLatin1Char('\n'));
}
