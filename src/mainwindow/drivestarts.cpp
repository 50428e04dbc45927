#include "drivestarts.h"

#include "clock.h"
#include "drivearrivals.h"
#include "eventlog.h"
#include "globals.h"
#include "runstate.h"
#include "synccommand.h"

DriveStarts::DriveStarts(SyncCommand &command, std::function<bool()> hiddenFromUser, Notify notify,
                         QObject *parent)
    : QObject(parent), m_command(command), m_hiddenFromUser(std::move(hiddenFromUser)),
      m_notify(std::move(notify)), m_arrivals(new DriveArrivals(this))
{
    m_arrivals->setSetsReader([](QList<SyncSet> &sets, RunState &history) {
        sets = gSyncSets;
        history = loadRunState(currentMoment(), nullptr, false);
    });
    connect(m_arrivals, &DriveArrivals::driveConnected, this, &DriveStarts::onDriveConnected);
    connect(&m_command, &SyncCommand::finished, this, &DriveStarts::startPending);
}

void DriveStarts::applySettings()
{
    if (gSettings.enabled && gSettings.timing.onDriveConnected) {
        m_arrivals->start();
    } else {
        m_arrivals->stop();
        m_pending.clear();
    }
}

void DriveStarts::onDriveConnected(const QList<SyncSet> &sets, const QString &drive)
{
    logEvent(EventCode::None, driveConnectedLogText(drive));
    for (const SyncSet &set : sets)
        if (!m_pending.contains(set))
            m_pending.append(set);
    startPending();
}

void DriveStarts::startPending()
{
    if (m_pending.isEmpty() || m_command.isBusy())
        return;
    const QList<SyncSet> sets = m_pending;
    m_pending.clear();
    if (m_command.startSets(SyncTrigger::DriveConnected, sets) && m_hiddenFromUser())
        m_notify(QStringLiteral("Folvex: drive connected"),
                 QStringLiteral("Synchronizing %1 set(s) to the drive just connected.").arg(sets.size()));
}
