#pragma once

#include <QObject>

class PowerSupply;
class SyncCommand;

// With the advanced option "Do not start scheduled runs on battery": a scheduled run due while
// the computer runs on battery is held (logged), and once it is on mains again one run makes
// up for however many were held (logged too). Runs the user forces, and those of a drive
// connected or a source changed, start whatever the power.
class BatteryHold : public QObject
{
    Q_OBJECT
public:
    BatteryHold(SyncCommand &command, PowerSupply *power, QObject *parent);

    // Whether a run is held, waiting for mains power.
    bool isHolding() const { return m_held; }

    static QString heldLogText();
    static QString madeUpLogText();

private:
    // Asked by the command before a scheduled run starts: true holds it.
    bool holdsScheduledRun();
    void makeUpWhenFree();

    SyncCommand &m_command;
    PowerSupply *m_power;
    bool m_held = false;
};
