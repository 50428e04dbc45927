/*
 * Runs a sync under a hang deadline; on a hang it stops the run and opens each listed FIFO for
 * writing, so that a reader blocked on it returns.
 */
#include "guardedrun.h"

#include "reliabilitysupport.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace {

// Far longer than any of these runs takes on the slowest machine.
constexpr std::chrono::seconds HangDeadline{120};

} // namespace

bool GuardedRun::run(const QList<SyncSet> &sets, ScriptedSyncHost &host, SyncOutcome &outcome)
{
    auto result = std::async(std::launch::async, [&] {
        return synchronizeSets(sets, settingsWithoutWarnings(), host, &m_stopNow);
    });
    const bool ended = result.wait_for(HangDeadline) == std::future_status::ready;
    if (!ended) {
        // The stop flag is set before the FIFOs are released, so a run woken by them sees it and
        // returns.
        m_stopNow = true;
        releaseFifos();
    }
    // Waits for the worker with no limit, even after a hang.
    outcome = result.get();
    return ended;
}

void GuardedRun::releaseFifos() const
{
    for (const QByteArray &fifo : fifos) {
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
}
