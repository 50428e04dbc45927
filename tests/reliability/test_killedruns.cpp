#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "revisionseries.h"
#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "syncprogramkills.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace {

const QStringList mirroredNames{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin"),
                                QStringLiteral("d.bin")};
const QString revisedName = QStringLiteral("r.bin");
constexpr qsizetype MaxRevisions = 40;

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
    QVERIFY(startSyncProgram(process, {QStringLiteral("--quiet")}, fileSizeLimit));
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
        const bool killed = killIfRunning(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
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
        const bool killed = killIfRunning(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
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

FOLVEX_TEST_GUILESS_MAIN(TestKilledRuns)
#include "test_killedruns.moc"
