#include "paths.h"
#include "tempconfig.h"
#include "userlock.h"

#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process that holds the lock file's lock until it is killed. It only makes system
// calls after the fork, so nothing of this process's state can trouble it.
pid_t startLockHolder(const QByteArray &path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(ready[1], &held, 1) == 1)
            ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    char held = 'n';
    const bool told = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return told && held == 'y' ? child : -1;
}

} // namespace

// The run lock goes with the process that holds it, however that process ends: a run
// killed at any moment, even while it was taking the lock, never refuses the next run.
class TestRunLock : public QObject
{
    Q_OBJECT

private slots:
    void heldLockRefusesOthersUntilReleased()
    {
        TempConfig config;
        UserLock first(runLockName());
        UserLock second(runLockName());
        QVERIFY(first.tryLock());
        QVERIFY(!second.tryLock());
        QVERIFY(!second.isLocked());
        first.unlock();
        QVERIFY(second.tryLock());
        QVERIFY(second.isLocked());
    }

    void lockOfAKilledProcessIsFree()
    {
        TempConfig config;
        UserLock mine(runLockName());
        QVERIFY(mine.tryLock()); // makes the folder and the file
        mine.unlock();
        const pid_t holder =
            startLockHolder(QFile::encodeName(runtimeFolder() + QStringLiteral("/") + runLockName()));
        QVERIFY(holder > 0);
        QVERIFY(!mine.tryLock());
        ::kill(holder, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        QVERIFY(mine.tryLock());
    }

    // What a run killed while it wrote its lock file may leave behind.
    void fileLeftBehindDoesNotRefuseARun_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("1");
        QTest::newRow("another process's id") << QByteArray("1\nfolvex-sync\nelsewhere\n");
    }
    void fileLeftBehindDoesNotRefuseARun()
    {
        QFETCH(QByteArray, left);
        TempConfig config;
        config.writeFile(runtimeFolder() + QStringLiteral("/") + runLockName(), left);
        UserLock lock(runLockName());
        QVERIFY(lock.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestRunLock)
#include "test_runlock.moc"
