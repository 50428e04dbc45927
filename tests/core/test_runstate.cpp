/*
 * Tests RunState, the stored history of runs and of each sync set: saving and loading it as JSON,
 * trimming the run list, keying sets by what they copy, setting aside a damaged store, finding the
 * state folder, reporting stale sets and formatting times. addRun takes a finished run, the facts
 * each set reported in it and the configured sets. It prepends the run and updates the per-set
 * histories. findSet and setFor look those histories up by source and destination. Times are
 * measured against the fixed Noon.
 */
#include "relativetime.h"
#include "runstate.h"
#include "tempconfig.h"

#include <QFile>
#include <QTest>

namespace {

const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0));

SyncSet makeSet(int id, const QString &source, const QString &destination)
{
    SyncSet set;
    set.id = id;
    set.source = source;
    set.destination = destination;
    return set;
}

// Every helper run lasts 30 seconds, which is why the completion and failure times below sit 30
// seconds after a run's start.
RunHistoryEntry run(const QDateTime &start, int outcome = 0)
{
    RunHistoryEntry entry;
    entry.start = start;
    entry.end = start.addSecs(30);
    entry.outcome = outcome;
    return entry;
}

} // namespace

class TestRunState : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void keepsTheNewestRunsFirst_data();
    void keepsTheNewestRunsFirst();
    void setsAreKnownByWhatTheyCopy();
    void damagedStoreIsSetAside_data();
    void damagedStoreIsSetAside();
    void lookingLeavesADamagedStoreAlone();
    void stateFolderFollowsTheEnvironment();
    void staleSets_data();
    void staleSets();
    void relativeTimes_data();
    void relativeTimes();
    void olderStoreWithoutMountSource();
};

void TestRunState::roundTrip()
{
    TempConfig config;
    RunState state;
    state.created = Noon.addDays(-3);
    state.nextDue = Noon.addSecs(900);
    state.staleNoticeDay = Noon.date();
    RunHistoryEntry entry = run(Noon, 3);
    entry.trigger = RunTrigger::FolvexSync;
    entry.copied = 4;
    entry.unchanged = 7;
    entry.failed = 2;
    entry.failedFiles = {QStringLiteral("Could not copy /a to /b - full"), QStringLiteral("... and 1 more")};
    entry.madeUp = true;
    // The facts say the set from /src/ to /dst/ finished with no failure reason. Its file system
    // is described by uuid, fsid, device, type, mount point and mount source, in that order, as
    // the checks below and the JSON field names further down show.
    const SetRunFacts facts{QStringLiteral("/src/"),
                            QStringLiteral("/dst/"),
                            true,
                            QString(),
                            {QStringLiteral("u-1"), QStringLiteral("f"), QStringLiteral("8:1"),
                             QStringLiteral("ext4"), QStringLiteral("/media/disk"),
                             QStringLiteral("/srv/disk.img")}};
    state.addRun(entry, {facts}, {makeSet(1, QStringLiteral("/src/"), QStringLiteral("/dst/"))});
    QVERIFY(!saveRunState(state).isError());

    const RunState back = loadRunState(Noon);
    QCOMPARE(back.created, state.created);
    QCOMPARE(back.nextDue, state.nextDue);
    QCOMPARE(back.staleNoticeDay, state.staleNoticeDay);
    QCOMPARE(back.runs.size(), 1);
    const RunHistoryEntry &r = back.runs.first();
    QCOMPARE(r.start, entry.start);
    QCOMPARE(r.end, entry.end);
    QCOMPARE(r.trigger, RunTrigger::FolvexSync);
    QCOMPARE(r.outcome, 3);
    QCOMPARE(r.copied, 4);
    QCOMPARE(r.unchanged, 7);
    QCOMPARE(r.failed, 2);
    QCOMPARE(r.failedFiles, entry.failedFiles);
    QVERIFY(r.madeUp);
    const SetHistory *set = back.findSet(QStringLiteral("/src/"), QStringLiteral("/dst/"));
    QVERIFY(set);
    // A completed set records the run's end as its last completion, here Noon plus 30 seconds.
    QCOMPARE(set->lastComplete, entry.end);
    QCOMPARE(set->fileSystem.uuid, QStringLiteral("u-1"));
    QCOMPARE(set->fileSystem.mountPoint, QStringLiteral("/media/disk"));
    QCOMPARE(set->fileSystem.source, QStringLiteral("/srv/disk.img"));
    QVERIFY(runStateFilePath().startsWith(config.stateHome() + QStringLiteral("/Harbelin/Folvex/")));
}

// The history keeps the last 100 runs: the numbers stand here, not the program's own constant.
void TestRunState::keepsTheNewestRunsFirst_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("kept");
    QTest::newRow("105 runs") << 105 << 100;
    QTest::newRow("101 runs") << 101 << 100;
    QTest::newRow("100 runs") << 100 << 100;
    QTest::newRow("99 runs") << 99 << 99;
}

