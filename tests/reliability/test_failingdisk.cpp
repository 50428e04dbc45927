#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

namespace {

const QStringList names{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};

// Writes everything the file system of folder holds to its disk, before the disk fails.
bool flushNow(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return flushed;
}

} // namespace

// A disk that fails while the data of the copies goes to it: an ext4 image on a small
// tmpfs, which refuses the image's writes once it is full, as a failing disk or a stick
// pulled mid-write does. The copies themselves land in memory and succeed; only the flush
// that makes them durable meets the error, and then every copy of the set has failed.
class TestFailingDisk : public QObject
{
    Q_OBJECT

private slots:
    void failedFlushFailsEveryCopyOfTheSet_data()
    {
        QTest::addColumn<bool>("earlierCopies");
        QTest::addColumn<bool>("revisions");
        QTest::addColumn<int>("keepAtMost"); // a rule that would remove the earlier copies
        QTest::newRow("new copies") << false << false << 0;
        QTest::newRow("over earlier copies") << true << false << 0;
        QTest::newRow("revisions") << true << true << 0;
        QTest::newRow("revisions, rules remove nothing") << true << true << 1;
    }
    void failedFlushFailsEveryCopyOfTheSet()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(bool, earlierCopies);
        QFETCH(bool, revisions);
        QFETCH(int, keepAtMost);
        ScratchMount backing;
        QVERIFY2(backing.mountTmpfs(QStringLiteral("size=24m")), qPrintable(backing.lastError()));
        ScratchMount disk;
        // A long commit interval keeps the journal from meeting the error before the flush.
        QVERIFY2(disk.mountExt4(64, {QStringLiteral("-m"), QStringLiteral("0")}, QStringLiteral("commit=300"),
                                backing.folder()),
                 qPrintable(disk.lastError()));
        SyncFolders dirs;
        for (const QString &name : names) {
            dirs.file(QStringLiteral("src/") + name, sampleBytes(256 << 10, name.at(0).unicode()));
            if (earlierCopies)
                writeRawFile(QFile::encodeName(disk.folder() + name), "earlier");
        }
        QVERIFY(flushNow(disk.folder()));
        fillFreeSpace(backing.folder());

        ScriptedSyncHost host;
        SyncSet set = makeSet(dirs.folder(QStringLiteral("src")), disk.folder(), revisions);
        set.keepRevisionsAtMost = keepAtMost;
        const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);

        QCOMPARE(outcome.code, Outcome::FilesFailed);
        QCOMPARE(host.sources.size(), names.size());
        QStringList failed;
        for (const FailedCopy &failure : outcome.failures) {
            failed.append(failure.source);
            QVERIFY2(failure.reason.contains(QStringLiteral("writing to the disk failed")),
                     qPrintable(failure.reason));
        }
        QCOMPARE(failed, host.sources);
        // The earlier revisions stay: nothing is removed after a failed flush.
        QVERIFY(outcome.removedRevisions.isEmpty());
        for (const QString &name : names) {
            if (revisions)
                QCOMPARE(SyncFolders::read(disk.folder() + name), QByteArray("earlier"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFailingDisk)
#include "test_failingdisk.moc"
