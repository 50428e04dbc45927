#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One mount of the mount table. The kernel gives a freed id to the next mount, so the same
// drive unmounted and mounted again between two looks at the table may come back under the
// same id; the mounting number, which the kernel never gives twice (Linux 6.8 and later),
// tells the two mountings apart. 0 where the kernel does not tell it.
struct MountEntry {
    int id = -1;
    quint64 mounting = 0;
    QString mountPoint;
    QString type;
    QString source;
};

// The mounts of this process's mount table, in its order, each with its mounting number where
// the kernel tells it; empty when the table cannot be read.
QList<MountEntry> readMountTable();
// The mounts of one mountinfo text (without mounting numbers); for tests and for readMountTable.
QList<MountEntry> parseMountTable(const QByteArray &text);
// The kernel's never-reused number of the mount at mountPoint when that is the mount with id
// (not one laid over it); 0 when it cannot tell.
quint64 mountingNumber(const QString &mountPoint, int id);

// Tells when the mount table changes. The kernel marks a change of /proc/self/mountinfo
// as an exceptional condition on its open file, so the watch costs nothing while nothing is
// mounted or unmounted.
class MountTableWatch : public QObject
{
    Q_OBJECT
public:
    explicit MountTableWatch(QObject *parent = nullptr);
    ~MountTableWatch() override;

    bool isWatching() const { return m_fd >= 0; }

signals:
    void changed();

private:
    void onException();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