// Runs are added one minute apart, oldest first, and the list keeps the newest at the front. With
// 105 added, the first kept start is Noon plus 104 minutes and the last is Noon plus 5 minutes,
// the five oldest having been dropped.
void TestRunState::keepsTheNewestRunsFirst()
{
    QFETCH(int, added);
    QFETCH(int, kept);
    RunState state;
    for (int i = 0; i < added; ++i)
        state.addRun(run(Noon.addSecs(i * 60)), {}, {});
    QCOMPARE(state.runs.size(), kept);
    QCOMPARE(state.runs.first().start, Noon.addSecs((added - 1) * 60));
    QCOMPARE(state.runs.last().start, Noon.addSecs((added - kept) * 60));
}

void TestRunState::setsAreKnownByWhatTheyCopy()
{
    RunState state;
    const SyncSet a = makeSet(1, QStringLiteral("/a/"), QStringLiteral("/x/"));
    const SyncSet b = makeSet(2, QStringLiteral("/b/"), QStringLiteral("/x/"));
    // Only a reports facts in the first run, yet b is among the configured sets, so it gets a
    // history too, first seen at the run's start.
    state.addRun(run(Noon), {{a.source, a.destination, true, QString(), {}}}, {a, b});
    // The same set under another id, failing; b never reached.
    state.addRun(run(Noon.addSecs(3600)), {{a.source, a.destination, false, QStringLiteral("disk full"), {}}},
                 {makeSet(7, a.source, a.destination), b});
    // The run under id 7 updates a's history instead of adding a third, because sets are matched
    // by source and destination. Its failure time is that run's end, 3600 plus 30 seconds after
    // Noon.
    QCOMPARE(state.sets.size(), 2);
    const SetHistory *first = state.findSet(a.source, a.destination);
    QCOMPARE(first->lastComplete, Noon.addSecs(30));
    QCOMPARE(first->lastFailure, Noon.addSecs(3630));
    QCOMPARE(first->failureReason, QStringLiteral("disk full"));
    const SetHistory *second = state.findSet(b.source, b.destination);
    QVERIFY(second);
    QCOMPARE(second->firstSeen, Noon);
    QVERIFY(!second->lastComplete.isValid());
    QVERIFY(!second->lastFailure.isValid());
    // A cancelled set is neither complete nor failed.
    state.addRun(run(Noon.addSecs(7200)), {{b.source, b.destination, false, QString(), {}}}, {b});
    QVERIFY(!state.findSet(b.source, b.destination)->lastFailure.isValid());
}

void TestRunState::damagedStoreIsSetAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not json") << QByteArray("{\"version\": 1, \"sets\": [");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other version") << QByteArray("{\"version\": 99, \"sets\": [], \"runs\": []}");
    QTest::newRow("no runs") << QByteArray("{\"version\": 1, \"sets\": []}");
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4);
}

// Whatever cannot be read is moved aside to a .bak file with its bytes intact, and the problem
// text is filled in. The returned state is empty and dated by the time passed in, so saving it
// starts a new store.
void TestRunState::damagedStoreIsSetAside()
{
    QFETCH(QByteArray, content);
    TempConfig config;
    config.writeFile(runStateFilePath(), content);
    QString problem;
    const RunState state = loadRunState(Noon, &problem);
    QVERIFY(!problem.isEmpty());
    QVERIFY(state.runs.isEmpty());
    QCOMPARE(state.created, Noon);
    QVERIFY(!QFile::exists(runStateFilePath()));
    QCOMPARE(TempConfig::readFile(runStateFilePath() + QStringLiteral(".bak")), content);
    // The history begins again.
    RunState fresh = state;
    fresh.addRun(run(Noon), {}, {});
    QVERIFY(!saveRunState(fresh).isError());
    QCOMPARE(loadRunState(Noon).runs.size(), 1);
}

void TestRunState::lookingLeavesADamagedStoreAlone()
{
    TempConfig config;
    config.writeFile(runStateFilePath(), "garbage");
    QString problem;
    // With the third argument false the store is only read: the problem is still reported, but the
    // file stays in place and no backup is made.
    loadRunState(Noon, &problem, false);
    QVERIFY(!problem.isEmpty());
    QCOMPARE(TempConfig::readFile(runStateFilePath()), QByteArray("garbage"));
    QVERIFY(!QFile::exists(runStateFilePath() + QStringLiteral(".bak")));
}

void TestRunState::stateFolderFollowsTheEnvironment()
{
    TempConfig config;
    QCOMPARE(stateFolder(), config.stateHome() + QStringLiteral("/Harbelin/Folvex"));
    const QByteArray home = qgetenv("HOME");
    // A relative XDG_STATE_HOME is ignored and the folder falls back to .local/state under HOME,
    // the same as when the variable is unset. HOME is restored at the end so the change does not
    // outlast this test.
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    qputenv("HOME", "/home/someone");
    QCOMPARE(stateFolder(), QStringLiteral("/home/someone/.local/state/Harbelin/Folvex"));
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(stateFolder(), QStringLiteral("/home/someone/.local/state/Harbelin/Folvex"));
    qputenv("HOME", home);
}

