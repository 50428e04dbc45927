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
    // The same, but a lock file that does not exist yet is not made: nobody can hold such
    // a lock, so the answer is true, with nothing held. With a lock made by lookOnly, no
    // runtime folder is made either.
    bool tryLockWithoutCreating();
    void unlock();
    bool isLocked() const;
    // After a refused tryLock: why the lock could not be taken at all (no runtime folder,
    // a lock file that cannot be opened); empty when another process simply holds it.
    QString failure() const { return m_failure; }

    // A lock that is only looked at: its runtime folder is taken where it exists, never made.
    static UserLock lookOnly(const QString &name);

private:
    enum Result { Locked, HeldElsewhere, Absent, Failed };
    UserLock(const QString &name, const QString &folder);
    Result lockFile(int createFlag);

    QString m_folder; // found once: the lock stays where it was taken
    QString m_name;
    int m_fd = -1;
    QString m_failure;
};

// The name of the lock held by a running instance of folvex.
QString instanceLockName();
// The name of the lock held while a synchronization run is in progress.
QString runLockName();
