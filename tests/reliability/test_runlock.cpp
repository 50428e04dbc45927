#include "filecopier.h"
#include "ordinaryuser.h"
#include "paths.h"
#include "skippedtests.h"
#include "tempconfig.h"
#include "userlock.h"

#include <QDir>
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

QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isCopierTemporaryName(name))
            found.append(name);
    }
    return found;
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

    // Another run (another user's, or one the run lock does not see) clears the folder a
    // copy is being written into: the copy's temporary file stays and the copy completes.
    void temporaryOfALiveCopyIsLeftAlone()
    {
        TempConfig config;
        const QByteArray content(3 << 20, 'x');
        const QString source = config.writeFile(QStringLiteral("src/big.bin"), content);
        const QString folder = config.root() + QStringLiteral("/dst");
        QVERIFY(QDir().mkpath(folder));
        QStringList seen;
        int removed = -1;
        CopyControl control;
        control.progress = [&](qint64, qint64) {
            if (removed < 0) {
                seen = temporariesIn(folder);
                removed = removeStaleTemporaries(folder);
            }
        };
        const RunError error = copyFile(source, folder + QStringLiteral("/big.bin"), control);
        QCOMPARE(error.description, QString());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(removed, 0);
        QCOMPARE(TempConfig::readFile(folder + QStringLiteral("/big.bin")), content);
        QCOMPARE(temporariesIn(folder), QStringList());
    }

    // The copier closes the handle it wrote before it renames the file into place; the
    // claim must outlive that handle, or another run clears the finished copy meanwhile.
    void temporaryStaysClaimedAfterItsWrittenHandleCloses()
    {
        TempConfig config;
        const QString folder = config.root() + QStringLiteral("/dst");
        QVERIFY(QDir().mkpath(folder));
        QByteArray path;
        int claim = -1;
        const int written =
            createCopierTemporary(AT_FDCWD, QFile::encodeName(folder + QLatin1Char('/')), path, claim);
        QVERIFY(written >= 0);
        QVERIFY(claim >= 0);
        ::close(written);
        const int whileClaimed = removeStaleTemporaries(folder);
        const QStringList leftWhileClaimed = temporariesIn(folder);
        ::close(claim);
        QCOMPARE(whileClaimed, 0);
        QCOMPARE(leftWhileClaimed, QStringList{QFile::decodeName(path.mid(path.lastIndexOf('/') + 1))});
        QCOMPARE(removeStaleTemporaries(folder), 1);
    }

    // A temporary file is stale exactly when no live process holds it: the one a killed
    // copy left goes, the one of a copy still running stays.
    void temporaryGoesWhenItsRunHasEnded()
    {
        TempConfig config;
        const QString folder = config.root() + QStringLiteral("/dst");
        QVERIFY(QDir().mkpath(folder));
        const QString name = QString::fromLatin1(newCopierTemporaryName());
        const pid_t holder = startLockHolder(QFile::encodeName(folder + QLatin1Char('/') + name));
        QVERIFY(holder > 0);
        const int whileRunning = removeStaleTemporaries(folder);
        const QStringList leftWhileRunning = temporariesIn(folder);
        ::kill(holder, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        QCOMPARE(whileRunning, 0);
        QCOMPARE(leftWhileRunning, QStringList{name});
        QCOMPARE(removeStaleTemporaries(folder), 1);
        QCOMPARE(temporariesIn(folder), QStringList());
    }

    // In a folder that two users may write, one user's run cannot tell whether the other's
    // temporary file is stale unless it may open it: it is the other's to clear.
    void anotherUsersTemporaryIsTheirsToClear()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to make a file of another user's");
        TempConfig config;
        const QString folder = config.root() + QStringLiteral("/shared");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        QVERIFY(AsOrdinaryUser::open(config.root(), folder, false));
        const QString temporary = config.writeFile(folder + QLatin1Char('/') + newCopierTemporaryName(), "a");
        QVERIFY(QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner));
        int removed = -1;
        {
            AsOrdinaryUser user;
            QVERIFY(user.acting());
            removed = removeStaleTemporaries(folder);
        }
        QCOMPARE(removed, 0);
        QVERIFY(QFileInfo::exists(temporary));
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestRunLock)
#include "test_runlock.moc"
