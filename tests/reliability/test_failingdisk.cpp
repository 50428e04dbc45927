#include "destinationflush.h"
#include "paths.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "tempconfig.h"
#include "unsettledcopies.h"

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

// Mounting the disk images needs root and loop devices.
bool failingDiskPossible()
{
    return ::geteuid() == 0 && QFile::exists(QStringLiteral("/dev/loop-control"));
}

#define SKIP_UNLESS_FAILING_DISK()                                                                           \
    do {                                                                                                     \
        if (!failingDiskPossible())                                                                          \
            QSKIP("needs root and loop devices to mount a failing disk (CI has both)");                      \
    } while (false)

// A disk whose free blocks fail once the tmpfs under its image is full.
struct FailingDisk {
    ScratchMount backing;
    ScratchMount disk;

    QString folder() const { return disk.folder(); }
    // Or the test failed.
    void mount()
    {
        QVERIFY2(backing.mountTmpfs(QStringLiteral("size=24m")), qPrintable(backing.lastError()));
        QVERIFY2(disk.mountExt4FailingFreeBlocks(16, backing.folder()), qPrintable(disk.lastError()));
        fillFreeSpace(backing.folder());
    }
};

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
        SKIP_UNLESS_FAILING_DISK();
        QFETCH(bool, earlierCopies);
        QFETCH(bool, revisions);
        QFETCH(int, keepAtMost);
        TempConfig config; // the run may keep a record of its copies there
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

        QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("src")), disk.folder(), revisions)};
        sets.first().keepRevisionsAtMost = keepAtMost;
        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets(sets, settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(host.sources.size(), names.size());
        QStringList failed;
        for (const CopyResult &failure : outcome.failures) {
            failed.append(failure.source);
            QVERIFY2(failure.reason.contains(QStringLiteral("writing to the disk failed")),
                     qPrintable(failure.reason));
        }
        QCOMPARE(failed, host.sources);
        QCOMPARE(outcome.files.copied, 0);
        // The earlier revisions stay: nothing is removed after a failed flush.
        QVERIFY(outcome.removedRevisions.isEmpty());
        for (const QString &name : names) {
            if (revisions)
                QCOMPARE(SyncFolders::read(disk.folder() + name), QByteArray("earlier"));
        }

        // Those copies keep the size and time of their sources, yet may not be whole: the
        // next run copies each of them again, also one that copies only new and changed files.
        SettingsRecord changedOnly = settingsWithoutWarnings();
        changedOnly.copyChangedOnly = true;
        ScriptedSyncHost nextHost;
        const SyncOutcome next = synchronizeSets(sets, changedOnly, nextHost);
        QCOMPARE(next.files.unchanged, 0);
        QCOMPARE(nextHost.sources, host.sources);
    }

    // Where even the mark could not be set, the record of unsettled copies has the next
    // run copy them again; once made again and flushed, they leave it.
    void recordedCopiesAreCopiedAgain()
    {
        TempConfig config;
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("src/a.bin"), "same");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("src")), destination)};
        ScriptedSyncHost firstHost;
        QCOMPARE(synchronizeSets(sets, settings, firstHost).files.copied, 1);
        QVERIFY(!UnsettledCopies().add({destination + QStringLiteral("a.bin")}).isError());

        for (const int copied : {1, 0}) {
            ScriptedSyncHost host;
            const SyncOutcome outcome = synchronizeSets(sets, settings, host);
            QCOMPARE(outcome.end.outcome, Outcome::Success);
            QCOMPARE(outcome.files.copied, copied);
            QCOMPARE(outcome.files.unchanged, 1 - copied);
        }
        QVERIFY(UnsettledCopies().isEmpty());
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.bin")), QByteArray("same"));
        QVERIFY(!QFileInfo::exists(unsettledCopiesFilePath()));
    }

    // The kernel tells a handle only of the write errors met since it was opened, and
    // another flush (the system's own writeback, another program's sync) may meet them
    // first: a flush handle opened late finds nothing wrong.
    void flushSeesOnlyErrorsMetWhileItsHandleWasOpen()
    {
        SKIP_UNLESS_FAILING_DISK();
        FailingDisk disk;
        disk.mount();
        if (QTest::currentTestFailed())
            return;
        const DestinationFlush early(disk.folder());
        writeRawFile(QFile::encodeName(disk.folder() + names[0]), sampleBytes(256 << 10, 1));
        const bool othersFlushFailed = !flushNow(disk.folder());
        const DestinationFlush late(disk.folder());
        QVERIFY(othersFlushFailed);
        QVERIFY(early.flush().isError());
        QCOMPARE(late.flush().number, 0);
    }

    // The disk refuses the data of the first copies while the last one is made, and another
    // flush meets that error first: the set's flush must still see it.
    void errorMetByAnotherFlushFailsTheSet()
    {
        SKIP_UNLESS_FAILING_DISK();
        FailingDisk disk;
        disk.mount();
        if (QTest::currentTestFailed())
            return;
        TempConfig config; // the run may keep a record of its copies there
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/") + names[0], sampleBytes(256 << 10, 1));
        dirs.file(QStringLiteral("src/") + names[1], sampleBytes(256 << 10, 2));
        dirs.file(QStringLiteral("src/") + names[2], QByteArray()); // no data: nothing of it fails
        bool othersFlushFailed = false;
        ScriptedSyncHost host;
        host.onCurrentFile = [&](const QString &file) {
            if (file.endsWith(names[2]))
                othersFlushFailed = !flushNow(disk.folder());
        };
        const SyncOutcome outcome = synchronizeSets(
            {makeSet(dirs.folder(QStringLiteral("src")), disk.folder())}, settingsWithoutWarnings(), host);

        QVERIFY(othersFlushFailed);
        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), names.size());
        QCOMPARE(outcome.files.copied, 0);
    }
};

// Where no failing disk can be mounted, the test reports itself skipped to CTest once the
// cases that need none have passed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestFailingDisk test;
    const int result = QTest::qExec(&test, argc, argv);
    return result == 0 && !failingDiskPossible() ? 77 : result;
}
#include "test_failingdisk.moc"
