#include "destinationkinds.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "revisionseries.h"
#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"
#include "treegenerations.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

const QStringList mirroredNames{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin"),
                                QStringLiteral("d.bin")};
const QString revisedName = QStringLiteral("r.bin");
constexpr qsizetype MaxRevisions = 40;

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The rounds of random kills; a fifth as many random size limits join the fixed ones. The
// suite's share is small, as each round of both kinds meets the same cases again;
// scripts/reliability asks for hundreds.
int killTrials()
{
    return environmentNumber("FOLVEX_KILL_TRIALS", 10);
}

QStringList visibleEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What the trials saw, for the report at the end.
struct Figures {
    int trials = 0;
    int killedWhileRunning = 0; // the signal came before folvex-sync had ended
    int leftTemporaries = 0;    // trials after which a copy's temporary file was left
    int partlyUpdated = 0;      // trials that left some copies new and some old
    int temporariesRemoved = 0; // stale temporary files the next run cleared away
    int filesChecked = 0;       // destination files hashed after a kill
};

// Large source files and three sets over them, on a tmpfs of their own when there is
// root (fast, and nothing else on the machine is slowed down). The sets, in run order:
//  1. mirror/ -> reader/ reads the folder that the killed copies go to, so it meets
//     their stale temporary files and must never copy them;
//  2. source/ -> mirror/ overwrites the large files;
//  3. source/r.bin -> revisions/ keeps revisions: one more numbered copy every run.
class KillBench
{
public:
    KillBench()
    {
        if (::geteuid() == 0 && m_mount.mountTmpfs(QStringLiteral("size=1g")))
            m_root = m_mount.folder();
        else
            m_root = m_scratch.path() + QLatin1Char('/');
        m_fileBytes = ::geteuid() == 0 ? qsizetype(8) << 20 : qsizetype(4) << 20;
        for (const char *name : {"source", "mirror", "reader", "revisions"})
            QDir().mkpath(folder(name));
    }

    // The settings (no questions) and the set file folvex-sync reads.
    bool configure() const
    {
        for (const char *warning : {"wars404", "ward404", "wardful"}) {
            if (saveSetting(QString::fromLatin1(warning), false) != 0)
                return false;
        }
        SyncSet reader;
        reader.id = 1;
        reader.source = folder("mirror");
        reader.destination = folder("reader");
        SyncSet mirror;
        mirror.id = 2;
        mirror.source = folder("source");
        mirror.destination = folder("mirror");
        mirror.exclusionFilters = QStringList{revisedName};
        SyncSet revisions;
        revisions.id = 3;
        revisions.source = folder("source");
        revisions.destination = folder("revisions");
        revisions.saveRevisions = true;
        revisions.inclusionFilters = QStringList{revisedName};
        return saveSyncSets({reader, mirror, revisions}) == 0;
    }

    QString folder(const char *name) const { return m_root + QLatin1String(name) + QLatin1Char('/'); }
    qsizetype fileBytes() const { return m_fileBytes; }

    // Writes a new generation of every source file and remembers the hashes of its bytes.
    void writeGeneration(int generation)
    {
        for (const QString &name : mirroredNames + QStringList{revisedName}) {
            const qsizetype size = name == revisedName ? m_fileBytes / 4 : m_fileBytes;
            const QByteArray bytes = sampleBytes(size, quint32(generation) * 128 + name.at(0).unicode());
            writeRawFile(QFile::encodeName(folder("source") + name), bytes);
            m_newest[name] = bytesHash(bytes);
            m_written[name].insert(m_newest[name]);
        }
    }
    QByteArray newest(const QString &name) const { return m_newest.value(name); }
    // Whether hash is the whole content of some generation of the file name.
    bool isWhole(const QString &name, const QByteArray &hash) const
    {
        return m_written.value(name).contains(hash);
    }

    // The hashes of the newest generation of the mirrored files: what the mirror holds
    // after a run that was left to end.
    QHash<QString, QByteArray> mirroredNewest() const
    {
        QHash<QString, QByteArray> hashes;
        for (const QString &name : mirroredNames)
            hashes.insert(name, m_newest.value(name));
        return hashes;
    }

    // Revisions are never replaced, so each one is hashed once, when it first shows up.
    bool isCheckedRevision(const QString &name) const { return m_checkedRevisions.contains(name); }
    void markCheckedRevision(const QString &name) { m_checkedRevisions.insert(name); }

