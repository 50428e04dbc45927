/*
 * Rereads the run history every minute to refresh the tray tip, the stale sets and the failure
 * count, and tells of stale sets once a day. It writes the next due moment back to the store only
 * when that moment changes and the run lock can be taken.
 */
#include "runstatuswatch.h"

#include "clock.h"
#include "globals.h"
#include "historytexts.h"
#include "runnotices.h"
#include "settingsrecord.h"
#include "userlock.h"

#include <QStringList>

namespace {
constexpr int MinuteMs = 60 * 1000;
} // namespace

RunStatusWatch::RunStatusWatch(std::function<void(const QString &)> notify, QObject *parent)
    : QObject(parent), m_notify(std::move(notify))
{
    // Written only when it changes from what the store holds.
    m_keptNextDue = storedNextDue();
    m_nextDueKept = true;
    m_minute.setInterval(MinuteMs);
    connect(&m_minute, &QTimer::timeout, this, &RunStatusWatch::refresh);
    m_minute.start();
}

void RunStatusWatch::refresh()
{
    const QDateTime now = currentMoment();
    // Only a look: a damaged store is set aside by the next run, which holds the lock.
    const RunState state = loadRunState(now, nullptr, false);
    m_stale = ::staleSets(state, gSyncSets, gSettings.advanced.staleDays, now);
    m_tipText = trayTipText(state, m_stale);
    m_failedRuns = ::failedRunsSinceSuccess(state);
    // The notice day is saved first and the notice shown only if that save succeeded, so on a day
    // the lock is busy it tries again the next minute.
    if (!m_stale.isEmpty() && state.staleNoticeDay != now.date() && m_notify) {
        QStringList lines;
        for (const StaleSet &stale : std::as_const(m_stale))
            lines.append(staleSetText(stale));
        const QDate today = now.date();
        if (saveUnderRunLock([today](RunState &kept) { kept.staleNoticeDay = today; }))
            m_notify(lines.join(QLatin1Char('\n')));
    }
    emit changed();
}

QDateTime RunStatusWatch::storedNextDue()
{
    return loadRunState(currentMoment(), nullptr, false).nextDue;
}

void RunStatusWatch::keepNextDue(const QDateTime &next)
{
    if (m_nextDueKept && next == m_keptNextDue)
        return;
    if (saveUnderRunLock([next](RunState &kept) { kept.nextDue = next; })) {
        m_keptNextDue = next;
        m_nextDueKept = true;
    }
}

bool RunStatusWatch::saveUnderRunLock(const std::function<void(RunState &)> &change)
{
    UserLock lock(runLockName());
    // A busy lock means a run is writing. The caller gets false, and keepNextDue leaves its kept
    // value unchanged, so a later call tries again.
    if (!lock.tryLock())
        return false;
    RunState state = loadRunState(currentMoment());
    change(state);
    return !saveRunState(state).isError();
}
