#include "exitstatus.h"
#include "scratchmount.h"
#include "syncprocess.h"
#include "userlock.h"

#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh /run/user seen only by this test and the processes it starts, so that a
// session's runtime folder can be made for the test's user without touching the machine.
class PrivateRunUser
{
public:
    PrivateRunUser()
    {
        m_mounted = keepMountsPrivate() &&
                    ::mount("folvex-test", "/run/user", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0;
    }
    ~PrivateRunUser()
    {
        if (m_mounted)
            ::umount2("/run/user", MNT_DETACH);
    }
    PrivateRunUser(const PrivateRunUser &) = delete;
    PrivateRunUser &operator=(const PrivateRunUser &) = delete;
    bool mounted() const { return m_mounted; }

private:
    bool m_mounted = false;
};

} // namespace

// folvex-sync started where no session set XDG_RUNTIME_DIR (cron, a systemd timer, ssh):
// it must take the same run lock as the program on the desktop, and say nothing about it.
class TestFolvexSyncRuntime : public QObject
{
    Q_OBJECT

private slots:
    void withoutTheVariableARunPrintsNothing();
    void withoutTheVariableTheDesktopsRunLockHolds();
};

void TestFolvexSyncRuntime::withoutTheVariableARunPrintsNothing()
{
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    QCOMPARE(saveSyncSets({cliSet(source, config.root() + QStringLiteral("/b.txt"))}), 0);
    qunsetenv("XDG_RUNTIME_DIR");

    const SyncRun run = runFolvexSync({QStringLiteral("--quiet")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exitCode, ExitStatus::Success);
    QCOMPARE(TempConfig::readFile(config.root() + QStringLiteral("/b.txt")), QByteArray("alpha"));
}

void TestFolvexSyncRuntime::withoutTheVariableTheDesktopsRunLockHolds()
{
    if (::geteuid() != 0)
        QSKIP("needs root to give the test a session folder in /run/user of its own (CI runs as root)");
    if (!QFileInfo(QStringLiteral("/run/user")).isDir())
        QSKIP("this system has no /run/user");
    PrivateRunUser runUser;
    QVERIFY(runUser.mounted());
    const QString session = QStringLiteral("/run/user/") + QString::number(::geteuid());
    QVERIFY(::mkdir(QFile::encodeName(session).constData(), 0700) == 0);

    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    const QString copy = config.root() + QStringLiteral("/b.txt");
    QCOMPARE(saveSyncSets({cliSet(source, copy)}), 0);

    // The desktop's program runs with the session's variable...
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session));
    UserLock desktopRun(runLockName());
    QVERIFY(desktopRun.tryLock());
    // ...and cron without it.
    qunsetenv("XDG_RUNTIME_DIR");
    const SyncRun refused = runFolvexSync();
    QCOMPARE(refused.exitCode, ExitStatus::RunInProgress);
    QCOMPARE(refused.err,
             QStringLiteral("Another synchronization is in progress; try again when it has finished.\n"));
    QVERIFY(!QFileInfo::exists(copy));

    desktopRun.unlock();
    const SyncRun run = runFolvexSync({QStringLiteral("--quiet")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, ExitStatus::Success);
    QCOMPARE(TempConfig::readFile(copy), QByteArray("alpha"));
}

QTEST_GUILESS_MAIN(TestFolvexSyncRuntime)
#include "test_folvexsync_runtime.moc"
