#include "outcome.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

#include <atomic>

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
    void stoppedRunPutsNothingMoreInPlace();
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
    QCOMPARE(outcome.code, Outcome::Success);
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
    QCOMPARE(outcome.code, Outcome::Success);
    QCOMPARE(outcome.files.copied, Files);
    // The first batch went in place long before the end; the rest waits, bounded.
    QCOMPARE(firstCopySeen, QByteArray("x"));
    QVERIFY2(placedSeen >= Files / 2 && placedSeen < Files - 1, qPrintable(QString::number(placedSeen)));
    QCOMPARE(SyncFolders::entries(destination).size(), Files);
}

void TestStagedCopies::stoppedRunPutsNothingMoreInPlace()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    for (int i = 0; i < 4; ++i) {
        dirs.file(QStringLiteral("src/") + copyName(i), "new");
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
    QCOMPARE(outcome.code, Outcome::Cancelled);
    QCOMPARE(outcome.files.copied, 0);
    QCOMPARE(entriesOf(destination, true), QStringList());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(SyncFolders::read(destination + copyName(i)), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestStagedCopies)
#include "test_stagedcopies.moc"
