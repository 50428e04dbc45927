/*
 * Runs the folvex-sync program where the disk fills up and checks its exit status, its error lines
 * and what is left in the backup. Before each run, saveQuietSettings sets three settings to false
 * and requires each save to return 0. One case lets a first run copy small files, then fills a 1
 * MiB tmpfs so the larger rewrites cannot fit. The other sends the program's output and event log
 * to /dev/full and expects the same copies and status as a normal run.
 */
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "syncprogramrun.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QTest>

#include <cstring>

namespace {

void saveQuietSettings()
{
    for (const char *warning : {"wars404", "ward404", "wardful"})
        QCOMPARE(saveSetting(QString::fromLatin1(warning), false), 0);
}

} // namespace

// What a user of folvex-sync sees when the destination is full: exit status 4 and the
// name of every file that was not copied, with the earlier copies still whole; and a run
// whose own output goes to a full device still copies and still ends with the right status.
class TestCliFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_WITHOUT_SYNC_PROGRAM(); }

    void fullDestinationIsReportedByName()
    {
        SKIP_UNLESS_ROOT();
        TempConfig config;
        saveQuietSettings();
        ScratchMount mount;
        // At 1 MiB, the tmpfs cannot hold both 64 KiB rewrites once fillFreeSpace has taken the
        // rest.
        QVERIFY2(mount.mountTmpfs(QStringLiteral("size=1m")), qPrintable(mount.lastError()));
        const QString source = config.root() + QStringLiteral("/source/");
        const QString backup = mount.folder() + QStringLiteral("backup/");
        QVERIFY(QDir().mkpath(backup));
        config.writeFile(QStringLiteral("source/a.txt"), "old a");
        config.writeFile(QStringLiteral("source/b.txt"), "old b");
        QCOMPARE(saveSyncSets({makeSet(source, backup)}), 0);
        // This run must succeed so backup holds "old a" and "old b", which the failing run below
        // must leave whole.
        QCOMPARE(runSyncProgram().exitCode, 0);

        config.writeFile(QStringLiteral("source/a.txt"), sampleBytes(64 << 10, 1));
        config.writeFile(QStringLiteral("source/b.txt"), sampleBytes(64 << 10, 2));
        // The space is filled after the first copies exist, so only the new copies (64 << 10 =
        // 65536 bytes each) run out of room.
        fillFreeSpace(mount.folder());
        const FinishedSync run = runSyncProgram();

        QCOMPARE(run.exitCode, 4);
        for (const char *name : {"a.txt", "b.txt"}) {
            // %3 puts the file name after both folders, so each expected line ends with the text
            // of ENOSPC.
            const QString line =
                QStringLiteral("Could not copy %1%3 to %2%3 - %4")
                    .arg(source, backup, QLatin1String(name), QString::fromLocal8Bit(std::strerror(ENOSPC)));
            QVERIFY2(run.errors.contains(line), qPrintable(run.errors));
        }
        QCOMPARE(TempConfig::readFile(backup + QStringLiteral("a.txt")), QByteArray("old a"));
        QCOMPARE(TempConfig::readFile(backup + QStringLiteral("b.txt")), QByteArray("old b"));
        // The failed copies must leave no hidden entry behind in backup.
        QCOMPARE(hiddenEntries(backup), QStringList());
    }

    void outputOnAFullDeviceChangesNothing_data()
    {
        QTest::addColumn<bool>("copyFails");
        QTest::newRow("every copy made") << false;
        QTest::newRow("a copy fails") << true;
    }
    void outputOnAFullDeviceChangesNothing()
    {
        QFETCH(bool, copyFails);
        TempConfig config;
        saveQuietSettings();
        // The event log goes to the full device as well.
        QCOMPARE(saveSetting(QStringLiteral("advevlo"), true), 0);
        QCOMPARE(saveSetting(QStringLiteral("advevfi"), QStringLiteral("/dev/full")), 0);
        const QString source = config.root() + QStringLiteral("/source/");
        const QString backup = config.root() + QStringLiteral("/backup/");
        config.writeFile(QStringLiteral("source/a.txt"), "new a");
        config.writeFile(QStringLiteral("source/b.txt"), "new b");
        config.writeFile(QStringLiteral("backup/b.txt"), "old b");
        // This row relies on b.txt in backup being read-only for its owner to make its copy fail,
        // so it keeps "old b".
        if (copyFails)
            QVERIFY(QFile::setPermissions(backup + QStringLiteral("b.txt"), QFile::ReadOwner));
        QCOMPARE(saveSyncSets({makeSet(source, backup)}), 0);

        // Every write to /dev/full fails with ENOSPC.
        const FinishedSync run = runSyncProgram({}, QStringLiteral("/dev/full"));

        // Only the failed copy yields status 4; failed output and log writes must not, so the
        // other row ends with 0.
        QCOMPARE(run.exitCode, copyFails ? 4 : 0);
        QCOMPARE(TempConfig::readFile(backup + QStringLiteral("a.txt")), QByteArray("new a"));
        QCOMPARE(TempConfig::readFile(backup + QStringLiteral("b.txt")),
                 copyFails ? QByteArray("old b") : QByteArray("new b"));
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestCliFullDisk)
#include "test_clifulldisk.moc"
