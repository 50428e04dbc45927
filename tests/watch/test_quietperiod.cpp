#include "clock.h"
#include "quietperiod.h"
#include "skippedtests.h"

#include <QSignalSpy>
#include <QTest>

// When a set copied soon after its changes runs, over a timeline of changes looked at every
// second: once its source has been quiet for the quiet time, and, while the changes never
// pause that long, still, but at most once per quiet time.
class TestQuietPeriod : public QObject
{
    Q_OBJECT
private slots:
    void runsFollowTheChanges_data();
    void runsFollowTheChanges();
};

void TestQuietPeriod::runsFollowTheChanges_data()
{
    QTest::addColumn<QList<int>>("changes"); // seconds from the start
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<int>>("runs"); // the seconds at which the set is due
    QTest::newRow("one change") << QList<int>{0} << 200 << QList<int>{60};
    QTest::newRow("a burst") << QList<int>{0, 10, 40} << 200 << QList<int>{100};
    QTest::newRow("two bursts") << QList<int>{0, 10, 200, 210} << 400 << QList<int>{70, 270};
    QList<int> endless;
    for (int second = 0; second <= 600; second += 20)
        endless << second;
    QTest::newRow("changes every 20 s for 10 minutes")
        << endless << 800 << QList<int>{120, 260, 400, 540, 660};
    QTest::newRow("nothing changes") << QList<int>{} << 300 << QList<int>{};
}

void TestQuietPeriod::runsFollowTheChanges()
{
    QFETCH(QList<int>, changes);
    QFETCH(int, end);
    QFETCH(QList<int>, runs);
    const QDateTime start(QDate(2026, 5, 1), QTime(9, 0));
    MockClock clock(start);
    setClock(&clock);
    QuietPeriod quiet(60);
    QList<int> due;
    connect(&quiet, &QuietPeriod::due, this, [&] { due << int(start.secsTo(clock.now())); });
    for (int second = 0; second <= end; ++second) {
        clock.setNow(start.addSecs(second));
        if (changes.contains(second))
            quiet.noteChange();
        quiet.check();
    }
    setClock(nullptr);
    QCOMPARE(due, runs);
    QVERIFY(!quiet.isWaiting());
}

FOLVEX_TEST_GUILESS_MAIN(TestQuietPeriod)
#include "test_quietperiod.moc"