    // Every run adds a revision; a long series starts them afresh now and then, so that
    // they never fill the file system.
    void limitRevisions()
    {
        const QString folder = this->folder("revisions");
        if (visibleEntries(folder).size() < MaxRevisions)
            return;
        for (const QString &name : visibleEntries(folder))
            QFile::remove(folder + name);
        m_checkedRevisions.clear();
    }

private:
    ScratchMount m_mount;
    QTemporaryDir m_scratch;
    QString m_root;
    qsizetype m_fileBytes = 0;
    QHash<QString, QByteArray> m_newest;
    QHash<QString, QSet<QByteArray>> m_written;
    QSet<QString> m_checkedRevisions;
};

// "r_12.bin" -> "r.bin"; a name without a revision number stays.
QString revisionBase(const QString &name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*)_\\d+(\\.[^.]*)$"));
    const QRegularExpressionMatch match = numbered.match(name);
    return match.hasMatch() ? match.captured(1) + match.captured(2) : name;
}

int temporariesLeft(const KillBench &bench)
{
    int count = 0;
    for (const char *name : {"mirror", "reader", "revisions"})
        count += copierTemporariesIn(bench.folder(name));
    return count;
}

bool stillRunning(QProcess &process)
{
    return !process.waitForFinished(0) && process.state() != QProcess::NotRunning;
}

} // namespace

// folvex-sync killed at any moment never leaves a torn file: every destination file holds
// its old or its new bytes, and the next run clears the stale temporary files away
// without copying them or taking them for revisions.
class TestKilledRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAtRandomMoments();
    void killedByTheFileSizeLimit();
    void killedWhileRemovingOldRevisions_data();
    void killedWhileRemovingOldRevisions();
    void killedDuringATreeCopy_data();
    void killedDuringATreeCopy();

private:
    void startSync(QProcess &process, rlim_t fileSizeLimit = RLIM_INFINITY) const;
    void checkAfterKill(KillBench &bench, const QHash<QString, QByteArray> &old, bool killed);
    void runToTheEnd(const KillBench &bench);
    void report(const char *what) const;

    Figures m_figures;
    qint64 m_lastRunMicroseconds = 0; // of folvex-sync alone, start-up included
};

void TestKilledRuns::initTestCase()
{
#ifndef FOLVEX_SYNC_PATH
    QSKIP("folvex-sync is not part of this build");
#endif
}

