#include "batteryhold.h"

#include "eventlog.h"
#include "globals.h"
#include "powersupply.h"
#include "settingsrecord.h"
#include "synccommand.h"

BatteryHold::BatteryHold(SyncCommand &command, PowerSupply *power, QObject *parent)
    : QObject(parent), m_command(command), m_power(power)
{
    m_command.setScheduledRunHold([this] { return holdsScheduledRun(); });
    connect(m_power, &PowerSupply::changed, this, &BatteryHold::makeUpWhenFree);
    // A run going on when the power came back: the held one follows it.
    connect(&m_command, &SyncCommand::finished, this, &BatteryHold::makeUpWhenFree, Qt::QueuedConnection);
}

QString BatteryHold::heldLogText()
{
    return QStringLiteral("Scheduled synchronization held: the computer runs on battery");
}

QString BatteryHold::madeUpLogText()
{
    return QStringLiteral("Making up the scheduled synchronization held while the computer ran on battery");
}

bool BatteryHold::holdsScheduledRun()
{
    if (!gSettings.advanced.holdOnBattery || !m_power->onBattery())
        return false;
    // One line for the first held run; later ones wait with it.
    if (!m_held)
        logEvent(EventCode::None, heldLogText());
    m_held = true;
    return true;
}

void BatteryHold::makeUpWhenFree()
{
    if (!m_held || m_power->onBattery() || m_command.isBusy())
        return;
    m_held = false;
    // Switched off meanwhile, the schedule holds no run.
    if (!gSettings.enabled)
        return;
    logEvent(EventCode::None, madeUpLogText());
    m_command.start(SyncTrigger::Schedule, true);
}
