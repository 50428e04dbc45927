#include "userlock.h"

#include "paths.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UserLock::UserLock(const QString &name) : m_folder(runtimeFolder()), m_name(name)
{}

UserLock::~UserLock()
{
    unlock();
}

bool UserLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    if (m_folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_folder + QLatin1Char('/') + m_name);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void UserLock::unlock()
{
    // The file stays: removing it would let a process that opened it just before lock a
    // file that no longer has a name while a third one locks a new one.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool UserLock::isLocked() const
{
    return m_fd >= 0;
}

QString instanceLockName()
{
    return QStringLiteral("folvex.lock");
}

QString runLockName()
{
    return QStringLiteral("folvex-run.lock");
}
