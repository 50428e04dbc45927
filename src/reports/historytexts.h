#pragma once

#include "runstate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// "Last run: ended 2026-12-13 17:05:00, Completed successfully"; empty without a run.
QString lastRunText(const RunState &state);

// "Not copied completely for 8 day(s)"
QString staleForText(qint64 days);
// "Not copied completely for 8 day(s): /home/a/Documents/ -> /media/backup/"
QString staleSetText(const StaleSet &stale);

// The lines that tell how current one set's copies are, as folvex-sync --status prints
// them under the set's own line.
QStringList setStatusLines(const SetHistory *history, const QDateTime &now);

// The tip of the tray icon: "Folvex", then the last run, then each stale set (a few, then
// how many more).
QString trayTipText(const RunState &state, const QList<StaleSet> &stale);
