#pragma once

#include <QString>

// A per-user lock in the runtime folder, held while the object lives. It is the system's
// lock on an open file (flock), so it goes with its process however that process ends: a
// killed or crashed program never leaves a lock behind that would refuse every later run.
class UserLock
{
public:
    explicit UserLock(const QString &name);
    ~UserLock();
    UserLock(const UserLock &) = delete;
    UserLock &operator=(const UserLock &) = delete;

    // Takes the lock without waiting; false when another process (or another UserLock of
    // this one) holds it, or when there is no runtime folder to hold it.
    bool tryLock();
    void unlock();
    bool isLocked() const;

private:
    QString m_folder; // found once: the lock stays where it was taken
    QString m_name;
    int m_fd = -1;
};

// The name of the lock held by a running instance of folvex.
QString instanceLockName();
// The name of the lock held while a synchronization run is in progress.
QString runLockName();
