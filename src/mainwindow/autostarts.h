#pragma once

#include <QObject>

#include <functional>

class BatteryHold;
class ChangeStarts;
class DriveStarts;
class PowerSupply;
class SyncCommand;

// The starts of runs beside the schedule, and what holds the schedule back: a run when a
// set's drive is connected, a run soon after a set's files change, scheduled runs held on
// battery. Made by the main window; applySettings after every change of the settings or sets.
class AutoStarts : public QObject
{
    Q_OBJECT
public:
    using Notify = std::function<void(const QString &summary, const QString &body)>;

    AutoStarts(SyncCommand &command, std::function<bool()> hiddenFromUser, Notify notify, QObject *parent);

    void applySettings();

    DriveStarts &driveStarts() { return *m_drive; }
    ChangeStarts &changeStarts() { return *m_changes; }
    PowerSupply &powerSupply() { return *m_power; }
    BatteryHold &batteryHold() { return *m_battery; }

private:
    DriveStarts *m_drive;
    ChangeStarts *m_changes;
    PowerSupply *m_power;
    BatteryHold *m_battery;
};