void TestKilledRuns::startSync(QProcess &process, rlim_t fileSizeLimit) const
{
    if (fileSizeLimit != RLIM_INFINITY) {
        process.setChildProcessModifier([fileSizeLimit] {
            const struct rlimit limit {
                fileSizeLimit, fileSizeLimit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
#ifdef FOLVEX_SYNC_PATH
    process.start(QStringLiteral(FOLVEX_SYNC_PATH), {QStringLiteral("--quiet")});
#endif
    process.closeWriteChannel();
    QVERIFY(process.waitForStarted());
}

// Every copy is whole: the mirrored ones old or new, the others some generation's bytes.
void TestKilledRuns::checkAfterKill(KillBench &bench, const QHash<QString, QByteArray> &old, bool killed)
{
    ++m_figures.trials;
    m_figures.killedWhileRunning += killed ? 1 : 0;
    const int temporaries = temporariesLeft(bench);
    m_figures.leftTemporaries += temporaries > 0 ? 1 : 0;
    m_figures.temporariesRemoved += temporaries;
    int updated = 0;
    for (const QString &name : mirroredNames) {
        const QByteArray hash = fileHash(bench.folder("mirror") + name);
        ++m_figures.filesChecked;
        QVERIFY2(hash == old.value(name) || hash == bench.newest(name),
                 qPrintable(QStringLiteral("torn copy %1 after trial %2").arg(name).arg(m_figures.trials)));
        updated += hash == bench.newest(name) ? 1 : 0;
    }
    m_figures.partlyUpdated += updated > 0 && updated < mirroredNames.size() ? 1 : 0;
    for (const QString &name : visibleEntries(bench.folder("reader"))) {
        ++m_figures.filesChecked;
        QVERIFY2(bench.isWhole(name, fileHash(bench.folder("reader") + name)),
                 qPrintable(QStringLiteral("torn copy reader/") + name));
    }
    for (const QString &name : visibleEntries(bench.folder("revisions"))) {
        if (bench.isCheckedRevision(name))
            continue;
        ++m_figures.filesChecked;
        QVERIFY2(bench.isWhole(revisionBase(name), fileHash(bench.folder("revisions") + name)),
                 qPrintable(QStringLiteral("torn copy revisions/") + name));
        bench.markCheckedRevision(name);
    }
}

// The next run, left alone, ends well, clears every stale temporary file and copies
// nothing of them; the revisions stay numbered without a gap.
void TestKilledRuns::runToTheEnd(const KillBench &bench)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    startSync(process);
    QVERIFY(process.waitForFinished(300000));
    m_lastRunMicroseconds = clock.nsecsElapsed() / 1000;
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(temporariesLeft(bench), 0);
    for (const QString &name : mirroredNames)
        QCOMPARE(fileHash(bench.folder("mirror") + name), bench.newest(name));
    // The reader copied the mirror as the killed run had left it: whole files, and never
    // one of the temporary files it met there.
    for (const QString &name : visibleEntries(bench.folder("reader"))) {
        QVERIFY2(mirroredNames.contains(name), qPrintable(name));
        QVERIFY(bench.isWhole(name, fileHash(bench.folder("reader") + name)));
    }
    QCOMPARE(hiddenEntries(bench.folder("reader")), QStringList());

    const QStringList revisions = visibleEntries(bench.folder("revisions"));
    QStringList expected{revisedName};
    for (int k = 2; k <= revisions.size(); ++k)
        expected.append(QStringLiteral("r_%1.bin").arg(k));
    std::sort(expected.begin(), expected.end());
    QCOMPARE(revisions, expected);
    const QString latest =
        revisions.size() == 1 ? revisedName : QStringLiteral("r_%1.bin").arg(revisions.size());
    QCOMPARE(fileHash(bench.folder("revisions") + latest), bench.newest(revisedName));
    QCOMPARE(hiddenEntries(bench.folder("revisions")), QStringList());
}

void TestKilledRuns::report(const char *what) const
{
    qInfo("%s: %d trials, %d killed while running, %d left temporary files (%d in all, every one removed "
          "by the next run), %d left the mirror partly updated, %d copies hashed, 0 torn",
          what, m_figures.trials, m_figures.killedWhileRunning, m_figures.leftTemporaries,
          m_figures.temporariesRemoved, m_figures.partlyUpdated, m_figures.filesChecked);
}

// Half of the trials kill at a moment drawn from the whole length of a run, start-up
// included; the other half wait until a copy is being written and then kill within a few
// milliseconds, so that many kills land inside a copy.
void TestKilledRuns::killedAtRandomMoments()
{
    TempConfig config;
    KillBench bench;
    QVERIFY(bench.configure());
    bench.writeGeneration(1);
    runToTheEnd(bench);
    runToTheEnd(bench); // the reader gets its copies too
    if (QTest::currentTestFailed())
        return;
    const qint64 runMicroseconds = qMax<qint64>(m_lastRunMicroseconds, 1000);

    const int trials = killTrials();
    const quint32 seed =
        quint32(environmentNumber("FOLVEX_KILL_SEED", int(QRandomGenerator::system()->bounded(1 << 30))));
    qInfo("random kills: seed %u (FOLVEX_KILL_SEED repeats a series), a whole run took %lld us", seed,
          runMicroseconds);
    QRandomGenerator random(seed);
    m_figures = Figures();
    for (int trial = 1; trial <= trials; ++trial) {
        bench.limitRevisions();
        const QHash<QString, QByteArray> old = bench.mirroredNewest();
        bench.writeGeneration(trial + 1);
        QProcess process;
        startSync(process);
        if (trial % 2 == 1) {
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.bounded(runMicroseconds + runMicroseconds / 10)));
        } else {
            while (stillRunning(process) && copierTemporariesIn(bench.folder("mirror")) == 0)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3000)));
        }
        // The process id is 0 once it has ended, and kill(0) would hit this test itself.
        const bool killed = stillRunning(process);
        if (killed && process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGKILL);
        if (process.state() != QProcess::NotRunning)
            QVERIFY(process.waitForFinished());
        checkAfterKill(bench, old, killed);
        runToTheEnd(bench);
        if (QTest::currentTestFailed())
            return;
    }
    report("random kills");
}

