#include "mounttable.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Older kernel headers lack the bit; the kernel answers only what it knows.
#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace {

// The table writes a space, tab, newline or backslash in a path as a backslash and three
// octal digits.
QString unescaped(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                bytes.append(char(code));
                i += 3;
                continue;
            }
        }
        bytes.append(field.at(i));
    }
    return QString::fromLocal8Bit(bytes);
}

} // namespace

QList<MountEntry> parseMountTable(const QByteArray &text)
{
    QList<MountEntry> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        bool ok = false;
        entry.id = fields.at(0).toInt(&ok);
        if (!ok)
            continue;
        entry.mountPoint = unescaped(fields.at(4));
        entry.type = unescaped(fields.at(separator + 1));
        entry.source = unescaped(fields.at(separator + 2));
        mounts.append(entry);
    }
    return mounts;
}

quint64 mountingNumber(const QString &mountPoint, int id)
{
    const QByteArray path = QFile::encodeName(mountPoint);
    // Neither an automount nor a network file system's server is woken to answer.
    const int flags = AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC | AT_SYMLINK_NOFOLLOW;
    struct statx seen {
    };
    // The path shows the mount on top; one laid over this mount has another id.
    if (::statx(AT_FDCWD, path.constData(), flags, STATX_MNT_ID, &seen) != 0 ||
        !(seen.stx_mask & STATX_MNT_ID) || seen.stx_mnt_id != quint64(id))
        return 0;
    if (::statx(AT_FDCWD, path.constData(), flags, STATX_MNT_ID_UNIQUE, &seen) != 0 ||
        !(seen.stx_mask & STATX_MNT_ID_UNIQUE))
        return 0;
    return seen.stx_mnt_id;
}

QList<MountEntry> readMountTable()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A proc file has no size; it is read to its end.
    QList<MountEntry> table = parseMountTable(file.readAll());
    for (MountEntry &mount : table)
        mount.mounting = mountingNumber(mount.mountPoint, mount.id);
    return table;
}

MountTableWatch::MountTableWatch(QObject *parent) : QObject(parent)
{
    m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountTableWatch::onException);
}

MountTableWatch::~MountTableWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void MountTableWatch::onException()
{
    // The kernel clears the mark when it is polled; a poll here makes sure it has been, so the
    // notifier does not fire again for the same change.
    pollfd watched{m_fd, POLLPRI, 0};
    ::poll(&watched, 1, 0);
    emit changed();
}
