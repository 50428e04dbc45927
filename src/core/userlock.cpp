/*
 * Holds a per-user lock as an exclusive, non-blocking flock on a file in the runtime folder, held
 * while m_fd is open. lockFile opens and locks for both try methods and sorts the outcome into
 * four results, setting m_failure only for Failed. unlock closes the descriptor, which releases
 * the lock, and the destructor calls it.
 */
#include "userlock.h"

#include "paths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UserLock::UserLock(const QString &name) : m_folder(runtimeFolder()), m_name(name)
{}

UserLock::UserLock(const QString &name, const QString &folder) : m_folder(folder), m_name(name)
{}

UserLock UserLock::lookOnly(const QString &name)
{
    // The object is returned as a prvalue, so the deleted copy constructor is not needed.
    return UserLock(name, existingRuntimeFolder());
}

UserLock::~UserLock()
{
    unlock();
}

bool UserLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    return lockFile(O_CREAT) == Locked;
}

bool UserLock::tryLockWithoutCreating()
{
    if (m_fd >= 0)
        return true;
    const Result result = lockFile(0);
    // Absent counts as success but leaves m_fd at -1, so isLocked stays false.
    return result == Locked || result == Absent;
}

UserLock::Result UserLock::lockFile(int createFlag)
{
    m_failure.clear();
    if (m_folder.isEmpty()) {
        if (createFlag == 0)
            return Absent;
        m_failure = QStringLiteral("no private runtime folder could be found or made for this user");
        return Failed;
    }
    const QString path = m_folder + QLatin1Char('/') + m_name;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | createFlag | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENOENT && createFlag == 0)
            return Absent;
        m_failure = QString::fromLocal8Bit(::strerror(errno)) + QStringLiteral(": ") + path;
        return Failed;
    }
    // A lock held through any other open of the file, in this process or another, refuses this one
    // at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return HeldElsewhere;
    }
    m_fd = fd;
    return Locked;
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
