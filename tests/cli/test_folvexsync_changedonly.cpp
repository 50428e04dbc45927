/*
 * Tests the setting that copies only new and changed files, the --changed-only and --all options
 * that override it for one run, and the dry run. Each test saves a small set through the helpers,
 * runs the program one or more times and compares output, exit codes and log entries. Inode
 * numbers show whether a destination file was rewritten: the tests rely on a full copy giving the
 * file a new inode. Dry runs are checked by comparing a snapshot of the whole config tree before
 * and after.
 */
#include "outcome.h"
#include "startup.h"
#include "syncprocess.h"
#include "treesnapshot.h"
#include "userlock.h"

#include <QTest>

namespace {

// A fixed modification time in seconds since the epoch, given to both b.txt files so the plan
// finds them unchanged.
constexpr qint64 Earlier = 1683356889;

// The counts line printed after the success line when only new and changed files are copied: the
// first run copies a.txt, the second finds it unchanged.
const QString countsOfFirstRun = QStringLiteral("1 file(s) copied, 0 file(s) unchanged");
const QString countsOfSecondRun = QStringLiteral("0 file(s) copied, 1 file(s) unchanged");

// Returns the inode of path, or 0 when stat fails, so two failed lookups would also compare equal.
ino_t inodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Saves one folder set, src/ with a.txt into dst/; returns the destination folder.
QString oneFolderSet(const TempConfig &config)
{
    const QString source = config.writeFile(QStringLiteral("src/a.txt"), "alpha");
    const QString destination = config.root() + QStringLiteral("/dst/");
    QDir().mkpath(destination);
    // qFatal ends the test process at once, since every caller needs the set saved before it runs
    // anything.
    if (saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), destination)}) != 0)
        qFatal("cannot save the sets");
    return destination;
}

} // namespace

// folvex-sync with the setting that copies only new and changed files, its overrides,
// and its dry run.
class TestFolvexSyncChangedOnly : public QObject
{
    Q_OBJECT

private slots:
    void followsTheSetting();
    void overridesForOneRun();
    void overridesExcludeEachOther();
    void dryRunPrintsThePlanAndWritesNothing();
    void dryRunWithAnUnreadableSetFileWritesNothing();
};

void TestFolvexSyncChangedOnly::followsTheSetting()
{
    TempConfig config;
    saveRunSettings(config);
    // The setting is saved before the first run, so even the first run prints the counts line.
    QCOMPARE(saveSetting(QStringLiteral("chgonly"), true), 0);
    const QString destination = oneFolderSet(config);

    SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Synchronization operation completed successfully\n") +
                          countsOfFirstRun + QLatin1Char('\n'));
    const ino_t copy = inodeOf(destination + QStringLiteral("a.txt"));
    run = runFolvexSync();
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(countsOfSecondRun));
    // The same inode after the second run: a.txt was left as it was, not copied again.
    QCOMPARE(inodeOf(destination + QStringLiteral("a.txt")), copy);
    // The extra line comes before the end of each run; the other lines are as ever.
    QCOMPARE(
        logTexts(config),
        (QStringList{QStringLiteral("Start synchronization operation"), countsOfFirstRun,
                     QStringLiteral("Stop synchronization operation - Synchronization operation completed "
                                    "successfully"),
                     QStringLiteral("Start synchronization operation"), countsOfSecondRun,
                     QStringLiteral("Stop synchronization operation - Synchronization operation completed "
                                    "successfully")}));
}

