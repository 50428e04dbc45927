/*
 * Checks the run history the window keeps: each run's trigger, times, outcome and failed files,
 * stored by saveRunState and read back by loadRunState. It also covers the tray tip and warning
 * mark, the history window's set and run lists, the once-a-day stale notice, and the made-up run
 * for a moment missed while the program was not running or the machine slept. Tests set globals
 * such as gSyncSets and gSettings, build the form through makeForm, drive time with the mock clock
 * and tmrSyncTick, and wait on SyncCommand::finished before reading the stored state.
 */
#include "form1testbase.h"
#include "formrunhistory.h"
#include "pictures.h"
#include "runstate.h"
#include "runstatuswatch.h"
#include "schedule.h"
#include "settingsrecord.h"
#include "systray.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString Source = QStringLiteral("/home/a/Documents/");
const QString Destination = QStringLiteral("/media/backup/");

// One set, id 1, copying Source to Destination; a test that needs a second set copies this one and
// changes its source.
SyncSet documents()
{
    SyncSet set;
    set.id = 1;
    set.source = Source;
    set.destination = Destination;
    return set;
}
} // namespace

// The kept history as the window program writes and shows it, and the missed runs it makes up.
class TestRunHistory : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup() { tearDownEach(); }

    void runsAreKeptWithHowTheyStarted_data();
    void runsAreKeptWithHowTheyStarted();
    void menuEntryOpensTheHistory();
    void trayTipTellsTheLastRunAndStaleSets();
    void historyWindowShowsSetsAndRuns();
    void staleSetsAreNotifiedOnceADay();
    void nextDueMomentIsKept();
    void missedWhileNotRunning_data();
    void missedWhileNotRunning();
    void sleptThroughMoments_data();
    void sleptThroughMoments();
    void runPastTheNextTickIsNoMissedOne();
};

void TestRunHistory::runsAreKeptWithHowTheyStarted_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<RunTrigger>("trigger");
    QTest::newRow("button") << "button" << RunTrigger::Button;
    QTest::newRow("tray menu") << "tray menu" << RunTrigger::Tray;
    QTest::newRow("tray double-click") << "double-click" << RunTrigger::Tray;
    QTest::newRow("schedule") << "schedule" << RunTrigger::Schedule;
}

// Each row starts the same scripted run a different way; the kept entry must carry the matching
// trigger, with the tray menu and double-click both stored as Tray.
void TestRunHistory::runsAreKeptWithHowTheyStarted()
{
    QFETCH(QString, way);
    QFETCH(RunTrigger, trigger);
    gSyncSets = {documents()};
    // Automatic runs are on only for the schedule row, so the tick there can start a run; the
    // other rows start theirs by hand.
    gSettings.enabled = way == QLatin1String("schedule");
    gSettings.advanced.quickSync = true;
    run.setOutcome(historyCodeOf(Outcome::FilesFailed),
                   {{Source + "a.txt", Destination + "a.txt", "disk full"}});
    run.state().outcome.files.copied = 3;
    run.state().outcome.sets = {
        {Source, Destination, false, QStringLiteral("1 file(s) not copied: disk full"), {}}};
    // The body moves the mock clock on 40 seconds, so the entry's end is start plus 40 while its
    // start stays at start.
    run.state().body = [this](SyncHost &, const std::atomic<bool> *) { clock->advanceSeconds(40); };
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    if (way == QLatin1String("button"))
        child<QPushButton>("cmdForceSynchronization")->click();
    else if (way == QLatin1String("tray menu"))
        child<QAction>("mnuSysForceSynchronization")->trigger();
    else if (way == QLatin1String("double-click"))
        f.quickSyncOrShow();
    else {
        gNextSync = start;
        f.tmrSyncTick();
    }
    QVERIFY(waitForRunEnd(finished));
    const RunState state = loadRunState(start, nullptr, false);
    QCOMPARE(state.runs.size(), 1);
    const RunHistoryEntry &kept = state.runs.first();
    QCOMPARE(kept.trigger, trigger);
    QCOMPARE(kept.start, start);
    QCOMPARE(kept.end, start.addSecs(40));
    QCOMPARE(kept.outcome, historyCodeOf(Outcome::FilesFailed));
    QCOMPARE(kept.copied, 3);
    QCOMPARE(kept.failed, 1);
    // The single CopyResult gives one failure, and its line reads "Could not copy <from> to <to> -
    // <reason>".
    QCOMPARE(kept.failedFiles,
             QStringList{"Could not copy " + Source + "a.txt to " + Destination + "a.txt - disk full"});
    QVERIFY(!kept.madeUp);
    // The set's last failure is stamped with the run's end, not its start.
    QCOMPARE(state.findSet(Source, Destination)->lastFailure, start.addSecs(40));
}

