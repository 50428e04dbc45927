#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One mount of the mount table. The id is new with every mounting, even of the same drive
// at the same place, so it tells one mounting from the next.
struct MountEntry {
    int id = -1;
    QString mountPoint;
    QString type;
    QString source;
};

// The mounts a mountinfo file (as /proc/self/mountinfo) lists, in its order; empty when it
// cannot be read.
QList<MountEntry> readMountTable(const QString &path = QStringLiteral("/proc/self/mountinfo"));
// The mounts of one mountinfo text; for tests and for readMountTable.
QList<MountEntry> parseMountTable(const QByteArray &text);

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
