#include "outcome.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

#include <atomic>
#include <sys/resource.h>

namespace {

QString copyName(int i)
{
    return QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0'));
}

// Hidden entries of a folder (the copier's temporary files), or the others.
QStringList entriesOf(const QString &folder, bool hidden)
{
    QStringList picked;
    for (const QString &name : SyncFolders::entries(folder)) {
        if (name.startsWith(QLatin1Char('.')) == hidden)
            picked.append(name);
    }
    return picked;
}

} // namespace

// A copy's name appears only after the data of its batch is flushed to the disk: while a
// batch is written, the destination still shows the earlier copies.
class TestStagedCopies : public QObject
{
    Q_OBJECT

private slots:
    void namesAppearAfterTheirBatch_data();
    void namesAppearAfterTheirBatch();
    void aLongRunPutsCopiesInPlaceBatchByBatch();
    void stoppedRunPutsNothingMoreInPlace_data();
    void stoppedRunPutsNothingMoreInPlace();
    void copiesMadeAheadAreTakenInTheirOrder_data();
    void copiesMadeAheadAreTakenInTheirOrder();
    void fewOpenFilesAllowed();
};

void TestStagedCopies::namesAppearAfterTheirBatch_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<bool>("revisions");
    QTest::newRow("folder set") << false << false;
    QTest::newRow("folder set keeping revisions") << false << true;
    QTest::newRow("set that includes subfolders") << true << false;
}

void TestStagedCopies::namesAppearAfterTheirBatch()
{
    QFETCH(bool, subfolders);
    QFETCH(bool, revisions);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    for (int i = 0; i < 3; ++i) {
        dirs.file(QStringLiteral("src/") + copyName(i), "new");
        dirs.file(QStringLiteral("dst/") + copyName(i), "old");
    }
    SyncSet set = makeSet(source, destination, revisions);
    set.includeSubfolders = subfolders;
    QStringList seenDuringTheRun;
    ScriptedSyncHost host;
    host.onCurrentFile = [&](const QString &file) {
        if (file.endsWith(copyName(2))) {
            seenDuringTheRun = entriesOf(destination, false);
            seenDuringTheRun.append(QString::fromLatin1(SyncFolders::read(destination + copyName(0))));
        }
    };
    const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    // The first two copies are written (under hidden names, or none) and not yet in place.
    QCOMPARE(seenDuringTheRun, (QStringList{copyName(0), copyName(1), copyName(2), QStringLiteral("old")}));
    QCOMPARE(entriesOf(destination, true), QStringList());
    const QString newCopy =
        revisions ? copyName(0).replace(QStringLiteral(".txt"), QStringLiteral("_2.txt")) : copyName(0);
    QCOMPARE(SyncFolders::read(destination + newCopy), QByteArray("new"));
}

void TestStagedCopies::aLongRunPutsCopiesInPlaceBatchByBatch()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    constexpr int Files = 1500;
    for (int i = 0; i < Files; ++i)
        dirs.file(QStringLiteral("src/") + copyName(i), "x");
    QByteArray firstCopySeen = "unread";
    qsizetype placedSeen = -1;
    ScriptedSyncHost host;
    host.onCurrentFile = [&](const QString &file) {
        if (file.endsWith(copyName(Files - 1))) {
            firstCopySeen = SyncFolders::read(destination + copyName(0));
            placedSeen = entriesOf(destination, false).size();
        }
    };
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(outcome.files.copied, Files);
    // The first batch went in place long before the end; the rest waits, bounded.
    QCOMPARE(firstCopySeen, QByteArray("x"));
    QVERIFY2(placedSeen >= Files / 2 && placedSeen < Files - 1, qPrintable(QString::number(placedSeen)));
    QCOMPARE(SyncFolders::entries(destination).size(), Files);
}

void TestStagedCopies::stoppedRunPutsNothingMoreInPlace_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("replacing");
    QTest::newRow("files replaced one by one") << 4 << true;
    QTest::newRow("new small files copied ahead") << 40 << false;
}

