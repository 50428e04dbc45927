#include "drivearrivals.h"

#include "destinationdrive.h"

#include <QDir>
#include <QTimer>

namespace {

// Whether path lies on the file system mounted at mountPoint, and not on one mounted below it.
bool liesUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// Whether the mount is the remembered file system. Two UUIDs decide alone, so the same
// drive mounted from another loop device or device number is the same.
bool isRemembered(const FileSystemIdentity &remembered, const FileSystemIdentity &now)
{
    if (!remembered.uuid.isEmpty() && !now.uuid.isEmpty())
        return remembered.uuid == now.uuid;
    return fileSystemDifference(remembered, now).isEmpty();
}

} // namespace

DriveArrivals::DriveArrivals(QObject *parent, TableReader readTable, IdentityReader identityOf)
    : QObject(parent), m_readTable(std::move(readTable)), m_identityOf(std::move(identityOf))
{
    if (!m_readTable)
        m_readTable = [] { return readMountTable(); };
    if (!m_identityOf)
        m_identityOf = [](const QString &mountPoint) { return fileSystemIdentityOf(mountPoint); };
}

void DriveArrivals::start()
{
    if (m_watch)
        return;
    m_seen.clear();
    for (const MountEntry &mount : m_readTable())
        m_seen.insert(mount.id, mount.mounting);
    m_watch = new MountTableWatch(this);
    connect(m_watch, &MountTableWatch::changed, this, &DriveArrivals::lookAtMountTable);
}

void DriveArrivals::stop()
{
    delete m_watch;
    m_watch = nullptr;
}

void DriveArrivals::lookAtMountTable()
{
    // Only the mounts in the table now are remembered: the kernel gives a freed id to the
    // next mount, and a drive's next mounting under it counts as new.
    QHash<int, quint64> seen;
    for (const MountEntry &mount : m_readTable()) {
        const auto known = m_seen.constFind(mount.id);
        // Where the kernel numbers its mountings, a drive unmounted and mounted again before
        // this look shows under its old id with a new number.
        const bool arrived =
            known == m_seen.constEnd() || (mount.mounting != 0 && *known != 0 && *known != mount.mounting);
        seen.insert(mount.id, mount.mounting != 0 || arrived ? mount.mounting : *known);
        if (!arrived)
            continue;
        // A drive is often mounted in steps (the mount, then its options, then a desktop's
        // second look); it is looked at once it has stayed a while.
        const int id = mount.id;
        const quint64 mounting = mount.mounting;
        QTimer::singleShot(m_settleMs, this, [this, id, mounting] { settled(id, mounting); });
    }
    m_seen = seen;
}

void DriveArrivals::settled(int mountId, quint64 mounting)
{
    if (!m_watch || !m_readSets)
        return;
    const QList<MountEntry> table = m_readTable();
    for (const MountEntry &mount : table) {
        // Gone again, or already followed by another mounting, which is looked at in its turn.
        if (mount.id != mountId || (mounting != 0 && mount.mounting != 0 && mount.mounting != mounting))
            continue;
        QList<SyncSet> sets;
        RunState history;
        m_readSets(sets, history);
        const QList<SyncSet> arrived = setsOnMount(mount, table, sets, history);
        if (!arrived.isEmpty())
            emit driveConnected(arrived, mount.mountPoint);
        return;
    }
}

QList<SyncSet> DriveArrivals::setsOnMount(const MountEntry &mount, const QList<MountEntry> &table,
                                          const QList<SyncSet> &sets, const RunState &history) const
{
    QList<SyncSet> found;
    FileSystemIdentity identity;
    bool identityRead = false;
    for (const SyncSet &set : sets) {
        const QString destination = QDir::cleanPath(set.destination);
        if (!liesUnder(destination, mount.mountPoint))
            continue;
        // A mount further down the destination's path holds it instead.
        bool deeper = false;
        for (const MountEntry &other : table)
            if (other.id != mount.id && other.mountPoint.size() > mount.mountPoint.size() &&
                liesUnder(destination, other.mountPoint) && liesUnder(other.mountPoint, mount.mountPoint))
                deeper = true;
        const SetHistory *kept = history.findSet(set.source, set.destination);
        // A drive that never had a complete copy of the set is nobody's.
        if (deeper || !kept || !kept->lastComplete.isValid() || !kept->fileSystem.isKnown())
            continue;
        if (!identityRead) {
            identity = m_identityOf(mount.mountPoint);
            identityRead = true;
        }
        if (identity.isKnown() && isRemembered(kept->fileSystem, identity))
            found.append(set);
    }
    return found;
}

QString driveConnectedLogText(const QString &drive)
{
    return QStringLiteral("Drive connected: ") + drive;
}
