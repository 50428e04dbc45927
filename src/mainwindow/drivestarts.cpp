/*
 * Turns drive arrivals into runs. DriveArrivals reports the sets whose destination drive appeared,
 * and DriveStarts logs the drive and hands the sets to a PendingRun tagged DriveConnected, which
 * starts them through the shared SyncCommand. The notify callback is used only while
 * hiddenFromUser returns true.
 */
#include "drivestarts.h"

#include "clock.h"
#include "drivearrivals.h"
#include "eventlog.h"
#include "globals.h"
#include "outcome.h"
#include "pendingrun.h"
#include "runstate.h"
#include "settingsrecord.h"
#include "synccommand.h"

DriveStarts::DriveStarts(SyncCommand &command, std::function<bool()> hiddenFromUser, Notify notify,
                         QObject *parent)
    : QObject(parent), m_command(command), m_hiddenFromUser(std::move(hiddenFromUser)),
      m_notify(std::move(notify)), m_arrivals(new DriveArrivals(this)),
      m_pending(new PendingRun(command, SyncTrigger::DriveConnected, this))
{
    // DriveArrivals reads the sets and run history through this, so it gets the current gSyncSets
    // and a state loaded at the moment it asks, not a copy taken at construction.
    m_arrivals->setSetsReader([](QList<SyncSet> &sets, RunState &history) {
        sets = gSyncSets;
        history = loadRunState(currentMoment(), nullptr, false);
    });
    connect(m_arrivals, &DriveArrivals::driveConnected, this, &DriveStarts::onDriveConnected);
    connect(m_pending, &PendingRun::started, this, [this](const QList<SyncSet> &sets) {
        if (m_hiddenFromUser())
            m_notify(startedSummary(),
                     QStringLiteral("Synchronizing %1 set(s) to the drive just connected.").arg(sets.size()));
    });
    // finished fires for every run of the command, whatever started it, so onRunFinished filters
    // by the last trigger.
    connect(&m_command, &SyncCommand::finished, this, &DriveStarts::onRunFinished);
}

QString DriveStarts::startedSummary()
{
    return QStringLiteral("Folvex: drive connected");
}

QString DriveStarts::endedSummary()
{
    return QStringLiteral("Folvex: drive synchronized");
}

void DriveStarts::applySettings()
{
    if (gSettings.enabled && gSettings.timing.onDriveConnected) {
        m_arrivals->start();
    } else {
        m_arrivals->stop();
        // Clearing the queued sets too keeps sets that arrived before the option went off from
        // starting a run later.
        m_pending->clear();
    }
}

void DriveStarts::onDriveConnected(const QList<SyncSet> &sets, const QString &drive)
{
    logEvent(EventCode::None, driveConnectedLogText(drive));
    m_pending->add(sets);
}

void DriveStarts::onRunFinished()
{
    if (m_command.lastTrigger() != SyncTrigger::DriveConnected || !m_hiddenFromUser())
        return;
    const SyncOutcome &outcome = m_command.lastOutcome();
    // Only a run that did not fail is announced here.
    if (isFailedOutcome(outcome.end))
        return;
    m_notify(endedSummary(), QStringLiteral("The run for the drive just connected has ended: %1.")
                                 .arg(outcomeSummary(outcome.end)));
}
