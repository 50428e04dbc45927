#include "outcome.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "revisionseries.h"
#include "scratchmount.h"
#include "scriptedmessageboxes.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "tempconfig.h"
#include "treefaults.h"
#include "treegenerations.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// From the kernel's fs/ext4/ext4.h: stop the file system at once, as a power cut would,
// without writing out the journal.
constexpr unsigned long Ext4IocShutdown = _IOR('X', 125, __u32);
constexpr __u32 Ext4GoingFlagsNoLogFlush = 0x2;

bool cutThePower(const QString &mountFolder)
{
    const int fd = ::open(QFile::encodeName(mountFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    __u32 flags = Ext4GoingFlagsNoLogFlush;
    const bool done = ::ioctl(fd, Ext4IocShutdown, &flags) == 0;
    ::close(fd);
    return done;
}

// Commits the file system's journal now, as its timer would.
void commitNow(const QString &mountFolder)
{
    const int fd = ::open(QFile::encodeName(mountFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// How many cuts each random series makes: a few in the suite, many in scripts/reliability.
int powerCutTrials()
{
    return qEnvironmentVariableIsSet("FOLVEX_POWERCUT_TRIALS")
               ? qMax(1, qEnvironmentVariableIntValue("FOLVEX_POWERCUT_TRIALS"))
               : 2;
}

// Commits the journal's running transaction, as its timer or another program's fsync
// would, without writing out anyone's data first (as a sync would): a byte appended to a
// file of the test's own, and that file synced.
void commitTheJournal(const QString &mountFolder)
{
    const QByteArray path = QFile::encodeName(mountFolder) + "/journal-clock.bin";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::write(fd, "t", 1) == 1)
            ::fsync(fd);
        ::close(fd);
    }
}

const QStringList names{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};

QByteArray content(const QString &name)
{
    return sampleBytes(qsizetype(300) << 10, name.at(0).unicode());
}

} // namespace

Q_DECLARE_METATYPE(TreeExtras)

// Probes that the cut really loses what was never synced; without that the test would
// prove nothing.
class PowerCut
{
public:
    explicit PowerCut(ScratchMount &mount) : m_mount(mount) {}
    // Writes a file that nothing syncs, cuts the power and mounts the image again.
    bool cutAndRestart() { return cut() && restart(); }
    // The two halves, for a cut while something is still at work on the file system: it
    // must let go of it before the restart.
    bool cut()
    {
        writeRawFile(QFile::encodeName(probe()), content(QStringLiteral("u")));
        return cutThePower(m_mount.folder());
    }
    bool restart() { return m_mount.remount(); }
    bool unsyncedDataWasLost() const { return SyncFolders::read(probe()) != content(QStringLiteral("u")); }

private:
    QString probe() const { return m_mount.folder() + QStringLiteral("unsynced.bin"); }
    ScratchMount &m_mount;
};

// A long commit interval: only an explicit sync gets anything to the disk in time.
#define MOUNT_EXT4_WITHOUT_TIMELY_COMMITS(mount)                                                             \
    QVERIFY2(                                                                                                \
        (mount).mountExt4(32, {QStringLiteral("-m"), QStringLiteral("0")}, QStringLiteral("commit=600")),    \
        qPrintable((mount).lastError()))

#define VERIFY_THE_CUT_LOST_UNSYNCED_DATA(cut)                                                               \
    QVERIFY2((cut).unsyncedDataWasLost(),                                                                    \
             "the power cut kept data that was never synced: this kernel does not simulate it")

// A cut while a run is at work may come just after the run's own flush of the whole file
// system, which makes the probe durable as well: such a cut proves nothing about the
// kernel. A series of those cuts first proves it with a cut on a quiet mount, and checks
// the probe of a cut only where the run had ended before it.
#define VERIFY_A_QUIET_CUT_LOSES_UNSYNCED_DATA()                                                             \
    do {                                                                                                     \
        ScratchMount quietMount;                                                                             \
        MOUNT_EXT4_WITHOUT_TIMELY_COMMITS(quietMount);                                                       \
        PowerCut quietCut(quietMount);                                                                       \
        QVERIFY2(quietCut.cutAndRestart(), qPrintable(quietMount.lastError()));                              \
        VERIFY_THE_CUT_LOST_UNSYNCED_DATA(quietCut);                                                         \
    } while (false)

// What has been made durable survives a power cut: an ext4 file system stopped without a
// flush (EXT4_IOC_SHUTDOWN, no log flush), then mounted again.
class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    // A finished run has synced its copies: every copy of its sets is there, whole.
    void finishedSetSurvivesAPowerCut()
    {
        SKIP_UNLESS_ROOT();
        ScratchMount mount;
        MOUNT_EXT4_WITHOUT_TIMELY_COMMITS(mount);
        SyncFolders dirs;
        for (const QString &name : names)
            dirs.file(QStringLiteral("source/") + name, content(name));
        const QString single = dirs.file(QStringLiteral("single.txt"), "a file set");
        const QString backup = mount.folder() + QStringLiteral("backup/");
        QVERIFY(QDir().mkpath(backup));
        const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("source")), backup),
                                  makeSet(single, mount.folder() + QStringLiteral("single.txt"))};
        ScriptedSyncHost host;
        QCOMPARE(synchronizeSets(sets, settingsWithoutWarnings(), host).end.outcome, Outcome::Success);

        PowerCut cut(mount);
        QVERIFY2(cut.cutAndRestart(), qPrintable(mount.lastError()));
        VERIFY_THE_CUT_LOST_UNSYNCED_DATA(cut);
        for (const QString &name : names)
            QCOMPARE(fileHash(backup + name), bytesHash(content(name)));
        QCOMPARE(SyncFolders::read(mount.folder() + QStringLiteral("single.txt")), QByteArray("a file set"));
    }

    // The power fails while a run removes old revisions, at a random moment after the
    // first removal: the new revisions were made durable before, so each file keeps its
    // newest revision and every one the rules keep; what was removed or not is whole.
    void removalsCutAtRandomMoments()
    {
        SKIP_UNLESS_ROOT();
        const int trials = powerCutTrials();
        const quint32 seed = QRandomGenerator::system()->generate();
        qInfo("power cuts during removals: seed %u, %d trial(s) (FOLVEX_POWERCUT_TRIALS)", seed, trials);
        QRandomGenerator random(seed);
        VERIFY_A_QUIET_CUT_LOSES_UNSYNCED_DATA();
        int partlyRemoved = 0;
        for (int trial = 0; trial < trials; ++trial) {
            ScratchMount mount;
            MOUNT_EXT4_WITHOUT_TIMELY_COMMITS(mount);
            SyncFolders dirs;
            const RevisionSeries series(dirs.folder(QStringLiteral("source")),
                                        mount.folder() + QStringLiteral("backup/"), 150);
            QVERIFY(series.write());
            ::sync(); // the old revisions are on the disk before the run
            ScriptedSyncHost host;
            std::atomic<bool> ended = false;
            std::thread run([&] {
                synchronizeSets({series.set()}, settingsWithoutWarnings(), host);
                ended = true;
            });
            while (!series.removalsBegun() && !ended)
                std::this_thread::yield();
            // The journal's commit at a random moment makes the removals up to there
            // durable; the cut a moment later loses the ones after it.
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3000)));
            commitNow(mount.folder());
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(1000)));
            const bool endedBeforeTheCut = ended;
            PowerCut cut(mount);
            const bool cutDone = cut.cut();
            run.join();
            QVERIFY2(cutDone && cut.restart(), qPrintable(mount.lastError()));
            if (endedBeforeTheCut)
                VERIFY_THE_CUT_LOST_UNSYNCED_DATA(cut);
            const QString fault = series.check(true);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            partlyRemoved += series.removalsBegun() && !series.trimmed() ? 1 : 0;
        }
        qInfo("%d of %d cut(s) left the old revisions partly removed", partlyRemoved, trials);
    }

    // The power fails at a random moment of a run that copies a changed tree (files
    // rewritten with other sizes, files and folders added) over an earlier whole copy; the
    // journal was committed at a random moment before, as its timer would, with whatever
    // names the run had put in place by then. After the
    // restart every file of the destination tree holds its old or its new bytes whole,
    // nothing the earlier copy held is lost (but old revisions the rules let go of), no
    // earlier revision is touched, and a file named like a revision of another is never
    // taken for one; the next run completes the tree and leaves no temporary file in any
    // folder. Links to folders and entries that are no files are named as left out and
    // never copied, neither before the cut nor after.
    void treeCopyCutAtRandomMoments_data()
    {
        QTest::addColumn<TreeExtras>("extras");
        QTest::addColumn<bool>("revisions");
        QTest::addColumn<int>("keepAtMost");
        QTest::newRow("overwriting") << TreeExtras::None << false << 0;
        QTest::newRow("keeping revisions") << TreeExtras::None << true << 0;
        QTest::newRow("links and look-alikes, overwriting") << TreeExtras::LinksAndLookAlikes << false << 0;
        QTest::newRow("links and look-alikes, keeping at most 2 revisions")
            << TreeExtras::LinksAndLookAlikes << true << 2;
    }
    void treeCopyCutAtRandomMoments()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(TreeExtras, extras);
        QFETCH(bool, revisions);
        QFETCH(int, keepAtMost);
        const int trials = powerCutTrials();
        const quint32 seed = QRandomGenerator::system()->generate();
        qInfo("power cuts during tree copies: seed %u, %d trial(s) (FOLVEX_POWERCUT_TRIALS)", seed, trials);
        QRandomGenerator random(seed);
        VERIFY_A_QUIET_CUT_LOSES_UNSYNCED_DATA();
        int partlyCopied = 0;
        for (int trial = 1; trial <= trials; ++trial) {
            ScratchMount mount;
            MOUNT_EXT4_WITHOUT_TIMELY_COMMITS(mount);
            SyncFolders dirs;
            // 20 folders of 15 files, two levels deep, and two files of 1 MiB.
            TreeGenerations tree(dirs.folder(QStringLiteral("source")), 4, 15, 2, extras);
            tree.writeNext();
            const QString backup = mount.folder() + QStringLiteral("backup/");
            QVERIFY(QDir().mkpath(backup));
            SyncSet set = treeSet(tree.source(), backup, {}, {}, revisions);
            set.keepRevisionsAtMost = keepAtMost;
            const QList<SyncSet> sets{set};
            // A run left to its end: it names exactly what it left out and copies none of it.
            qint64 runMicroseconds = 0;
            const auto runToTheEnd = [&] {
                ScriptedSyncHost host;
                QElapsedTimer clock;
                clock.start();
                const SyncOutcome outcome = synchronizeSets(sets, settingsWithoutWarnings(), host);
                runMicroseconds = qMax<qint64>(clock.nsecsElapsed() / 1000, 1000);
                QCOMPARE(outcome.end.outcome, Outcome::Success);
                QStringList expected = tree.leftOutLines();
                QStringList named = leftOutLines(outcome);
                expected.sort();
                named.sort();
                QCOMPARE(named, expected);
                QString fault = completeTreeFault(tree, DestinationTree::read(backup), revisions, keepAtMost);
                if (fault.isEmpty())
                    fault = leftOutFault(tree, backup);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            };
            runToTheEnd();
            if (QTest::currentTestFailed())
                return;
            commitNow(mount.folder());
            const DestinationTree earlier = DestinationTree::read(backup);

            tree.writeNext();
            // Half of the cuts fall anywhere in the run, with the commit anywhere before; the
            // other half late in the run, where the copies are put in place, with the commit
            // a moment before the cut.
            const bool late = trial % 2 == 0;
            const qint64 cutAt =
                late ? runMicroseconds / 2 + qint64(random.bounded(quint64(runMicroseconds / 2 + 1)))
                     : qint64(random.bounded(quint64(runMicroseconds + runMicroseconds / 5)));
            const qint64 commitAt =
                cutAt - qint64(random.bounded(quint64(late ? qMin<qint64>(cutAt, 3000) + 1 : cutAt + 1)));
            std::atomic<bool> ended = false;
            std::thread run([&] {
                ScriptedSyncHost cutHost;
                synchronizeSets(sets, settingsWithoutWarnings(), cutHost);
                ended = true;
            });
            std::this_thread::sleep_for(std::chrono::microseconds(commitAt));
            commitTheJournal(mount.folder());
            std::this_thread::sleep_for(std::chrono::microseconds(cutAt - commitAt));
            const bool endedBeforeTheCut = ended;
            PowerCut cut(mount);
            const bool cutDone = cut.cut();
            run.join();
            QVERIFY2(cutDone && cut.restart(), qPrintable(mount.lastError()));
            if (endedBeforeTheCut)
                VERIFY_THE_CUT_LOST_UNSYNCED_DATA(cut);
            const DestinationTree afterCut = DestinationTree::read(backup);
            QString fault = interruptedTreeFault(tree, earlier, afterCut, revisions, keepAtMost);
            if (fault.isEmpty())
                fault = leftOutFault(tree, backup);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("trial %1 (cut at %2 us of a %3 us run): %4")
                                                     .arg(trial)
                                                     .arg(cutAt)
                                                     .arg(runMicroseconds)
                                                     .arg(fault)));
            partlyCopied +=
                !endedBeforeTheCut && completeTreeFault(tree, afterCut, revisions, keepAtMost).size() > 0;
            runToTheEnd();
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d of %d cut(s) left the tree partly copied", partlyCopied, trials);
    }

    // A save that has returned success is on the disk.
    void savedSetsAndSettingsSurviveAPowerCut()
    {
        SKIP_UNLESS_ROOT();
        TempConfig config;
        ScriptedMessageBoxes boxes;
        ScratchMount mount;
        MOUNT_EXT4_WITHOUT_TIMELY_COMMITS(mount);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(mount.folder() + QStringLiteral("config")));
        const QList<SyncSet> sets{makeSet(QStringLiteral("/home/a/"), QStringLiteral("/media/b/"), true),
                                  makeSet(QStringLiteral("/home/a/x.txt"), QStringLiteral("/media/b/x.txt"))};
        QCOMPARE(saveSyncSets(sets), 0);
        QCOMPARE(saveSetting(QStringLiteral("timrecm"), qint32(25)), 0);

        PowerCut cut(mount);
        QVERIFY2(cut.cutAndRestart(), qPrintable(mount.lastError()));
        VERIFY_THE_CUT_LOST_UNSYNCED_DATA(cut);
        QList<SyncSet> loaded;
        QCOMPARE(loadSyncSets(loaded), 0);
        QCOMPARE(loaded, sets);
        QCOMPARE(getSetting(QStringLiteral("timrecm"), QStringLiteral("15")), QStringLiteral("25"));
        QVERIFY(boxes.shown().isEmpty());
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestPowerCut)
#include "test_powercut.moc"
