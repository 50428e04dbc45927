#include "countdown.h"
#include "form1testbase.h"
#include "runnotices.h"
#include "runstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A question of a run the schedule started waits for its answer only so long; then its set
// is left out and the run goes on. A run the user started waits for him.
class TestUnattendedQuestion : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init()
    {
        setUpEach();
        folders = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { tearDownEach(); }

    void questionWaitsAtMostTheLimit_data();
    void questionWaitsAtMostTheLimit();

private:
    // Set 1 copies into a folder that is not there (an unplugged disk), set 2 is healthy.
    void makeSets()
    {
        const QString root = folders->path();
        QDir().mkpath(root + QStringLiteral("/src"));
        for (const char *name : {"one.txt", "two.txt"}) {
            QFile file(root + QStringLiteral("/src/") + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QDir().mkpath(root + QStringLiteral("/healthy"));
        SyncSet unplugged;
        unplugged.id = 1;
        unplugged.source = root + QStringLiteral("/src/one.txt");
        unplugged.destination = root + QStringLiteral("/unplugged/");
        SyncSet healthy;
        healthy.id = 2;
        healthy.source = root + QStringLiteral("/src/two.txt");
        healthy.destination = root + QStringLiteral("/healthy/");
        gSyncSets = {unplugged, healthy};
    }

    std::unique_ptr<QTemporaryDir> folders;
};

void TestUnattendedQuestion::questionWaitsAtMostTheLimit_data()
{
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<int>("limit"); // minutes; 0 waits for ever
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("givesUp");

    QTest::newRow("scheduled, hidden: gives up after the limit") << true << 10 << true << true;
    QTest::newRow("scheduled, shown: gives up, no notification") << true << 3 << false << true;
    QTest::newRow("scheduled, limit 0: waits for ever") << true << 0 << true << false;
    QTest::newRow("forced: waits for the user") << false << 10 << false << false;
}

void TestUnattendedQuestion::questionWaitsAtMostTheLimit()
{
    QFETCH(bool, scheduled);
    QFETCH(int, limit);
    QFETCH(bool, hidden);
    QFETCH(bool, givesUp);
    makeSets();
    gSettings.enabled = true;
    gSettings.timing.recursive = true;
    gSettings.timing.recursiveMinutes = 15;
    gSettings.advanced.answerWaitMinutes = limit;
    Form1 &f = makeForm(realSyncRunner());
    if (!hidden)
        f.ShowForm1();
    boxes->holdQuestions(true);

    int noticesWhileWaiting = -1;
    bool heldBeforeTheLimit = false;
    bool heldLong = false;
    boxes->whileHeld = [&](const QString &) {
        noticesWhileWaiting = int(runNotices.size());
        // Just short of the limit (or an hour on): the question still waits.
        clock->advanceSeconds(limit > 0 ? limit * 60 - 61 : 3600);
        QTest::qWait(1500); // the question looks at the clock every second
        heldBeforeTheLimit = !boxes->heldQuestion().isEmpty();
        if (!givesUp) {
            clock->advanceSeconds(24 * 3600);
            QTest::qWait(1500);
            heldLong = !boxes->heldQuestion().isEmpty();
            boxes->answerHeld(MessageAnswer::No);
            return;
        }
        clock->advanceSeconds(61);
    };
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    startRun(f, scheduled);
    QVERIFY(waitForRunEnd(finished));
    QVERIFY(heldBeforeTheLimit);
    const SyncOutcome &outcome = f.syncCommand().lastOutcome();
    const QString healthyCopy = folders->path() + QStringLiteral("/healthy/two.txt");
    if (!givesUp) {
        QVERIFY(heldLong);
        QCOMPARE(boxes->withdrawnCount(), 0);
        QCOMPARE(outcome.end.outcome, Outcome::WarningDeclined);
        QVERIFY(!QFile::exists(healthyCopy));
        return;
    }

    // Set 1 is left out and named; set 2 is copied.
    QCOMPARE(boxes->withdrawnCount(), 1);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QVERIFY(QFile::exists(healthyCopy));
    QVERIFY(!QDir(folders->path() + QStringLiteral("/unplugged")).exists());
    QCOMPARE(outcome.skippedSets.size(), 1);
    QCOMPARE(outcome.skippedSets.first().number, 1);
    QVERIFY(outcome.skippedSets.first().unanswered);
    const QString skippedLine = skippedSetLogText(outcome.skippedSets.first());
    QVERIFY2(config->logLines().join(QLatin1Char('\n')).contains(skippedLine), qPrintable(skippedLine));
    const RunState history = loadRunState(currentMoment(), nullptr, false);
    const SetHistory *kept = history.findSet(gSyncSets[0].source, gSyncSets[0].destination);
    QVERIFY(kept);
    QVERIFY2(kept->failureReason.startsWith(QStringLiteral("Skipped: nobody answered in time")),
             qPrintable(kept->failureReason));

    // Hidden: one notification while it waits, which the failure's then replaces.
    QCOMPARE(noticesWhileWaiting, hidden ? 1 : 0);
    QCOMPARE(notifications, runNotices);
    QCOMPARE(runNotices.size(), hidden ? 2 : 0);
    if (hidden) {
        QCOMPARE(runNotices[0].first, waitingNoticeSummary());
        QVERIFY2(runNotices[0].second.startsWith(QStringLiteral("Set 1: ") + gSyncSets[0].source),
                 qPrintable(runNotices[0].second));
        QVERIFY2(runNotices[1].second.contains(skippedLine), qPrintable(runNotices[1].second));
    }

    // The schedule goes on from the run's end, and the next run comes on time.
    QCOMPARE(minuteDifference(currentMoment(), gNextSync), 15);
    clock->setNow(gNextSync);
    f.tmrSyncTick();
    QVERIFY(f.syncCommand().isBusy());
    boxes->holdQuestions(false);
    QVERIFY(finished.wait(10000));
}

QTEST_MAIN(TestUnattendedQuestion)
#include "settingsrecord.h"
#include "test_unattendedquestion.moc"
