#pragma once

#include "mounttable.h"
#include "runstate.h"
#include "syncset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Finds the sets to copy when a drive they were copied to is mounted. A set counts when its
// history remembers the file system of a complete copy and its destination lies on the new
// mount, and the mount is that file system: the same UUID, whatever loop device or device
// number it has now; a file system without a UUID by what the destination check compares.
// Each mounting is looked at once, after it has settled; the mounts present when the watch
// begins are no arrivals.
class DriveArrivals : public QObject
{
    Q_OBJECT
public:
    using TableReader = std::function<QList<MountEntry>()>;
    using IdentityReader = std::function<FileSystemIdentity(const QString &mountPoint)>;

    explicit DriveArrivals(QObject *parent = nullptr, TableReader readTable = nullptr,
                           IdentityReader identityOf = nullptr);

    // Gives the sets and what their history remembers, as they are when a drive arrives.
    using SetsReader = std::function<void(QList<SyncSet> &sets, RunState &history)>;
    void setSetsReader(SetsReader reader) { m_readSets = std::move(reader); }
    // How long a new mount must stay before it is looked at.
    void setSettleMilliseconds(int milliseconds) { m_settleMs = milliseconds; }

    // Begins watching: the mounts there now are known, later ones are arrivals.
    void start();
    void stop();
    bool isWatching() const { return m_watch != nullptr; }

    // Looks at the mount table now (also what the watch calls).
    void lookAtMountTable();

signals:
    // sets: those whose destination drive has arrived, in the order of the set list;
    // drive: the mount point, for the log line.
    void driveConnected(const QList<SyncSet> &sets, const QString &drive);

private:
    void settled(int mountId, quint64 mounting);
    QList<SyncSet> setsOnMount(const MountEntry &mount, const QList<MountEntry> &table,
                               const QList<SyncSet> &sets, const RunState &history) const;

    TableReader m_readTable;
    IdentityReader m_identityOf;
    SetsReader m_readSets;
    int m_settleMs = 3000;
    // The mounts in the table at the last look: id and mounting number.
    QHash<int, quint64> m_seen;
    MountTableWatch *m_watch = nullptr;
};

// The text of the event-log line about an arrival: "Drive connected: " and the mount point.
QString driveConnectedLogText(const QString &drive);
