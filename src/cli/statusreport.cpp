/*
 * Produces the --status report. printStatus reads the settings with the event log turned off, then
 * the sets and the run history, and passes them to statusReport. statusReport lists each set,
 * numbered from 1, with its history lines and any stale note, then the last run.
 */
#include "statusreport.h"

#include "clock.h"
#include "console.h"
#include "exitstatus.h"
#include "globals.h"
#include "historytexts.h"
#include "settingsrecord.h"
#include "settingsstore.h"

#include <QStringList>

QString statusReport(const RunState &state, const QList<SyncSet> &sets, int staleDays, const QDateTime &now)
{
    QStringList lines;
    // Stale sets are worked out once and matched to each set by both source and destination, so
    // two sets with the same source but different destinations stay apart.
    const QList<StaleSet> stale = staleSets(state, sets, staleDays, now);
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const SyncSet &set = sets.at(i);
        lines.append(QStringLiteral("Set %1: %2 -> %3").arg(i + 1).arg(set.source, set.destination));
        for (const QString &line : setStatusLines(state.findSet(set.source, set.destination), now))
            lines.append(QStringLiteral("  ") + line);
        for (const StaleSet &old : stale)
            if (old.source == set.source && old.destination == set.destination)
                lines.append(QStringLiteral("  ") + staleForText(old.days));
    }
    if (const QString last = lastRunText(state); !last.isEmpty()) {
        lines.append(last);
        // Reached only when lastRunText has returned text.
        lines.append(QStringLiteral("  Started by: ") + startedByText(state.runs.first()));
    }
    return lines.join(QLatin1Char('\n'));
}

int printStatus(Console &console)
{
    readAdvancedSettings(gSettings);
    const QDateTime now = currentMoment();
    readRemainingSettings(gSettings, now);
    // A look at the status writes nothing, the event log included.
    gSettings.advanced.eventLog.enabled = false;
    // The set file's own reader reports a damaged file; what it read is shown.
    loadSyncSets(gSyncSets);
    // Without sets, no report is printed and the status is NoSets.
    if (gSyncSets.isEmpty()) {
        console.error(QStringLiteral("No synchronization sets detected."));
        return ExitStatus::NoSets;
    }
    QString problem;
    const RunState state = loadRunState(now, &problem, false);
    // A history that cannot be read is reported, and the report still follows from the state that
    // loadRunState returned.
    if (!problem.isEmpty())
        console.error(QStringLiteral("The run history cannot be read: ") + problem);
    console.message(statusReport(state, gSyncSets, gSettings.advanced.staleDays, now));
    // staleSets is called again with the same state, sets, days and moment, so the exit status
    // agrees with the report printed above.
    return staleSets(state, gSyncSets, gSettings.advanced.staleDays, now).isEmpty() ? ExitStatus::Success
                                                                                    : ExitStatus::StaleCopies;
}
