/*
 * Runs folvex-sync as a child process against a fresh TempConfig, then checks what it leaves
 * behind, either by loading the stored run state directly or by parsing what --status prints. Each
 * test saves its settings and sets first, because the child reads them at start. The stale test
 * writes a run state by hand with saveRunState so that --status can judge an age without a real
 * run. The damaged-history test runs --status and then a real run in that order, showing that only
 * the real run sets the file aside.
 */
#include "exitstatus.h"
#include "runstate.h"
#include "syncprocess.h"

#include <QTest>

// What folvex-sync keeps of its runs, and --status, as a script sees them.
class TestFolvexSyncStatus : public QObject
{
    Q_OBJECT

private slots:
    void runsAreKeptAndStatusTellsEachSet();
    void staleSetEndsStatusWithSix_data();
    void staleSetEndsStatusWithSix();
    void damagedHistoryIsSetAsideAndTheRunGoesOn();
    void dryRunKeepsNoHistory();
};

void TestFolvexSyncStatus::runsAreKeptAndStatusTellsEachSet()
{
    TempConfig config;
    saveRunSettings(config, false);
    const QString source = config.writeFile(QStringLiteral("src/a.txt"), "alpha");
    const QString sourceFolder = QFileInfo(source).path() + QLatin1Char('/');
    const QString destination = config.root() + QStringLiteral("/dst/");
    QVERIFY(QDir().mkpath(destination));
    const QString unplugged = config.root() + QStringLiteral("/unplugged/");
    // Both sets share one source; the first destination exists, but unplugged/ is never made, so
    // exactly one copy succeeds and one fails.
    QCOMPARE(saveSyncSets({cliSet(sourceFolder, destination), cliSet(sourceFolder, unplugged)}), 0);

    // One failed set is enough to turn the whole run's exit into Errors, yet the other set is
    // still copied and recorded.
    QCOMPARE(runFolvexSync().exitCode, int(ExitStatus::Errors));
    const RunState state = loadRunState(QDateTime::currentDateTime(), nullptr, false);
    QCOMPARE(state.runs.size(), 1);
    QCOMPARE(state.runs.first().trigger, RunTrigger::FolvexSync);
    QCOMPARE(state.runs.first().copied, 1);
    QCOMPARE(state.runs.first().failed, 1);
    QVERIFY(state.runs.first().failedFiles.first().contains(unplugged));
    QVERIFY(state.findSet(sourceFolder, destination)->lastComplete.isValid());
    QVERIFY(state.findSet(sourceFolder, destination)->fileSystem.isKnown());
    QVERIFY(!state.findSet(sourceFolder, unplugged)->lastComplete.isValid());
    QVERIFY(state.findSet(sourceFolder, unplugged)->lastFailure.isValid());

    const SyncRun status = runFolvexSync({QStringLiteral("--status")});
    QCOMPARE(status.exitCode, int(ExitStatus::Success));
    const QStringList lines = status.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QStringLiteral("Set 1: ") + sourceFolder + QStringLiteral(" -> ") + destination);
    // Only the start of the year is matched, so the check holds whatever the exact moment of the
    // run is.
    QVERIFY2(lines[1].startsWith(QStringLiteral("  Last complete copy: 20")) &&
                 lines[1].endsWith(QStringLiteral("(just now)")),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("  Last failure: never"));
    QCOMPARE(lines[4], QStringLiteral("  Last complete copy: never"));
    QVERIFY2(lines[5].contains(QStringLiteral("(just now): 1 file(s) not copied: ")), qPrintable(lines[5]));
    QVERIFY2(lines[6].startsWith(QStringLiteral("Last run: ended ")) &&
                 lines[6].endsWith(QStringLiteral(", Some files were not copied")),
             qPrintable(lines[6]));
    QCOMPARE(lines[7], QStringLiteral("  Started by: folvex-sync"));
    // A look changes nothing.
    QCOMPARE(loadRunState(QDateTime::currentDateTime(), nullptr, false).runs.size(), 1);
}