void TestRunHistory::menuEntryOpensTheHistory()
{
    Form1 &f = makeForm();
    auto *entry = child<QAction>("mnuMenuHistory");
    QCOMPARE(entry->text(), QStringLiteral("&Run History..."));
    // No other entry of the main menu takes its key.
    for (QAction *other : child<QMenu>("mnuMenu")->actions())
        if (other != entry && !other->isSeparator())
            QVERIFY2(!other->text().contains(QStringLiteral("&R")), qPrintable(other->text()));
    // The entry is checked only through historyRequested, emitted once per trigger.
    QSignalSpy requested(&f, &Form1::historyRequested);
    entry->trigger();
    QCOMPARE(requested.count(), 1);
}

// The tip starts as the bare name; after a successful run that ended 8 days less 20 seconds ago,
// it adds that run's end and outcome. Staleness counts whole days since the set was last copied
// completely, 7 here, so staleDays 7 marks the set and staleDays 8 does not.
void TestRunHistory::trayTipTellsTheLastRunAndStaleSets()
{
    gSyncSets = {documents()};
    Form1 &f = makeForm();
    QCOMPARE(f.sysTray().icon().toolTip(), QStringLiteral("Folvex"));

    RunState state;
    RunHistoryEntry entry;
    entry.start = start.addDays(-8);
    entry.end = start.addDays(-8).addSecs(20);
    state.addRun(entry, {{Source, Destination, true, QString(), {}}}, gSyncSets);
    QVERIFY(!saveRunState(state).isError());
    f.refreshRunStatus();
    QCOMPARE(f.sysTray().icon().toolTip(),
             QStringLiteral("Folvex\nLast run: ended 2024-02-25 10:15:19, Completed successfully"));
    QVERIFY(!f.sysTray().showsWarningMark());

    gSettings.advanced.staleDays = 7;
    f.refreshRunStatus();
    QCOMPARE(f.sysTray().icon().toolTip(),
             QStringLiteral("Folvex\nLast run: ended 2024-02-25 10:15:19, Completed successfully\n"
                            "Not copied completely for 7 day(s): ") +
                 Source + QStringLiteral(" -> ") + Destination);
    QVERIFY(f.sysTray().showsWarningMark());
    // Comparing cache keys against the plain tray icon tells whether the warning picture is in
    // use.
    QVERIFY(f.sysTray().icon().icon().cacheKey() != Pictures::trayIcon(false).cacheKey());

    gSettings.advanced.staleDays = 8;
    f.refreshRunStatus();
    QVERIFY(!f.sysTray().showsWarningMark());
    QCOMPARE(f.sysTray().icon().icon().cacheKey(), Pictures::trayIcon(false).cacheKey());
}

// Two sets: Documents is copied completely by both runs, Music only by the older one, which ended
// three days less 10 seconds ago, and it fails in the newer one three hours ago. With staleDays 2,
// Music counts 2 whole days without a complete copy and is stale; Documents is not.
void TestRunHistory::historyWindowShowsSetsAndRuns()
{
    SyncSet other = documents();
    other.source = QStringLiteral("/home/a/Music/");
    gSyncSets = {documents(), other};
    gSettings.advanced.staleDays = 2;
    RunState state;
    RunHistoryEntry older;
    older.start = start.addSecs(-3 * 86400);
    older.end = older.start.addSecs(10);
    state.addRun(
        older, {{Source, Destination, true, QString(), {}}, {other.source, Destination, true, QString(), {}}},
        gSyncSets);
    RunHistoryEntry newer;
    newer.start = start.addSecs(-3 * 3600 - 60);
    newer.end = start.addSecs(-3 * 3600);
    newer.trigger = RunTrigger::Schedule;
    newer.madeUp = true;
    newer.outcome = historyCodeOf(Outcome::FilesFailed);
    newer.failed = 2;
    newer.failedFiles = {QStringLiteral("Could not copy x to y - full"),
                         QStringLiteral("Could not copy z to y - full")};
    state.addRun(newer,
                 {{Source, Destination, true, QString(), {}},
                  {other.source, Destination, false, QStringLiteral("2 file(s) not copied: full"), {}}},
                 gSyncSets);
    QVERIFY(!saveRunState(state).isError());

    formRunHistory window;
    auto *sets = window.findChild<QTreeWidget *>(QStringLiteral("lstHistorySets"));
    QCOMPARE(sets->topLevelItemCount(), 2);
    // Column 2 shows the last complete copy relative to now; its tooltip holds the exact time
    // behind it.
    QCOMPARE(sets->topLevelItem(0)->text(2), QStringLiteral("3 hours ago"));
    QCOMPARE(sets->topLevelItem(0)->toolTip(2), QStringLiteral("2024-03-04 07:14:59"));
    QCOMPARE(sets->topLevelItem(0)->text(3), QStringLiteral("never"));
    // The older run ended three days less 10 seconds ago, which shows as 2 whole days.
    QCOMPARE(sets->topLevelItem(1)->text(2), QStringLiteral("2 days ago"));
    QCOMPARE(sets->topLevelItem(1)->text(3), QStringLiteral("3 hours ago: 2 file(s) not copied: full"));
    QVERIFY(!sets->topLevelItem(1)->icon(2).isNull());
    QVERIFY(sets->topLevelItem(0)->icon(2).isNull());
    auto *stale = window.findChild<QLabel *>(QStringLiteral("lblHistoryStale"));
    QCOMPARE(stale->text(),
             QStringLiteral("Not copied completely for 2 day(s): /home/a/Music/ -> ") + Destination);

    auto *runs = window.findChild<QTreeWidget *>(QStringLiteral("lstHistoryRuns"));
    QCOMPARE(runs->topLevelItemCount(), 2);
    // Runs are listed newest first; the made-up scheduled run's failed files become its child
    // rows, and the older run, with none, has no children.
    QTreeWidgetItem *first = runs->topLevelItem(0);
    QCOMPARE(first->text(1), QStringLiteral("3 hours ago"));
    QCOMPARE(first->text(2), QStringLiteral("schedule (made up a missed run)"));
    QCOMPARE(first->text(3), QStringLiteral("Some files were not copied"));
    QCOMPARE(first->text(6), QStringLiteral("2"));
    QCOMPARE(first->childCount(), 2);
    QCOMPARE(first->child(1)->text(0), QStringLiteral("Could not copy z to y - full"));
    QCOMPARE(runs->topLevelItem(1)->childCount(), 0);

    gSettings.advanced.staleDays = 0;
    window.reload();
    QVERIFY(stale->text().isEmpty());
}

