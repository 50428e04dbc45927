#include "mounttable.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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

QList<MountEntry> readMountTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A proc file has no size; it is read to its end.
    return parseMountTable(file.readAll());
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
