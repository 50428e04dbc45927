/*
 * Builds the drive-connect starter, the change starter, the power monitor and the battery hold as
 * children of this object. All of them share one SyncCommand, and the battery hold reads the same
 * PowerSupply. applySettings is passed on only to the drive and change starters.
 */
#include "autostarts.h"

#include "batteryhold.h"
#include "changestarts.h"
#include "drivestarts.h"
#include "powersupply.h"

AutoStarts::AutoStarts(SyncCommand &command, std::function<bool()> hiddenFromUser, Notify notify,
                       QObject *parent)
    : QObject(parent), m_drive(new DriveStarts(command, std::move(hiddenFromUser), notify, this)),
      m_changes(new ChangeStarts(command, notify, this)), m_power(new PowerSupply(this)),
      m_battery(new BatteryHold(command, m_power, this))
{}

void AutoStarts::applySettings()
{
    m_drive->applySettings();
    m_changes->applySettings();
}
