/*
 * Runs one restore as two worker passes on a single BackgroundTask. start takes the run lock, then
 * the worker reads the catalogue and plans. onPlanned asks m_confirm and, on yes, starts the
 * writing pass. onWritten logs and records the result, and end frees the lock, clears m_busy and
 * emits finished. Progress from the worker is stored in m_latest under m_progressMutex; the poll
 * timer takes only the newest value on each tick and emits it.
 */
#include "restorejob.h"

#include "clock.h"
#include "eventlog.h"
#include "messageboxservice.h"
#include "restoretexts.h"
#include "runrecord.h"

namespace {
// How often the window picks up the restore's progress.
constexpr int ProgressIntervalMs = 50;
} // namespace

RestoreJob::RestoreJob(QObject *parent) : QObject(parent)
{
    m_progressPoll.setInterval(ProgressIntervalMs);
    connect(&m_progressPoll, &QTimer::timeout, this, &RestoreJob::publishProgress);
}

RestoreJob::~RestoreJob()
{
    stopAndWait();
}

// A restore already under way refuses quietly. If the lock cannot be taken, an empty failure text
// means another run holds it and shows the standard message; any other text is shown as the
// reason.
bool RestoreJob::start(int setNumber, const SyncSet &set, const RestoreRequest &request, Confirmation confirm)
{
    if (m_busy)
        return false;
    m_runLock.emplace(runLockName());
    if (!m_runLock->tryLock()) {
        const QString failure = m_runLock->failure();
        m_runLock.reset();
        showMessage(failure.isEmpty() ? runUnderWayMessage()
                                      : QStringLiteral("The run lock cannot be taken: ") + failure,
                    MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    // The state is reset before the worker starts, so plan() and outcome() never show a previous
    // restore.
    m_busy = true;
    m_abort = false;
    m_setNumber = setNumber;
    m_set = set;
    m_request = request;
    m_confirm = std::move(confirm);
    m_plan = RestorePlan();
    m_outcome = RestoreOutcome();
    // The first function reads the destination and plans. The second, onPlanned, follows once the
    // first has ended.
    m_task.start(
        [this] {
            m_catalogError = readRestoreCatalog(m_set, m_catalog);
            if (!m_catalogError.isError())
                m_plan = planRestore(m_catalog, m_request, currentMoment());
        },
        [this] { onPlanned(); });
    return true;
}

void RestoreJob::onPlanned()
{
    if (m_catalogError.isError()) {
        showMessage(QStringLiteral("The destination cannot be read: ") + m_catalogError.description,
                    MessageIcon::Information, MessageButtons::Ok);
        end(false);
        return;
    }
    // A restore stopped while the user was asked is not carried out whatever the answer.
    if (m_abort || !m_confirm(m_plan, m_catalog) || m_abort) {
        end(false);
        return;
    }
    logEvent(EventCode::StartSynchronization, QStringLiteral("Restore of set %1").arg(m_setNumber));
    m_start = currentMoment();
    emit writing();
    RestoreControl control;
    // cancel() reaches the worker through this pointer. The progress callback only stores the
    // newest progress, leaving the window's thread to emit it.
    control.abort = &m_abort;
    control.progress = [this](const RestoreProgress &progress) {
        QMutexLocker locker(&m_progressMutex);
        m_latest = progress;
    };
    m_progressPoll.start();
    m_task.start([this, control] { m_outcome = carryOutRestore(m_plan, m_catalog.ignoresCase, control); },
                 [this] { onWritten(); });
}

void RestoreJob::onWritten()
{
    // After the poll stops, one last publish delivers progress stored since the final tick.
    m_progressPoll.stop();
    publishProgress();
    const QString summary = restoreSummary(m_setNumber, m_outcome);
    // Any failure or a cancel logs as an error; only a clean, complete restore logs as a normal
    // stop.
    logEvent(m_outcome.failures.isEmpty() && !m_outcome.cancelled ? EventCode::StopSynchronization
                                                                  : EventCode::SynchronizationError,
             m_outcome.cancelled ? QStringLiteral("Cancelled: ") + summary : summary);
    // Still under the run lock, as a run is recorded.
    if (const QString note =
            recordRestore(restoreHistoryEntry(m_outcome, m_start, currentMoment(), RunTrigger::Button));
        !note.isEmpty())
        logEvent(EventCode::SynchronizationError, note);
    end(true);
}

void RestoreJob::end(bool carriedOut)
{
    m_runLock.reset();
    m_busy = false;
    emit finished(carriedOut);
}

// Only sets the flag. The writing pass and onPlanned check it.
void RestoreJob::cancel()
{
    if (m_busy)
        m_abort = true;
}

void RestoreJob::stopAndWait()
{
    cancel();
    // Planning ends without a question; a restore being written stops at once.
    m_task.waitForEnd(true);
    m_task.waitForEnd(true);
}

// The swap leaves m_latest empty, so a tick with no new progress emits nothing.
void RestoreJob::publishProgress()
{
    std::optional<RestoreProgress> latest;
    {
        QMutexLocker locker(&m_progressMutex);
        latest.swap(m_latest);
    }
    if (latest)
        emit progress(*latest);
}