// A last complete copy 5 days ago against a limit of 3 days makes the set stale as soon as the
// form is built, giving one notice that names 5 days. The day of the last notice is kept in the
// stored state as staleNoticeDay, so neither a later refresh nor a new form on the same day
// repeats it.
void TestRunHistory::staleSetsAreNotifiedOnceADay()
{
    gSyncSets = {documents()};
    gSettings.advanced.staleDays = 3;
    RunState state;
    state.setFor(Source, Destination, start.addDays(-10)).lastComplete = start.addDays(-5);
    QVERIFY(!saveRunState(state).isError());
    Form1 &f = makeForm();
    const QPair<QString, QString> notice{QStringLiteral("Folvex: copies are not current"),
                                         QStringLiteral("Not copied completely for 5 day(s): ") + Source +
                                             QStringLiteral(" -> ") + Destination};
    QCOMPARE(notifications, (QList<QPair<QString, QString>>{notice}));
    // Later the same day: not again, also after a restart.
    clock->advanceSeconds(3600);
    f.refreshRunStatus();
    // Destroying and rebuilding the form stands for a restart of the program.
    form.reset();
    makeForm();
    QCOMPARE(notifications.size(), 1);
    // The next day, once more.
    clock->advanceSeconds(24 * 3600);
    form->refreshRunStatus();
    QCOMPARE(notifications.size(), 2);
    QCOMPARE(loadRunState(start, nullptr, false).staleNoticeDay, start.date().addDays(1));
    // Nothing stale: nothing told.
    gSettings.advanced.staleDays = 0;
    clock->advanceSeconds(24 * 3600);
    form->refreshRunStatus();
    QCOMPARE(notifications.size(), 2);
}

// With automatic runs on, the next due moment, 15 minutes after start, is written to the stored
// state; turning them off clears it to an invalid time.
void TestRunHistory::nextDueMomentIsKept()
{
    gSettings.enabled = true;
    makeForm();
    QCOMPARE(loadRunState(start, nullptr, false).nextDue, start.addSecs(15 * 60));
    form->changeSyncState(false);
    QVERIFY(!loadRunState(start, nullptr, false).nextDue.isValid());
}

// dueSecondsAgo places the stored due moment before start; -120 puts it two minutes ahead, so
// nothing has been missed yet.
void TestRunHistory::missedWhileNotRunning_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("dueSecondsAgo");
    QTest::addColumn<bool>("madeUp");
    QTest::newRow("made up") << true << true << 2 * 3600 << true;
    QTest::newRow("option off") << false << true << 2 * 3600 << false;
    QTest::newRow("not due yet") << true << true << -120 << false;
    QTest::newRow("automatic runs off") << true << false << 2 * 3600 << false;
}