// A file size limit (ulimit -f) kills folvex-sync with SIGXFSZ exactly when a copy
// reaches it; the sweep puts that moment at every interesting byte of a copy, and at the
// start, where the run takes its lock.
void TestKilledRuns::killedByTheFileSizeLimit()
{
    TempConfig config;
    KillBench bench;
    QVERIFY(bench.configure());
    bench.writeGeneration(1);
    runToTheEnd(bench);
    runToTheEnd(bench);
    if (QTest::currentTestFailed())
        return;
    const rlim_t size = rlim_t(bench.fileBytes());
    QList<rlim_t> limits{0, 1, 4096, 1 << 20, size / 4 - 1, size / 4 + 1, size / 2, size - 1, size, size + 1};
    QRandomGenerator random(environmentNumber("FOLVEX_KILL_SEED", 1));
    for (int i = 0; i < killTrials() / 5; ++i)
        limits.append(rlim_t(random.bounded(quint64(size))));

    m_figures = Figures();
    int generation = 1;
    for (const rlim_t limit : limits) {
        const QHash<QString, QByteArray> old = bench.mirroredNewest();
        bench.writeGeneration(++generation);
        QProcess process;
        startSync(process, limit);
        QVERIFY(process.waitForFinished(300000));
        checkAfterKill(bench, old, process.exitStatus() == QProcess::CrashExit);
        runToTheEnd(bench);
        if (QTest::currentTestFailed())
            return;
    }
    report("file size limits");
}

// folvex-sync killed at a random moment after it began to remove old revisions: each
// file keeps its newest revision and every one its rules keep, each whole; the next run
// finishes the removals. Also on exFAT, whose names ignore letter case, with the old
// revisions named in upper case.
void TestKilledRuns::killedWhileRemovingOldRevisions_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::newRow("tmpfs") << false;
    QTest::newRow("exFAT, names in other letter case") << true;
}

void TestKilledRuns::killedWhileRemovingOldRevisions()
{
    QFETCH(bool, exfat);
    if (exfat)
        SKIP_UNLESS_ROOT();
    TempConfig config;
    for (const char *warning : {"wars404", "ward404", "wardful"})
        QCOMPARE(saveSetting(QString::fromLatin1(warning), false), 0);
    const int trials = environmentNumber("FOLVEX_REMOVAL_KILL_TRIALS", 2);
    const quint32 seed = QRandomGenerator::system()->generate();
    qInfo("kills during removals: seed %u, %d trial(s) (FOLVEX_REMOVAL_KILL_TRIALS)", seed, trials);
    QRandomGenerator random(seed);
    int partlyRemoved = 0;
    for (int trial = 0; trial < trials; ++trial) {
        ScratchMount mount;
        QTemporaryDir scratch;
        QString root = scratch.path() + QLatin1Char('/');
        if (exfat) {
            QVERIFY2(mount.mountExfat(32), qPrintable(mount.lastError()));
            root = mount.folder();
        } else if (::geteuid() == 0 && mount.mountTmpfs(QStringLiteral("size=64m"))) {
            root = mount.folder();
        }
        const RevisionSeries series(config.root() + QStringLiteral("/source/"),
                                    root + QStringLiteral("backup/"), exfat ? 40 : 150, exfat);
        QVERIFY(series.write());
        QCOMPARE(saveSyncSets({series.set()}), 0);

        QProcess process;
        startSync(process);
        while (stillRunning(process) && !series.removalsBegun())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(exfat ? 20000 : 2000)));
        const bool killed = stillRunning(process);
        if (killed && process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGKILL);
        if (process.state() != QProcess::NotRunning)
            QVERIFY(process.waitForFinished());
        const QString fault = series.check(series.removalsBegun());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        partlyRemoved += killed && !series.trimmed() ? 1 : 0;

        QProcess next;
        startSync(next);
        QVERIFY(next.waitForFinished(300000));
        QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
        QVERIFY(series.trimmed(RevisionSeries::Revisions + 2)); // every file was copied once more
    }
    qInfo("%d of %d kill(s) left the old revisions partly removed", partlyRemoved, trials);
}

namespace {

// Room for the revisions of a long series of kills; the ext4 kind stands for a plain ext4
// here, its inode size being of no matter to a tree.
bool mountTreeDestination(ScratchMount &mount, DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::Exfat: return mount.mountExfat(128);
    case DestinationKind::Ntfs: return mount.mountNtfs(128, QStringLiteral("ntfs-3g"));
    default: return mount.mountExt4(128, {QStringLiteral("-m"), QStringLiteral("0")});
    }
}

