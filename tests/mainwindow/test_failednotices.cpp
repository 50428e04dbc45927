#include "form1testbase.h"
#include "runnotices.h"

// Scheduled runs that fail while nobody looks are told by one notification that each newer
// failure replaces, counting the failed runs since the last success.
class TestFailedNotices : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup() { tearDownEach(); }

    void oneNoticeCountsTheFailures_data();
    void oneNoticeCountsTheFailures();
};

void TestFailedNotices::oneNoticeCountsTheFailures_data()
{
    QTest::addColumn<QList<int>>("outcomes"); // of the scheduled runs, in order
    QTest::addColumn<int>("notices");
    QTest::addColumn<int>("counted"); // in the last notice; 0: no count shown
    const QList<int> thirty(30, historyCodeOf(Outcome::DriveMissing));
    QTest::newRow("30 failures in a row") << thirty << 30 << 30;
    QTest::newRow("one failure: no count") << QList<int>{historyCodeOf(Outcome::DriveMissing)} << 1 << 0;
    QTest::newRow("a success starts again")
        << QList<int>{historyCodeOf(Outcome::DriveMissing), historyCodeOf(Outcome::FilesFailed),
                      historyCodeOf(Outcome::Success), historyCodeOf(Outcome::DriveMissing),
                      historyCodeOf(Outcome::WarningDeclined)}
        << 4 << 2;
    QTest::newRow("a cancel counts neither way")
        << QList<int>{historyCodeOf(Outcome::DriveMissing), historyCodeOf(Outcome::Cancelled),
                      historyCodeOf(Outcome::NoSets)}
        << 2 << 2;
}

void TestFailedNotices::oneNoticeCountsTheFailures()
{
    QFETCH(QList<int>, outcomes);
    QFETCH(int, notices);
    QFETCH(int, counted);
    gSettings.enabled = true;
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    for (const int code : outcomes) {
        run.setOutcome(code);
        clock->setNow(gNextSync);
        const qsizetype before = finished.size();
        f.tmrSyncTick();
        QVERIFY(finished.size() > before || finished.wait(10000));
        clock->advanceSeconds(1);
        f.tmrSyncTick();
    }
    // Every one of them replaces the one before: one stands on the desktop.
    QCOMPARE(runNotices.size(), notices);
    QCOMPARE(notifications, runNotices);
    const QString last = runNotices.constLast().second;
    const QString countLine = QStringLiteral("runs have failed since the last successful one.");
    if (counted == 0)
        QVERIFY2(!last.contains(countLine), qPrintable(last));
    else
        QVERIFY2(last.endsWith(QString::number(counted) + QLatin1Char(' ') + countLine), qPrintable(last));
}

QTEST_MAIN(TestFailedNotices)
#include "settingsrecord.h"
#include "test_failednotices.moc"