// Staleness is off when days is 0. Otherwise a set is stale when its last completion is more than
// days days before now, so exactly 7 of 7 is not stale. A set never completed counts from when it
// was first seen, and one with no history at all is never reported. The days reported are those
// since completion or first sighting, e.g. 8 for a completion 8 days ago.
void TestRunState::staleSets_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("completeDaysAgo"); // -1: never complete
    QTest::addColumn<int>("firstSeenDaysAgo");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("staleDays"); // -1: not stale
    QTest::newRow("off") << 0 << 30 << 40 << true << -1;
    QTest::newRow("older") << 7 << 8 << 40 << true << 8;
    QTest::newRow("younger") << 7 << 6 << 40 << true << -1;
    QTest::newRow("exactly the days") << 7 << 7 << 40 << true << -1;
    QTest::newRow("never complete, long known") << 7 << -1 << 10 << true << 10;
    QTest::newRow("never complete, new") << 7 << -1 << 2 << true << -1;
    QTest::newRow("no run has had it") << 7 << -1 << 0 << false << -1;
}

void TestRunState::staleSets()
{
    QFETCH(int, days);
    QFETCH(int, completeDaysAgo);
    QFETCH(int, firstSeenDaysAgo);
    QFETCH(bool, known);
    QFETCH(int, staleDays);
    const SyncSet set = makeSet(1, QStringLiteral("/s/"), QStringLiteral("/d/"));
    RunState state;
    if (known) {
        SetHistory &history = state.setFor(set.source, set.destination, Noon.addDays(-firstSeenDaysAgo));
        if (completeDaysAgo >= 0)
            history.lastComplete = Noon.addDays(-completeDaysAgo);
    }
    // The global function is called with :: because this slot has the same name.
    const QList<StaleSet> stale = ::staleSets(state, {set}, days, Noon);
    if (staleDays < 0) {
        QVERIFY(stale.isEmpty());
        return;
    }
    QCOMPARE(stale.size(), 1);
    QCOMPARE(stale.first().days, qint64(staleDays));
    QCOMPARE(stale.first().source, set.source);
}

// Elapsed time is floored to whole units: 59 minutes 59 seconds reads as 59 minutes, and 3 hours 5
// seconds as 3 hours. A time in the future reads as just now.
void TestRunState::relativeTimes_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("now") << qint64(0) << "just now";
    QTest::newRow("future") << qint64(-500) << "just now";
    QTest::newRow("one minute") << qint64(60) << "1 minute ago";
    QTest::newRow("minutes") << qint64(59 * 60 + 59) << "59 minutes ago";
    QTest::newRow("three hours") << qint64(3 * 3600 + 5) << "3 hours ago";
    QTest::newRow("one day") << qint64(24 * 3600) << "1 day ago";
    QTest::newRow("days") << qint64(9 * 24 * 3600 + 7) << "9 days ago";
}

void TestRunState::relativeTimes()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    QCOMPARE(relativeTimeText(Noon.addSecs(-secondsAgo), Noon), text);
    // An invalid time reads as never, and the exact form is year-month-day with a 24-hour time.
    QCOMPARE(relativeTimeText(QDateTime(), Noon), QStringLiteral("never"));
    QCOMPARE(exactTimeText(Noon), QStringLiteral("2026-12-13 12:00:00"));
}

// A store written before the mount source was kept: its sets load with what they hold, and
// an empty source.
void TestRunState::olderStoreWithoutMountSource()
{
    // The stored times are UTC, hence the conversion to local time in the comparison. The set
    // loads and still counts as known although its uuid and fsid are empty and it has no source
    // field.
    const QByteArray json = R"({"version": 1, "created": "2026-12-01T10:00:00Z", "nextDue": "",
        "staleNoticeDay": "", "runs": [],
        "sets": [{"source": "/src/", "destination": "/dst/", "firstSeen": "2026-12-01T10:00:00Z",
                  "lastComplete": "2026-12-02T10:00:00Z", "lastFailure": "", "failureReason": "",
                  "fileSystem": {"uuid": "", "fsid": "", "device": "0:52", "type": "fuse.fusefat",
                                 "mountPoint": "/media/stick"}}]})";
    RunState state;
    QVERIFY(runStateFromJson(json, state));
    const SetHistory *set = state.findSet(QStringLiteral("/src/"), QStringLiteral("/dst/"));
    QVERIFY(set);
    QCOMPARE(set->lastComplete, QDateTime(QDate(2026, 12, 2), QTime(10, 0), Qt::UTC).toLocalTime());
    QCOMPARE(set->fileSystem.device, QStringLiteral("0:52"));
    QCOMPARE(set->fileSystem.type, QStringLiteral("fuse.fusefat"));
    QCOMPARE(set->fileSystem.mountPoint, QStringLiteral("/media/stick"));
    QCOMPARE(set->fileSystem.source, QString());
    QVERIFY(set->fileSystem.isKnown());
}

QTEST_GUILESS_MAIN(TestRunState)
#include "test_runstate.moc"
