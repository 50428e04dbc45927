#include "synccommand.h"

#include "clock.h"
#include "eventlog.h"
#include "globals.h"
#include "messageboxservice.h"
#include "runerror.h"
#include "runpriority.h"
#include "runrecord.h"
#include "schedule.h"
#include "settingsrecord.h"
#include "synchronizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {
// The number of the run-time error "Internal error", for a run that failed in a way the
// engine did not report itself.
constexpr int InternalError = 51;
// How often the window picks up the run's progress.
constexpr int ProgressIntervalMs = 50;
} // namespace

SyncRunner realSyncRunner()
{
    return [](const QList<SyncSet> &sets, const SettingsRecord &settings, SyncHost &host,
              const std::atomic<bool> *stopNow) {
        // A damaged history is set aside, and said so, when the run is added to it.
        const RunState history = loadRunState(currentMoment(), nullptr, false);
        return synchronizeSets(sets, settings, host, stopNow, nullptr, &history);
    };
}

SyncCommand::SyncCommand(SyncRunner runner, QObject *parent)
    : QObject(parent), m_runner(std::move(runner)), m_host(m_gate)
{
    m_progressPoll.setInterval(ProgressIntervalMs);
    connect(&m_progressPoll, &QTimer::timeout, this, &SyncCommand::publishProgress);
    connect(&m_host, &GuiSyncHost::questionAsked, this,
            [this](int setNumber, const QString &question, int limitMinutes) {
                emit questionAsked(setNumber, m_runSets.value(setNumber - 1), question, limitMinutes);
            });
}

SyncCommand::~SyncCommand()
{
    stopAndWait();
}

void SyncCommand::scheduleNext()
{
    gNextSync = nextSyncAfter(currentMoment(), gSettings.timing);
}

QString SyncCommand::cancelQuestion()
{
    return QStringLiteral("Are you sure you wish to cancel the current synchronization operation?");
}

QString SyncCommand::setsActionCaption()
{
    return QStringLiteral("Open &Sources and Destinations...");
}

QString SyncCommand::anotherRunMessage()
{
    return QStringLiteral("Another synchronization is in progress, started by folvex-sync. "
                          "Try again when it has finished.");
}

namespace {
RunTrigger historyTrigger(SyncTrigger trigger)
{
    switch (trigger) {
    case SyncTrigger::Schedule: return RunTrigger::Schedule;
    case SyncTrigger::Tray: return RunTrigger::Tray;
    case SyncTrigger::DriveConnected: return RunTrigger::DriveConnected;
    case SyncTrigger::SourceChanged: return RunTrigger::SourceChanged;
    default: return RunTrigger::Button;
    }
}
} // namespace

bool isUnattended(SyncTrigger trigger)
{
    return trigger == SyncTrigger::Schedule || trigger == SyncTrigger::DriveConnected ||
           trigger == SyncTrigger::SourceChanged;
}

bool SyncCommand::start(SyncTrigger trigger, bool madeUp)
{
    return startRun(trigger, madeUp, gSyncSets);
}

bool SyncCommand::startSets(SyncTrigger trigger, const QList<SyncSet> &sets)
{
    return startRun(trigger, false, sets);
}

