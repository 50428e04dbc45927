#pragma once

#include "synchronizer.h"
#include "synctestsupport.h"

#include <QByteArray>
#include <QList>

#include <atomic>

// Runs synchronizeSets on a worker thread and waits, generously, for its end. A run that
// has not ended by then is hung: it is told to stop, every FIFO it may wait on is given a
// writer so that it can return, and the test fails. Never a measure of speed, only of
// whether the run comes back at all.
class GuardedRun
{
public:
    // FIFOs the run might block on, released if it hangs.
    QList<QByteArray> fifos;

    // False when the run hung.
    bool run(const QList<SyncSet> &sets, ScriptedSyncHost &host, SyncOutcome &outcome);

private:
    void releaseFifos() const;
    std::atomic<bool> m_stopNow{false};
};
