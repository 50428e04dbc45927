#include "userlock.h"

#include "paths.h"

#include <QDir>

UserLock::UserLock(const QString &name)
{
    QDir().mkpath(runtimeFolder());
    m_file = std::make_unique<QLockFile>(runtimeFolder() + QLatin1Char('/') + name);
    // A run may last for hours: a held lock is never stale while its process lives.
    m_file->setStaleLockTime(0);
}

bool UserLock::tryLock()
{
    return m_file->tryLock(0);
}

void UserLock::unlock()
{
    m_file->unlock();
}

bool UserLock::isLocked() const
{
    return m_file->isLocked();
}

QString instanceLockName()
{
    return QStringLiteral("folvex.lock");
}

QString runLockName()
{
    return QStringLiteral("folvex-run.lock");
}