bool SyncCommand::startRun(SyncTrigger trigger, bool madeUp, const QList<SyncSet> &sets)
{
    if (m_busy)
        return true;
    if (trigger == SyncTrigger::Schedule && m_scheduledRunHold && m_scheduledRunHold())
        return false;
    m_runLock.emplace(runLockName());
    if (!m_runLock->tryLock()) {
        m_runLock.reset();
        if (!isUnattended(trigger))
            showMessage(anotherRunMessage(), MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    m_busy = true;
    m_stopping = false;
    m_trigger = trigger;
    logEvent(EventCode::StartSynchronization);
    emit started();

    gCancelSync = false;
    m_gate.beginRun(++m_runNumber);
    m_host.prepare();
    // Nobody may be there to answer a run the schedule started: its questions give up in time.
    m_host.setAnswerLimit(isUnattended(trigger) ? gSettings.advanced.answerWaitMinutes : 0);
    SettingsRecord settings = gSettings;
    // Soon after a change, most files are as they were: only the changed ones are copied.
    if (trigger == SyncTrigger::SourceChanged)
        settings.copyChangedOnly = true;
    m_outcome = SyncOutcome();
    m_runSets = sets;
    m_entry = RunHistoryEntry();
    m_entry.start = currentMoment();
    m_entry.madeUp = madeUp;
    m_thread = QThread::create([this, sets, settings] {
        // Before the run starts its helper threads, which take this thread's priority.
        if (settings.advanced.lowPriority) {
            if (const QString refusal = lowerThisThreadsPriority(); !refusal.isEmpty())
                QMetaObject::invokeMethod(
                    this, [refusal] { logEvent(EventCode::None, lowPriorityRefusedText(refusal)); });
        }
        try {
            m_outcome = m_runner(sets, settings, m_host, &m_host.stopFlag());
        } catch (const std::exception &error) {
            m_host.reportError(runError(InternalError, QString::fromLocal8Bit(error.what())));
            m_outcome = SyncOutcome{RunEnd::failed(InternalError), {}};
        }
        // Here, still under the run lock, so that the window never waits for the disk.
        m_historyNote = recordInHistory();
    });
    QThread *thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_thread)
            onRunEnded();
    });
    m_progressPoll.start();
    thread->start();
    return true;
}

void SyncCommand::askCancel()
{
    if (!isRunning())
        return;
    const quint64 run = m_runNumber;
    m_gate.beginQuestion(run);
    const bool yes = askYesNo(cancelQuestion(), MessageIcon::Question);
    // The run asked about may have ended while the user decided; a later run is not his answer's.
    // The request is set before the run is let go, or it may start its next set first.
    if (yes && isRunning() && m_runNumber == run)
        gCancelSync = true;
    m_gate.endQuestion(run);
}

void SyncCommand::stop()
{
    if (!m_busy)
        return;
    m_stopping = true;
    m_host.stop();
}

void SyncCommand::stopAndWait()
{
    if (!m_thread)
        return;
    stop();
    // A question on its way to the GUI thread is let through (it returns unasked), so the
    // worker cannot stay blocked on this thread while it is being waited for.
    while (!m_thread->wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(&m_host, QEvent::MetaCall);
    onRunEnded();
}

void SyncCommand::onRunEnded()
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_progressPoll.stop();
    publishProgress();
    m_runLock.reset();
    if (!m_historyNote.isEmpty())
        logEvent(EventCode::SynchronizationError, m_historyNote);
    emit historyChanged();
    // Nothing is left to cancel: a question still open about this run goes.
    if (m_gate.isQuestionOpen(m_runNumber))
        messageBoxes().withdraw(cancelQuestion());

    // The end is logged when it happens, and the schedule goes on before the user is told:
    // the box waits for nobody.
    logOutcome(m_outcome);
    scheduleNext();
    m_busy = false;
    emit finished();
    const QString message = outcomeReport(m_outcome.end).message;
    if (message.isEmpty() || m_stopping)
        return;
    // Without sets there is nothing to run until some are added: the box leads there.
    BoxAction action;
    if (m_outcome.end.outcome == Outcome::NoSets)
        action = {setsActionCaption(), [self = QPointer<SyncCommand>(this)] {
                      if (self)
                          emit self->setsRequested();
                  }};
    m_outcomeBox.show(message, outcomeDetails(m_outcome), action);
}

// While the run lock is still held, so that folvex-sync cannot write the history meanwhile.
QString SyncCommand::recordInHistory() const
{
    RunHistoryEntry entry =
        runHistoryEntry(m_outcome, m_entry.start, currentMoment(), historyTrigger(m_trigger));
    entry.madeUp = m_entry.madeUp;
    return recordRun(m_outcome, m_runSets, entry);
}

void SyncCommand::publishProgress()
{
    const SyncProgress latest = m_host.takeProgress();
    if (!latest.isEmpty())
        emit progress(latest);
}
