#pragma once

#include "synccommand.h"
#include "syncset.h"

#include <QList>
#include <QObject>

// Sets waiting for a run of one kind of start (a drive connected, a source changed): the run
// starts as soon as no other is going on, over every set that came meanwhile, each once.
class PendingRun : public QObject
{
    Q_OBJECT
public:
    PendingRun(SyncCommand &command, SyncTrigger trigger, QObject *parent);

    // Adds the sets not waiting already and starts the run when it can.
    void add(const QList<SyncSet> &sets);
    void clear() { m_sets.clear(); }
    const QList<SyncSet> &waiting() const { return m_sets; }

signals:
    void started(const QList<SyncSet> &sets);
    // Another program held the run lock: the run did not start.
    void refused(const QList<SyncSet> &sets);

private:
    void startWhenFree();

    SyncCommand &m_command;
    SyncTrigger m_trigger;
    QList<SyncSet> m_sets;
};