void TestRunHistory::missedWhileNotRunning()
{
    QFETCH(bool, option);
    QFETCH(bool, enabled);
    QFETCH(int, dueSecondsAgo);
    QFETCH(bool, madeUp);
    RunState stored;
    stored.nextDue = start.addSecs(-dueSecondsAgo);
    QVERIFY(!saveRunState(stored).isError());
    gSettings.enabled = enabled;
    gSettings.advanced.makeUpMissedRuns = option;
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    // A minute of ticks after the start.
    for (int second = 0; second < 60 && finished.isEmpty() && !f.syncCommand().isBusy(); ++second) {
        clock->advanceSeconds(1);
        f.tmrSyncTick();
    }
    if (madeUp)
        QVERIFY(waitForRunEnd(finished));
    QCOMPARE(run.state().calls.load(), madeUp ? 1 : 0);
    // The log note carries the stored due moment in yyyy-MM-dd HH:mm:ss form and appears only when
    // a run is made up.
    const QString note = QStringLiteral("Making up a missed synchronization that was due at ") +
                         stored.nextDue.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(config->logLines().join('\n').contains(note), madeUp);
    if (madeUp) {
        const RunState state = loadRunState(start, nullptr, false);
        QCOMPARE(state.runs.first().trigger, RunTrigger::Schedule);
        QVERIFY(state.runs.first().madeUp);
    }
}

void TestRunHistory::sleptThroughMoments_data()
{
    QTest::addColumn<bool>("option");
    QTest::newRow("made up") << true;
    QTest::newRow("option off") << false;
}

// The first tick, one second in, is an ordinary one. The tick right after a three-hour jump starts
// nothing by itself, and any made-up run comes only in the minute of ticks that follows.
void TestRunHistory::sleptThroughMoments()
{
    QFETCH(bool, option);
    gSettings.enabled = true;
    gSettings.advanced.makeUpMissedRuns = option;
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    clock->advanceSeconds(1);
    f.tmrSyncTick();
    // Asleep for three hours: twelve moments of a quarter-hour schedule pass unseen.
    clock->advanceSeconds(3 * 3600);
    f.tmrSyncTick();
    QCOMPARE(run.state().calls.load(), 0);
    for (int second = 0; second < 60 && finished.isEmpty() && !f.syncCommand().isBusy(); ++second) {
        clock->advanceSeconds(1);
        f.tmrSyncTick();
    }
    if (option)
        QVERIFY(waitForRunEnd(finished));
    QCOMPARE(run.state().calls.load(), option ? 1 : 0);
    // The schedule goes on from now; no second run follows.
    clock->advanceSeconds(1);
    f.tmrSyncTick();
    // The schedule goes on from the present instead of working through the twelve passed moments,
    // so the next due moment lies ahead and no further run starts.
    QVERIFY(gNextSync > clock->now());
    QCOMPARE(run.state().calls.load(), option ? 1 : 0);
    QCOMPARE(config->logLines().join('\n').contains(QStringLiteral("Making up a missed synchronization")),
             option);
}

// A scheduled run still going when the next tick comes, a minute after its moment, was not
// missed: nothing is made up, and the schedule goes on from the run's end.
void TestRunHistory::runPastTheNextTickIsNoMissedOne()
{
    gSettings.enabled = true;
    gSettings.advanced.makeUpMissedRuns = true;
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    clock->advanceSeconds(1);
    f.tmrSyncTick();
    const QDateTime due = gNextSync;
    clock->setNow(due);
    // holdRuns keeps the run body from finishing until releaseRun, so the run is still busy at the
    // tick 90 seconds later.
    run.holdRuns();
    f.tmrSyncTick();
    QVERIFY(run.waitUntilRunning());
    QVERIFY(f.syncCommand().isBusy());

    clock->advanceSeconds(90);
    f.tmrSyncTick();
    // The moment stays, or the schedule's next one follows; none is made up soon.
    QVERIFY2(gNextSync == due || gNextSync == nextSyncAfter(clock->now(), gSettings.timing),
             qPrintable(gNextSync.toString(Qt::ISODate)));
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    finished.clear();
    // After release the schedule counts from the run's end: the clock stands 90 seconds past the
    // due moment, and the next moment is 15 minutes after that.
    QCOMPARE(gNextSync, clock->now().addSecs(15 * 60));

    // The next scheduled run is an ordinary one.
    run.state().hold = false;
    clock->setNow(gNextSync);
    f.tmrSyncTick();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(run.state().calls.load(), 2);
    const RunState state = loadRunState(start, nullptr, false);
    QCOMPARE(state.runs.size(), 2);
    QVERIFY(!state.runs.first().madeUp);
    QVERIFY(!state.runs.last().madeUp);
    QVERIFY(config->logLines().filter(QStringLiteral("Making up a missed synchronization")).isEmpty());
}

QTEST_MAIN(TestRunHistory)
#include "test_runhistory.moc"
