#include "exitstatus.h"
#include "runstate.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "syncprocess.h"

#include <QTest>

#include <sys/mount.h>

// A destination that is the mount point of a disk not plugged in: folvex-sync treats it as
// a disk that could not be located and writes nothing into the empty mount point.
class TestFolvexSyncUnmountedDisk : public QObject
{
    Q_OBJECT

private slots:
    void emptyMountPointIsAMissingDisk_data();
    void emptyMountPointIsAMissingDisk();
    void unmountedFstabEntryIsAMissingDisk();
};

void TestFolvexSyncUnmountedDisk::emptyMountPointIsAMissingDisk_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("warnings");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("question answered No") << QStringList() << true << int(ExitStatus::WarningDeclined)
                                          << "destination disk could not be located";
    QTest::newRow("--yes does not confirm a move")
        << QStringList{QStringLiteral("--yes")} << true << int(ExitStatus::Errors)
        << "does not confirm a moved destination";
    QTest::newRow("warning off") << QStringList() << false << int(ExitStatus::Errors)
                                 << "another file system";
}

void TestFolvexSyncUnmountedDisk::emptyMountPointIsAMissingDisk()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, warnings);
    QFETCH(int, status);
    QFETCH(QString, said);
    SKIP_UNLESS_ROOT();
    TempConfig config;
    saveRunSettings(config, warnings);
    ScratchMount disk;
    if (!disk.mountExt4(8, {}))
        QSKIP(qPrintable(QStringLiteral("no ext4 image can be mounted here: ") + disk.lastError()));
    const QString source = config.writeFile(QStringLiteral("src/a.txt"), "alpha");
    QCOMPARE(saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), disk.folder())}), 0);

    QCOMPARE(runFolvexSync().exitCode, int(ExitStatus::Success));
    QVERIFY(folderEntries(disk.folder()).contains(QStringLiteral("a.txt")));

    QVERIFY(disk.unmount());
    QVERIFY(folderEntries(disk.folder()).isEmpty());
    const SyncRun run = runFolvexSync(arguments);
    QCOMPARE(run.exitCode, status);
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
    // Nothing landed on the disk under the mount point.
    QCOMPARE(folderEntries(disk.folder()), QStringList());
    const RunState state = loadRunState(QDateTime::currentDateTime(), nullptr, false);
    QCOMPARE(state.runs.size(), 2);
    QVERIFY(state.sets.first().lastFailure.isValid());

    // The disk back: the same file system, copied without a question.
    QVERIFY(disk.remount());
    const SyncRun back = runFolvexSync();
    QCOMPARE(back.exitCode, int(ExitStatus::Success));
    QVERIFY(!back.out.contains(QStringLiteral("could not be located")));
}

void TestFolvexSyncUnmountedDisk::unmountedFstabEntryIsAMissingDisk()
{
    SKIP_UNLESS_ROOT();
    TempConfig config;
    saveRunSettings(config, true);
    ScratchMount disk;
    if (!disk.mountExt4(8, {}))
        QSKIP(qPrintable(QStringLiteral("no ext4 image can be mounted here: ") + disk.lastError()));
    QVERIFY(disk.unmount());
    // The system's table of disks names the mount point, for this process and its children only.
    const QString fstab = config.writeFile(
        QStringLiteral("fstab"), "UUID=0000 " + QFile::encodeName(disk.folder()) + " ext4 noauto,user 0 2\n");
    QVERIFY(keepMountsPrivate());
    if (::mount(QFile::encodeName(fstab).constData(), "/etc/fstab", nullptr, MS_BIND, nullptr) != 0)
        QSKIP("the table of disks cannot be replaced here");
    const QString source = config.writeFile(QStringLiteral("src/a.txt"), "alpha");
    QCOMPARE(saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), disk.folder())}), 0);

    // No run has copied there yet, so only the table tells that the disk is missing.
    const SyncRun run = runFolvexSync();
    ::umount2("/etc/fstab", MNT_DETACH);
    QCOMPARE(run.exitCode, int(ExitStatus::WarningDeclined));
    QVERIFY2(run.out.contains(QStringLiteral("destination disk could not be located")), qPrintable(run.out));
    QCOMPARE(folderEntries(disk.folder()), QStringList());
    QVERIFY(loadRunState(QDateTime::currentDateTime(), nullptr, false)
                .sets.first()
                .failureReason.contains(QStringLiteral("is not mounted at")));
}

FOLVEX_TEST_GUILESS_MAIN(TestFolvexSyncUnmountedDisk)
#include "test_folvexsync_unmounteddisk.moc"