void TestFolvexSyncChangedOnly::overridesForOneRun()
{
    TempConfig config;
    saveRunSettings(config);
    const QString destination = oneFolderSet(config);
    const QString copy = destination + QStringLiteral("a.txt");

    // The setting is off: --changed-only turns it on for one run.
    QCOMPARE(runFolvexSync().exitCode, 0);
    ino_t inode = inodeOf(copy);
    SyncRun run = runFolvexSync({QStringLiteral("--changed-only")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(countsOfSecondRun));
    QCOMPARE(inodeOf(copy), inode);
    run = runFolvexSync();
    // Back to the setting, which is off: no counts line, and a.txt is rewritten with a new inode.
    QVERIFY(!run.out.contains(QStringLiteral("unchanged")));
    QVERIFY(inodeOf(copy) != inode);

    // The setting is on: --all copies every file for one run.
    QCOMPARE(saveSetting(QStringLiteral("chgonly"), true), 0);
    inode = inodeOf(copy);
    // --all copies a.txt again even though it has not changed, overriding the setting that is now
    // on.
    run = runFolvexSync({QStringLiteral("--all")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.out.contains(QStringLiteral("unchanged")));
    QVERIFY(inodeOf(copy) != inode);
    inode = inodeOf(copy);
    // Without an option the setting applies again, and the unchanged file keeps its inode.
    run = runFolvexSync();
    QVERIFY(run.out.contains(countsOfSecondRun));
    QCOMPARE(inodeOf(copy), inode);
}

void TestFolvexSyncChangedOnly::overridesExcludeEachOther()
{
    TempConfig config;
    // The two options together are refused with 64, even though no run settings were saved.
    const SyncRun run = runFolvexSync({QStringLiteral("--all"), QStringLiteral("--changed-only")});
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.err.startsWith(QStringLiteral("folvex-sync: --changed-only and --all exclude each other\n")));
}

void TestFolvexSyncChangedOnly::dryRunPrintsThePlanAndWritesNothing()
{
    TempConfig config;
    saveRunSettings(config, false);
    QCOMPARE(saveSetting(QStringLiteral("wars404"), true), 0);
    QCOMPARE(saveSetting(QStringLiteral("chgonly"), true), 0);
    const QString source =
        QFileInfo(config.writeFile(QStringLiteral("src/a.txt"), "alpha")).path() + QLatin1Char('/');
    config.writeFile(QStringLiteral("src/b.txt"), "bravo");
    const QString destination = config.root() + QStringLiteral("/dst/");
    // b.txt is there, the same; a.txt is there, but another one: it would get a revision.
    config.writeFile(QStringLiteral("dst/a.txt"), "older");
    config.writeFile(QStringLiteral("dst/b.txt"), "bravo");
    // Setting the same time on both b.txt copies makes the pair count as unchanged in the plan.
    for (const QString &path : {source + QStringLiteral("b.txt"), destination + QStringLiteral("b.txt")})
        QVERIFY(setModified(path, Earlier, 5));
    SyncSet revisions = cliSet(source, destination);
    // With saveRevisions on, the differing a.txt is planned as a new copy named a_2.txt instead of
    // overwriting the old one.
    revisions.saveRevisions = true;
    SyncSet missing = cliSet(config.root() + QStringLiteral("/missing/"), destination);
    // The second set needs its own id, and it is listed as Set 2 in the plan.
    missing.id = 2;
    QCOMPARE(saveSyncSets({revisions, missing}), 0);
    // The runtime folder holds no run lock yet: a dry run must not leave one.
    QVERIFY(!QFileInfo::exists(config.root() + QStringLiteral("/runtime/") + runLockName()));

    // Comparing the whole tree before and after shows the dry run writes no file, lock, log or
    // backup copy.
    const auto before = treeSnapshot(config.root());
    const SyncRun dry = runFolvexSync({QStringLiteral("--dry-run")});
    QCOMPARE(treeSnapshot(config.root()), before);
    // The plan lists each set, then its copy to the revision name and the unchanged pair joined by
    // =. After that comes the question, answered no with its reason.
    QCOMPARE(
        dry.out,
        QStringLiteral("Set 1: %1 -> %2\n"
                       "  copy: %1a.txt -> %2a_2.txt\n"
                       "  unchanged: %1b.txt = %2b.txt\n"
                       "Set 2: %3 -> %2\n")
                .arg(source, destination, missing.source) +
            QStringLiteral("Synchronization was halted because the following source file cannot be found.\n\n"
                           "[%1]\n\nContinue with synchronization? [y/n] no (input is not a terminal; "
                           "--yes answers yes)\n")
                .arg(missing.source));
    QCOMPARE(dry.err, outcomeReport(Outcome::WarningDeclined).message + QLatin1Char('\n'));
    QCOMPARE(config.logLines(), QStringList());

    // -n with --yes goes on past the question and skips the missing folder's set, as the run would.
    const SyncRun dryYes = runFolvexSync({QStringLiteral("-n"), QStringLiteral("--yes")});
    QCOMPARE(treeSnapshot(config.root()), before);
    QVERIFY(dryYes.out.contains(QStringLiteral("Continue with synchronization? [y/n] yes (--yes)\n")));
    QCOMPARE(dryYes.exitCode, 4);
    QCOMPARE(config.logLines(), QStringList());
    // A real run with --yes ends with the same code, so the dry run predicts it; that run writes
    // a_2.txt beside a.txt.
    QCOMPARE(runFolvexSync({QStringLiteral("--yes")}).exitCode, dryYes.exitCode);
    QCOMPARE(dry.exitCode, 3);
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("b.txt")}));
}

// An ordinary run keeps a copy of a set file it cannot read whole; a dry run writes nothing.
void TestFolvexSyncChangedOnly::dryRunWithAnUnreadableSetFileWritesNothing()
{
    TempConfig config;
    saveRunSettings(config, false);
    const QString destination = oneFolderSet(config);
    // Appending a line that is no set leaves the valid set readable, so the dry run still plans
    // a.txt while reporting the set-file error.
    const QByteArray damaged = TempConfig::readFile(config.setFile()) + "a line that is no set\n";
    config.writeFile(config.setFile(), damaged);
    const QString copy = config.setFile() + QStringLiteral(".bak");

    const auto before = treeSnapshot(config.root());
    const SyncRun dry = runFolvexSync({QStringLiteral("--dry-run")});
    QCOMPARE(treeSnapshot(config.root()), before);
    QVERIFY2(dry.err.contains(setFileErrorMessage()), qPrintable(dry.err));
    QVERIFY(dry.out.contains(destination + QStringLiteral("a.txt")));

    QVERIFY(!runFolvexSync().err.isEmpty());
    // The ordinary run keeps the damaged content in a .bak copy beside the set file.
    QCOMPARE(TempConfig::readFile(copy), damaged);
}

QTEST_GUILESS_MAIN(TestFolvexSyncChangedOnly)
#include "test_folvexsync_changedonly.moc"