void TestStagedCopies::stoppedRunPutsNothingMoreInPlace()
{
    QFETCH(int, files);
    QFETCH(bool, replacing);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    for (int i = 0; i < files; ++i) {
        dirs.file(QStringLiteral("src/") + copyName(i), "new");
        if (replacing)
            dirs.file(QStringLiteral("dst/") + copyName(i), "old");
    }
    std::atomic<bool> stop{false};
    ScriptedSyncHost host;
    host.onCurrentFile = [&](const QString &file) {
        if (file.endsWith(copyName(2)))
            stop = true;
    };
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host, &stop);
    QCOMPARE(outcome.end.outcome, Outcome::Cancelled);
    QCOMPARE(outcome.files.copied, 0);
    QCOMPARE(entriesOf(destination, true), QStringList());
    QCOMPARE(entriesOf(destination, false).size(), replacing ? files : 0);
    for (int i = 0; replacing && i < files; ++i)
        QCOMPARE(SyncFolders::read(destination + copyName(i)), QByteArray("old"));
}

// New small files are copied ahead of the run, two at a time; the run still takes them in
// the plan's order, among the files it copies one by one (a large one, one that replaces
// another): each lands under its own name with its own bytes, and the two that cannot be
// put in place (folders stand at their names) fail in their order.
void TestStagedCopies::copiesMadeAheadAreTakenInTheirOrder_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::newRow("folder set") << false;
    QTest::newRow("set that includes subfolders") << true;
}

void TestStagedCopies::copiesMadeAheadAreTakenInTheirOrder()
{
    QFETCH(bool, subfolders);
    constexpr int Files = 300;
    const QList<int> blocked{5, 17, 250};
    constexpr int Large = 20;
    constexpr int Replacing = 30;
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    QStringList sources;
    for (int i = 0; i < Files; ++i) {
        const QByteArray bytes = i == Large ? QByteArray(2 << 20, 'L') : "new " + QByteArray::number(i);
        sources.append(dirs.file(QStringLiteral("src/") + copyName(i), bytes));
    }
    for (const int i : blocked)
        dirs.folder(QStringLiteral("dst/") + copyName(i));
    dirs.file(QStringLiteral("dst/") + copyName(Replacing), "old");
    SyncSet set = makeSet(source, destination);
    set.includeSubfolders = subfolders;
    ScriptedSyncHost host;
    qint64 bytesDone = 0;
    host.onCopyProgress = [&](qint64 done, qint64 total) {
        if (done == total)
            bytesDone += total;
    };
    const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);

    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(host.sources, sources);
    QStringList failed;
    for (const CopyResult &failure : outcome.failures) {
        failed.append(failure.source);
        QVERIFY(!failure.reason.isEmpty());
    }
    QStringList expectedFailures;
    for (const int i : blocked)
        expectedFailures.append(sources.at(i));
    QCOMPARE(failed, expectedFailures);
    QCOMPARE(outcome.files.copied, Files - int(blocked.size()));
    // Every file's bytes were copied and told, the blocked ones' too: they failed only when
    // they were to be put in place.
    qint64 bytesCopied = 0;
    for (int i = 0; i < Files; ++i) {
        const QByteArray bytes = SyncFolders::read(sources.at(i));
        bytesCopied += bytes.size();
        if (!blocked.contains(i))
            QCOMPARE(SyncFolders::read(destination + copyName(i)), bytes);
    }
    QCOMPARE(bytesDone, bytesCopied);
    QCOMPARE(entriesOf(destination, true), QStringList());
}

// Under a low limit of open files every copy still gets made: the copies waiting for their
// flush and those made ahead, each holding a handle, stay within it.
void TestStagedCopies::fewOpenFilesAllowed()
{
    constexpr int Files = 300;
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    for (int i = 0; i < Files; ++i)
        dirs.file(QStringLiteral("src/") + copyName(i), "x");
    struct rlimit before;
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
    struct rlimit low = before;
    low.rlim_cur = 100;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host);
    ::setrlimit(RLIMIT_NOFILE, &before);
    QCOMPARE(outcome.failures.size(), 0);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(outcome.files.copied, Files);
    QCOMPARE(entriesOf(destination, false).size(), Files);
}

QTEST_GUILESS_MAIN(TestStagedCopies)
#include "test_stagedcopies.moc"
