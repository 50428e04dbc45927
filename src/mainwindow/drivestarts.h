#pragma once

#include "syncset.h"

#include <QList>
#include <QObject>

#include <functional>

class DriveArrivals;
class PendingRun;
class SyncCommand;

// Starts a run of the sets whose destination drive has just been connected, while automatic
// synchronization and the option for it are on. A drive that arrives during a run is taken
// when that run ends. While the window is hidden the desktop is told when such a run starts
// and when it has copied (a failure is told as every unattended one is).
class DriveStarts : public QObject
{
    Q_OBJECT
public:
    using Notify = std::function<void(const QString &summary, const QString &body)>;

    DriveStarts(SyncCommand &command, std::function<bool()> hiddenFromUser, Notify notify, QObject *parent);

    // Watches or stops watching as gSettings now say.
    void applySettings();
    DriveArrivals &arrivals() { return *m_arrivals; }

    static QString startedSummary();
    static QString endedSummary();

private:
    void onDriveConnected(const QList<SyncSet> &sets, const QString &drive);
    void onRunFinished();

    SyncCommand &m_command;
    std::function<bool()> m_hiddenFromUser;
    Notify m_notify;
    DriveArrivals *m_arrivals;
    PendingRun *m_pending;
};