// Every entry at the top of the destination's file system and the bytes of each file
// there and in outside/: what a run of a set into backup/ must leave as it was.
QHash<QString, QByteArray> outsideTheTree(const QString &mountFolder)
{
    QHash<QString, QByteArray> seen;
    for (const QString &name :
         QDir(mountFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        seen.insert(name, fileHash(mountFolder + name));
    for (const QString &name :
         QDir(mountFolder + QStringLiteral("outside")).entryList(QDir::Files | QDir::Hidden))
        seen.insert(QStringLiteral("outside/") + name,
                    fileHash(mountFolder + QStringLiteral("outside/") + name));
    return seen;
}

} // namespace

// folvex-sync killed at a random moment of a set that copies a changed tree over an
// earlier whole copy, on the file systems users copy to: nothing the earlier copy held is
// lost, every file holds its old or its new bytes whole, earlier revisions are untouched,
// and nothing beside the tree is touched; the next run completes the tree, leaves no
// temporary file in any folder and numbers the revisions without a gap.
void TestKilledRuns::killedDuringATreeCopy_data()
{
    QTest::addColumn<DestinationKind>("kind");
    QTest::addColumn<bool>("revisions");
    for (const DestinationKind kind :
         {DestinationKind::Ext4SmallInodes, DestinationKind::Exfat, DestinationKind::Ntfs}) {
        const char *name = kind == DestinationKind::Ext4SmallInodes ? "ext4" : destinationKindName(kind);
        QTest::addRow("%s, overwriting", name) << kind << false;
        QTest::addRow("%s, keeping revisions", name) << kind << true;
    }
}

void TestKilledRuns::killedDuringATreeCopy()
{
    QFETCH(DestinationKind, kind);
    QFETCH(bool, revisions);
    SKIP_UNLESS_ROOT();
    if (const QString missing = missingTool(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TempConfig config;
    for (const char *warning : {"wars404", "ward404", "wardful"})
        QCOMPARE(saveSetting(QString::fromLatin1(warning), false), 0);
    ScratchMount mount;
    QVERIFY2(mountTreeDestination(mount, kind), qPrintable(mount.lastError()));
    const QString destination = mount.folder() + QStringLiteral("backup/");
    QVERIFY(QDir().mkpath(destination) && QDir().mkpath(mount.folder() + QStringLiteral("outside")));
    writeRawFile(QFile::encodeName(mount.folder() + QStringLiteral("beside.txt")), "beside the tree");
    writeRawFile(QFile::encodeName(mount.folder() + QStringLiteral("outside/n00.txt")), "another tree");
    // 15 folders of 10 files, two levels deep, and one file of 1 MiB.
    TreeGenerations tree(config.root() + QStringLiteral("/source/"), 3, 10, 1);
    tree.writeNext();
    QCOMPARE(saveSyncSets({treeSet(tree.source(), destination, {}, {}, revisions)}), 0);
    const QHash<QString, QByteArray> outside = outsideTheTree(mount.folder());

    const auto runToTheEnd = [&] {
        QProcess process;
        startSync(process);
        QVERIFY(process.waitForFinished(300000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QString fault = completeTreeFault(tree, DestinationTree::read(destination), revisions);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(outsideTheTree(mount.folder()), outside);
    };
    QElapsedTimer clock;
    clock.start();
    runToTheEnd();
    const qint64 runMicroseconds = qMax<qint64>(clock.nsecsElapsed() / 1000, 1000);
    if (QTest::currentTestFailed())
        return;

    const int trials = environmentNumber("FOLVEX_TREE_KILL_TRIALS", 2);
    const quint32 seed = QRandomGenerator::system()->generate();
    qInfo(
        "kills during tree copies: seed %u, %d trial(s) (FOLVEX_TREE_KILL_TRIALS), a whole run took %lld us",
        seed, trials, runMicroseconds);
    QRandomGenerator random(seed);
    int partlyCopied = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        const DestinationTree earlier = DestinationTree::read(destination);
        tree.writeNext();
        QProcess process;
        startSync(process);
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(runMicroseconds + runMicroseconds / 10)));
        const bool killed = stillRunning(process);
        if (killed && process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGKILL);
        if (process.state() != QProcess::NotRunning)
            QVERIFY(process.waitForFinished());
        const DestinationTree afterKill = DestinationTree::read(destination);
        const QString fault = interruptedTreeFault(tree, earlier, afterKill, revisions);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(fault)));
        QCOMPARE(outsideTheTree(mount.folder()), outside);
        partlyCopied += killed && !completeTreeFault(tree, afterKill, revisions).isEmpty() ? 1 : 0;
        runToTheEnd();
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d of %d kill(s) left the tree partly copied", partlyCopied, trials);
}

FOLVEX_TEST_GUILESS_MAIN(TestKilledRuns)
#include "test_killedruns.moc"
