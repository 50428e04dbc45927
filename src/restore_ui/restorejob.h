#pragma once

#include "backgroundtask.h"
#include "restorecatalog.h"
#include "restoreplan.h"
#include "restorer.h"
#include "syncset.h"
#include "userlock.h"

#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

// One restore started from the window. It holds the run lock from its start to its end, as a
// synchronization does, so that neither runs beside the other; reads the set's destination
// afresh and plans on a worker thread; lets the window decide on the plan; carries it out on
// the worker with progress and Cancel; and writes its start and end to the event log.
class RestoreJob : public QObject
{
    Q_OBJECT
public:
    // Asked on the window's thread once the restore is planned: whether to carry it out.
    using Confirmation = std::function<bool(const RestorePlan &plan, const RestoreCatalog &catalog)>;

    explicit RestoreJob(QObject *parent = nullptr);
    ~RestoreJob() override;

    // Starts a restore of set (setNumber counted from 1). False, and the user told why, when
    // the run lock is held by a synchronization or another restore.
    bool start(int setNumber, const SyncSet &set, const RestoreRequest &request, Confirmation confirm);
    // Stops the restore at once: the file being written is dropped, those written whole are
    // put in place.
    void cancel();
    // The program is ending: stops the restore and waits until it has ended and is logged.
    void stopAndWait();
    bool isBusy() const { return m_busy; }

    const RestorePlan &plan() const { return m_plan; }
    const RestoreOutcome &outcome() const { return m_outcome; }
    int setNumber() const { return m_setNumber; }

signals:
    // The planned restore is being carried out.
    void writing();
    void progress(const RestoreProgress &progress);
    // The restore has ended and the run lock is free. carriedOut: the plan was carried out
    // (else the destination could not be read, or the user said No, or nothing was to do).
    void finished(bool carriedOut);

private:
    void onPlanned();
    void onWritten();
    void end(bool carriedOut);
    void publishProgress();

    BackgroundTask m_task;
    std::optional<UserLock> m_runLock;
    Confirmation m_confirm;
    SyncSet m_set;
    RestoreRequest m_request;
    int m_setNumber = 0;
    RestoreCatalog m_catalog;
    RunError m_catalogError;
    RestorePlan m_plan;
    RestoreOutcome m_outcome;
    QDateTime m_start; // of the writing
    std::atomic<bool> m_abort{false};
    QMutex m_progressMutex;
    std::optional<RestoreProgress> m_latest; // written by the worker, taken by the poll
    QTimer m_progressPoll;
    bool m_busy = false;
};
