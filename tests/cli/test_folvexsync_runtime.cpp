#include "exitstatus.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "syncprocess.h"
#include "userlock.h"

#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// folvex-sync started where no session set XDG_RUNTIME_DIR (cron, a systemd timer, ssh):
// it must take the same run lock as the program on the desktop, and say nothing about it.
class TestFolvexSyncRuntime : public QObject
{
    Q_OBJECT

private slots:
    void withoutTheVariableARunPrintsNothing();
    void withoutTheVariableTheDesktopsRunLockHolds();
    void withoutAnyRuntimeFolderTheRunSaysWhy();
    void withoutAnyEnvironmentTheSetsAreFoundInTheHomeFolder();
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
    PrivateFolder runUser(QStringLiteral("/run/user"), "mode=0755");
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

// No session folder, the shared one in /tmp taken by another user and no room in the home:
// no lock can be had, and the run must say so rather than blame a run that is not there.
void TestFolvexSyncRuntime::withoutAnyRuntimeFolderTheRunSaysWhy()
{
    if (const QString why = NoRuntimeFolder::whyNot(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    const QString copy = config.root() + QStringLiteral("/b.txt");
    QCOMPARE(saveSyncSets({cliSet(source, copy)}), 0);

    NoRuntimeFolder noRuntimeFolder;
    QVERIFY(noRuntimeFolder.ready());
    qunsetenv("XDG_RUNTIME_DIR");

    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, ExitStatus::Errors);
    QCOMPARE(run.err, QStringLiteral("The run lock cannot be taken: no private runtime folder could be "
                                     "found or made for this user.\n"));
    QVERIFY(!QFileInfo::exists(copy));
}

// Started under env -i (no HOME, no XDG_CONFIG_HOME), as some schedulers start programs,
// the run finds the sets in the home folder the password database names for the user.
void TestFolvexSyncRuntime::withoutAnyEnvironmentTheSetsAreFoundInTheHomeFolder()
{
    if (::geteuid() != 0)
        QSKIP("needs root to lay a home folder of its own over the user's (CI runs as root)");
    const struct passwd *user = ::getpwuid(::geteuid());
    QVERIFY(user && user->pw_dir && *user->pw_dir);
    const QString home = QFile::decodeName(user->pw_dir);
    TempConfig config;
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    const QString copy = config.root() + QStringLiteral("/b.txt");
    // Seen only by this test and the run it starts: the real home folder stays as it is.
    PrivateFolder privateHome(home, "mode=0700");
    QVERIFY(privateHome.mounted());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    QCOMPARE(saveSyncSets({cliSet(source, copy)}), 0);

    QProcess process;
    process.start(QStringLiteral("env"), {QStringLiteral("-i"), QStringLiteral(FOLVEX_SYNC_PATH),
                                          QStringLiteral("--yes"), QStringLiteral("--quiet")});
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
    QCOMPARE(process.exitCode(), ExitStatus::Success);
    QCOMPARE(TempConfig::readFile(copy), QByteArray("alpha"));
}

FOLVEX_TEST_GUILESS_MAIN(TestFolvexSyncRuntime)
#include "test_folvexsync_runtime.moc"
