/*
 * Collects sets for one trigger and hands them to the command in one batch whenever it is idle.
 * Through the queued finished connection it tries again after each run ends.
 */
#include "pendingrun.h"

PendingRun::PendingRun(SyncCommand &command, SyncTrigger trigger, QObject *parent)
    : QObject(parent), m_command(command), m_trigger(trigger)
{
    // Queued: whoever reports the run that ended sees it before the next one starts.
    connect(&m_command, &SyncCommand::finished, this, &PendingRun::startWhenFree, Qt::QueuedConnection);
}

void PendingRun::add(const QList<SyncSet> &sets)
{
    for (const SyncSet &set : sets)
        if (!m_sets.contains(set))
            m_sets.append(set);
    startWhenFree();
}

void PendingRun::startWhenFree()
{
    if (m_sets.isEmpty() || m_command.isBusy())
        return;
    // The list is emptied before the start, so sets added during this run wait for the next one.
    const QList<SyncSet> sets = std::exchange(m_sets, {});
    if (m_command.startSets(m_trigger, sets))
        emit started(sets);
    else
        emit refused(sets);
}
