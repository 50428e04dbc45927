#include "autostarts.h"
#include "drivearrivals.h"
#include "drivestarts.h"
#include "form1testbase.h"

// The running program's side of a drive connected: the run of that drive's sets only, its log
// line, a drive that comes while a run goes on taken when it ends, the desktop told at the
// start and the end while the window is hidden, nothing while automatic runs are off.
class TestDriveStarts : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init()
    {
        setUpEach();
        gSettings.enabled = true;
        gSettings.timing.onDriveConnected = true;
        gSyncSets = {set(1, "/media/a/STICK/one/"), set(2, "/media/a/OTHER/two/"),
                     set(3, "/media/a/STICK/three/")};
    }
    void cleanup() { tearDownEach(); }

    void driveDuringARunIsTakenWhenItEnds();
    void watchFollowsTheSettings_data();
    void watchFollowsTheSettings();

private:
    static SyncSet set(int id, const char *destination)
    {
        return SyncSet{.id = id, .source = QStringLiteral("/home/a/%1/").arg(id), .destination = destination};
    }
};

void TestDriveStarts::driveDuringARunIsTakenWhenItEnds()
{
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    startRun(f, false);
    QVERIFY(run.waitUntilRunning());

    // The stick arrives while the user's run goes on: logged now, run after.
    const QList<SyncSet> onStick{gSyncSets.at(0), gSyncSets.at(2)};
    emit f.autoStarts().driveStarts().arrivals().driveConnected(onStick, QStringLiteral("/media/a/STICK"));
    QVERIFY(logEndsWith(QStringLiteral("Drive connected: /media/a/STICK")));
    QCOMPARE(run.state().calls.load(), 1);
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    finished.clear();
    // Once the ended run has been reported.
    QTRY_COMPARE(run.state().calls.load(), 2);
    QCOMPARE(run.state().sets, onStick);
    QCOMPARE(f.syncCommand().lastTrigger(), SyncTrigger::DriveConnected);
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(notifications.size(), 2);
    QCOMPARE(notifications.at(0).first, DriveStarts::startedSummary());
    QCOMPARE(notifications.at(1).first, DriveStarts::endedSummary());
    QVERIFY(notifications.at(1).second.contains(QStringLiteral("Completed successfully")));
}

void TestDriveStarts::watchFollowsTheSettings_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("option");
    QTest::newRow("both on") << true << true;
    QTest::newRow("automatic runs off") << false << true;
    QTest::newRow("option off") << true << false;
}

void TestDriveStarts::watchFollowsTheSettings()
{
    QFETCH(bool, enabled);
    QFETCH(bool, option);
    gSettings.enabled = enabled;
    gSettings.timing.onDriveConnected = option;
    Form1 &f = makeForm();
    QCOMPARE(f.autoStarts().driveStarts().arrivals().isWatching(), enabled && option);
}

QTEST_MAIN(TestDriveStarts)
#include "test_drivestarts.moc"