void TestFolvexSyncStatus::staleSetEndsStatusWithSix_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("status");
    // With the setting at 0 no age counts as stale, even though the copy is 10 days old.
    QTest::newRow("warning off") << 0 << int(ExitStatus::Success);
    // The copy is 10 days and a minute old, over the 7 allowed, so --status ends with StaleCopies
    // (six).
    QTest::newRow("older than allowed") << 7 << int(ExitStatus::StaleCopies);
    // 10 days is within 11, so the set is not stale.
    QTest::newRow("within the days") << 11 << int(ExitStatus::Success);
}

void TestFolvexSyncStatus::staleSetEndsStatusWithSix()
{
    QFETCH(int, days);
    QFETCH(int, status);
    TempConfig config;
    QCOMPARE(saveSetting(QStringLiteral("advstal"), qint32(days)), 0);
    const SyncSet set = cliSet(config.root() + QStringLiteral("/s/"), config.root() + QStringLiteral("/d/"));
    QCOMPARE(saveSyncSets({set}), 0);
    RunState state;
    // The extra 60 seconds push the age just past 10 whole days, so it exceeds a 10-day limit
    // while still reading as "10 days ago".
    state.setFor(set.source, set.destination, QDateTime::currentDateTime().addDays(-20)).lastComplete =
        QDateTime::currentDateTime().addDays(-10).addSecs(-60);
    QVERIFY(!saveRunState(state).isError());

    const SyncRun run = runFolvexSync({QStringLiteral("--status")});
    QCOMPARE(run.exitCode, status);
    // The stale line must appear exactly when the exit status says stale, and must be absent
    // otherwise.
    QCOMPARE(run.out.contains(QStringLiteral("  Not copied completely for 10 day(s)\n")),
             status == ExitStatus::StaleCopies);
    QVERIFY(run.out.contains(QStringLiteral("(10 days ago)")));
}

void TestFolvexSyncStatus::damagedHistoryIsSetAsideAndTheRunGoesOn()
{
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    QCOMPARE(saveSyncSets({cliSet(source, config.root() + QStringLiteral("/b.txt"))}), 0);
    // The run state is overwritten with text that cannot be read as history.
    config.writeFile(runStateFilePath(), "{ damaged");

    const SyncRun look = runFolvexSync({QStringLiteral("--status")});
    QCOMPARE(look.exitCode, int(ExitStatus::Success));
    QVERIFY(look.err.contains(QStringLiteral("cannot be read")));
    // --status only reports the damage; the file is left byte for byte as it was.
    QCOMPARE(TempConfig::readFile(runStateFilePath()), QByteArray("{ damaged"));

    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, int(ExitStatus::Success));
    QCOMPARE(TempConfig::readFile(config.root() + QStringLiteral("/b.txt")), QByteArray("alpha"));
    QVERIFY(run.err.contains(QStringLiteral("set aside")));
    // The real run keeps the damaged content in a .bak beside the path and starts a new history
    // holding just this run.
    QCOMPARE(TempConfig::readFile(runStateFilePath() + QStringLiteral(".bak")), QByteArray("{ damaged"));
    QCOMPARE(loadRunState(QDateTime::currentDateTime(), nullptr, false).runs.size(), 1);
    QVERIFY(config.logLines().join(QLatin1Char('\n')).contains(QStringLiteral("set aside")));
}

void TestFolvexSyncStatus::dryRunKeepsNoHistory()
{
    TempConfig config;
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    // No saveRunSettings here; the dry run alone must not create the run state file.
    QCOMPARE(saveSyncSets({cliSet(source, config.root() + QStringLiteral("/b.txt"))}), 0);
    QCOMPARE(runFolvexSync({QStringLiteral("--dry-run")}).exitCode, int(ExitStatus::Success));
    QVERIFY(!QFileInfo::exists(runStateFilePath()));
}

QTEST_GUILESS_MAIN(TestFolvexSyncStatus)
#include "test_folvexsync_status.moc"
