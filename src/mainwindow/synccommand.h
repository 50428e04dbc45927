#pragma once

#include "cancelgate.h"
#include "guisynchost.h"
#include "outcome.h"
#include "outcomebox.h"
#include "runstate.h"
#include "syncset.h"
#include "userlock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

struct SettingsRecord;

// Performs one synchronization run over a snapshot of the sets and settings.
using SyncRunner = std::function<SyncOutcome(const QList<SyncSet> &, const SettingsRecord &, SyncHost &,
                                             const std::atomic<bool> *)>;

// Who started a run: the user (the window's button, or the tray icon and its menu) is told
// when it cannot start; the schedule, a drive just connected and a source just changed are not.
enum class SyncTrigger { User, Schedule, Tray, DriveConnected, SourceChanged };
// A run nobody asked for just now: nobody may be there to answer it.
bool isUnattended(SyncTrigger trigger);

// The run through synchronizeSets.
SyncRunner realSyncRunner();

// The synchronize command and the cancel command. The run itself goes on a worker thread;
// everything the user sees and the event log stay on the GUI thread.
class SyncCommand : public QObject
{
    Q_OBJECT
public:
    explicit SyncCommand(SyncRunner runner, QObject *parent = nullptr);
    ~SyncCommand() override;

    // From the start of a run until its outcome is reported and the next run scheduled.
    bool isBusy() const { return m_busy; }
    // While the worker is running.
    bool isRunning() const { return m_thread != nullptr; }
    // The last run that ended: how it was started and how it ended.
    SyncTrigger lastTrigger() const { return m_trigger; }
    const SyncOutcome &lastOutcome() const { return m_outcome; }

    // Starts a run over a snapshot of gSyncSets and gSettings, unless one is going on
    // already. When another process holds the run lock nothing starts, the user is told
    // if he asked for the run, and the result is false.
    // madeUp: the run makes up a scheduled one that was missed; the history says so.
    bool start(SyncTrigger trigger, bool madeUp = false);
    // The same over some of the sets only. A run of a source changed copies only new and
    // changed files, whatever the settings say.
    bool startSets(SyncTrigger trigger, const QList<SyncSet> &sets);
    // Asked before a scheduled run starts; true holds it: nothing starts and the result of
    // start is false.
    void setScheduledRunHold(std::function<bool()> hold) { m_scheduledRunHold = std::move(hold); }
    // Asks whether to cancel the run going on; it does not start another set until the user
    // has answered. The question goes when the run ends, and its answer then counts no more.
    void askCancel();
    // The program is ending: the run stops at once and its outcome is logged without a box.
    void stop();
    // stop(), then waits until the worker has ended and the outcome is logged.
    void stopAndWait();

    // Sets the moment of the next scheduled run from now and the timing settings. The
    // command owns the schedule: it moves it on after every run, and the window after a
    // tick that missed its moment or a change of the settings.
    static void scheduleNext();

    static QString cancelQuestion();
    static QString anotherRunMessage();
    // The button beside OK in the box of a run without sets.
    static QString setsActionCaption();

signals:
    // The run is about to begin: the window shows its synchronizing view.
    void started();
    void progress(const SyncProgress &progress);
    // The outcome has been logged and the next run scheduled; its box comes right after.
    void finished();
    // The user asked, from the box of a run without sets, to add sets.
    void setsRequested();
    // The run has been added to the kept history.
    void historyChanged();
    // One of the run's questions is about to wait for the user: about set (setNumber from 1),
    // for at most limitMinutes (0: for ever).
    void questionAsked(int setNumber, const SyncSet &set, const QString &question, int limitMinutes);

private:
    bool startRun(SyncTrigger trigger, bool madeUp, const QList<SyncSet> &sets);
    void onRunEnded();
    void publishProgress();
    // Adds the run to the history; a line for the event log when that went wrong.
    QString recordInHistory() const;

    SyncRunner m_runner;
    CancelGate m_gate;
    GuiSyncHost m_host;
    std::optional<UserLock> m_runLock;
    QTimer m_progressPoll;
    QThread *m_thread = nullptr;
    SyncOutcome m_outcome;
    QList<SyncSet> m_runSets;
    RunHistoryEntry m_entry; // the run's start and whether it makes one up
    QString m_historyNote;   // what went wrong with the history, written by the worker
    OutcomeBox m_outcomeBox;
    SyncTrigger m_trigger = SyncTrigger::User;
    std::function<bool()> m_scheduledRunHold;
    // Counts the runs, so that a cancel question stays with the run it was asked about.
    quint64 m_runNumber = 0;
    bool m_busy = false;
    bool m_stopping = false;
};
