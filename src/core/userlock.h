#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// A per-user lock file in the runtime folder, held while the object lives.
class UserLock
{
public:
    explicit UserLock(const QString &name);
    // Takes the lock without waiting; false when another process holds it.
    bool tryLock();
    void unlock();
    bool isLocked() const;

private:
    std::unique_ptr<QLockFile> m_file;
};

// The name of the lock held by a running instance of folvex.
QString instanceLockName();
// The name of the lock held while a synchronization run is in progress.
QString runLockName();
