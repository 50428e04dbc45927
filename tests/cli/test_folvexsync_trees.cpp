#include "scratchmount.h"
#include "skippedtests.h"
#include "syncprocess.h"
#include "treesnapshot.h"

#include <QTest>

namespace {

// A set of config's src/ folder, which holds top.txt, a/x.txt and a/b/y.txt, and its
// whole tree.
SyncSet treeSet(TempConfig &config, const QString &destination, bool revisions = false)
{
    for (const char *file : {"src/top.txt", "src/a/x.txt", "src/a/b/y.txt"})
        config.writeFile(QString::fromLatin1(file), QByteArray(file));
    SyncSet set = cliSet(config.root() + QStringLiteral("/src/"), destination);
    set.includeSubfolders = true;
    set.saveRevisions = revisions;
    return set;
}

} // namespace

// folvex-sync with sets that include subfolders: its exit status when a folder fails, what
// a dry run prints, and the folders it does not enter.
class TestFolvexSyncTrees : public QObject
{
    Q_OBJECT

private slots:
    void failingFolderEndsWithFour_data();
    void failingFolderEndsWithFour();
    void dryRunPrintsPathsWithinTheTree_data();
    void dryRunPrintsPathsWithinTheTree();
    void foldersNotEnteredArePrinted();
};

void TestFolvexSyncTrees::failingFolderEndsWithFour_data()
{
    QTest::addColumn<bool>("onExfat");
    QTest::addColumn<QString>("reason"); // a part of the reason printed
    QTest::newRow("a file where the folder goes") << false << QStringLiteral("Not a directory");
    QTest::newRow("a folder name exFAT refuses") << true << QStringLiteral("does not accept this name");
}

// The folder fails alone: the rest of the tree is copied, the failure is printed with its
// reason, and the run ends with 4, files failed.
void TestFolvexSyncTrees::failingFolderEndsWithFour()
{
    QFETCH(bool, onExfat);
    QFETCH(QString, reason);
    ScratchMount mount;
    if (onExfat) {
        SKIP_UNLESS_ROOT();
        if (!mount.mountExfat(16))
            QSKIP(qPrintable(QStringLiteral("cannot mount exFAT here: ") + mount.lastError()));
    }
    TempConfig config;
    saveRunSettings(config, false);
    const QString destination = onExfat ? mount.folder() : config.root() + QStringLiteral("/dst/");
    const SyncSet set = treeSet(config, destination);
    const QString folder = onExfat ? QStringLiteral("c:d/") : QStringLiteral("c/");
    config.writeFile(QStringLiteral("src/") + folder + QStringLiteral("z.txt"), "z");
    if (!onExfat)
        config.writeFile(QStringLiteral("dst/c"), "a file of the user's");
    QCOMPARE(saveSyncSets({set}), 0);

    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 4);
    const QString failure = QStringLiteral("  Could not copy ") + set.source + folder +
                            QStringLiteral(" to ") + destination + folder + QStringLiteral(" - ");
    QVERIFY2(run.err.contains(QStringLiteral("These files were not copied:\n") + failure),
             qPrintable(run.err));
    QVERIFY2(run.err.section(failure, 1).section(QLatin1Char('\n'), 0, 0).contains(reason),
             qPrintable(run.err));
    QCOMPARE(TempConfig::readFile(destination + QStringLiteral("a/b/y.txt")), QByteArray("src/a/b/y.txt"));
    QCOMPARE(TempConfig::readFile(destination + QStringLiteral("top.txt")), QByteArray("src/top.txt"));
    QVERIFY(!QFileInfo::exists(destination + folder + QStringLiteral("z.txt")));
}

void TestFolvexSyncTrees::dryRunPrintsPathsWithinTheTree_data()
{
    QTest::addColumn<bool>("revisions");
    QTest::addColumn<QString>("plan"); // the lines of the set
    QTest::newRow("overwriting") << false
                                 << QStringLiteral("  copy: top.txt -> top.txt\n"
                                                   "  unchanged: a/x.txt = a/x.txt\n"
                                                   "  copy: a/b/y.txt -> a/b/y.txt\n");
    QTest::newRow("keeping revisions") << true
                                       << QStringLiteral("  copy: top.txt -> top.txt\n"
                                                         "  unchanged: a/x.txt = a/x.txt\n"
                                                         "  copy: a/b/y.txt -> a/b/y_2.txt\n");
}

// Each copy is shown by its path below the set's source and destination folders, which
// the set's line names; nothing is written.
void TestFolvexSyncTrees::dryRunPrintsPathsWithinTheTree()
{
    QFETCH(bool, revisions);
    QFETCH(QString, plan);
    TempConfig config;
    saveRunSettings(config, false);
    QCOMPARE(saveSetting(QStringLiteral("chgonly"), true), 0);
    const QString destination = config.root() + QStringLiteral("/dst/");
    const SyncSet set = treeSet(config, destination, revisions);
    // a/x.txt is there, the same; a/b/y.txt is there, but another one.
    config.writeFile(QStringLiteral("dst/a/x.txt"), "src/a/x.txt");
    config.writeFile(QStringLiteral("dst/a/b/y.txt"), "older");
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &path :
         {set.source + QStringLiteral("a/x.txt"), destination + QStringLiteral("a/x.txt")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    QCOMPARE(saveSyncSets({set}), 0);

    const auto before = treeSnapshot(config.root());
    const SyncRun dry = runFolvexSync({QStringLiteral("--dry-run")});
    QCOMPARE(treeSnapshot(config.root()), before);
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(dry.out, QStringLiteral("Set 1: %1 -> %2\n").arg(set.source, destination) + plan +
                          QStringLiteral("Dry run: 2 file(s) would be copied, 1 file(s) unchanged; "
                                         "nothing was written.\n"));
    QCOMPARE(dry.err, QString());
}

// Links to folders and mount points are named, in the dry run and in the run, and the run
// still ends well.
void TestFolvexSyncTrees::foldersNotEnteredArePrinted()
{
    TempConfig config;
    saveRunSettings(config, false);
    const QString destination = config.root() + QStringLiteral("/dst/");
    QVERIFY(QDir().mkpath(destination));
    const SyncSet set = treeSet(config, destination);
    config.writeFile(QStringLiteral("elsewhere/secret.txt"), "not in the tree");
    QVERIFY(QFile::link(config.root() + QStringLiteral("/elsewhere"), set.source + QStringLiteral("a/link")));
    QCOMPARE(saveSyncSets({set}), 0);
    const QString line = QStringLiteral("Not entered: ") + set.source +
                         QStringLiteral("a/link/ - a symbolic link to a folder is not entered\n");

    const SyncRun dry = runFolvexSync({QStringLiteral("--dry-run")});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.endsWith(line), qPrintable(dry.out));
    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(line), qPrintable(run.out));
    QCOMPARE(folderEntries(destination + QStringLiteral("a")),
             (QStringList{QStringLiteral("b"), QStringLiteral("x.txt")}));
}

FOLVEX_TEST_GUILESS_MAIN(TestFolvexSyncTrees)
#include "test_folvexsync_trees.moc"
