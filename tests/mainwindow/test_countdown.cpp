/*
 * Checks two free functions: countdownText, which turns a minute count into the status sentence,
 * and minuteDifference, which counts whole minutes between two times. Each test slot reads one row
 * at a time from its _data table through QFETCH and compares the result exactly.
 */
#include "countdown.h"

#include <QTest>

class TestCountdown : public QObject
{
    Q_OBJECT
private slots:
    void countdownText_data();
    void countdownText();
    void minuteDifference_data();
    void minuteDifference();
};

void TestCountdown::countdownText_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << qint64(1) << "1 minute until the next synchronization.";
    QTest::newRow("2") << qint64(2) << "2 minutes until the next synchronization.";
    // Past an hour the hours come first, and the minutes stay even when they are zero. "minute" is
    // singular for 0 and 1 and plural from 2 on.
    QTest::newRow("60") << qint64(60) << "1 hour, 0 minute until the next synchronization.";
    QTest::newRow("61") << qint64(61) << "1 hour, 1 minute until the next synchronization.";
    QTest::newRow("1439") << qint64(1439) << "23 hours, 59 minutes until the next synchronization.";
    // At 1440 minutes the hour part is left out when it is zero, but the minute part is still
    // shown.
    QTest::newRow("1440") << qint64(1440) << "1 day, 0 minute until the next synchronization.";
    QTest::newRow("1500") << qint64(1500) << "1 day, 1 hour, 0 minute until the next synchronization.";
    // 3064 = 2 × 1440 + 3 × 60 + 4, which gives 2 days, 3 hours and 4 minutes.
    QTest::newRow("3064") << qint64(3064) << "2 days, 3 hours, 4 minutes until the next synchronization.";
    QTest::newRow("0") << qint64(0) << "0 minute until the next synchronization.";
}

void TestCountdown::countdownText()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    QCOMPARE(::countdownText(minutes), text);
}

void TestCountdown::minuteDifference_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<qint64>("difference");
    const QDate day(2024, 3, 4);
    // Seconds are dropped from both ends before subtracting: 10:14 to 10:15 is 1, although only 41
    // seconds lie between.
    QTest::newRow("seconds dropped") << QDateTime(day, QTime(10, 14, 59)) << QDateTime(day, QTime(10, 15, 40))
                                     << qint64(1);
    QTest::newRow("same minute") << QDateTime(day, QTime(10, 15, 0)) << QDateTime(day, QTime(10, 15, 40))
                                 << qint64(0);
    // A target in an earlier minute gives a negative count rather than zero.
    QTest::newRow("earlier minute") << QDateTime(day, QTime(10, 15, 0)) << QDateTime(day, QTime(10, 14, 59))
                                    << qint64(-1);
    // 1 minute to midnight, plus 1440 for the whole day between, plus 1 minute after the second
    // midnight, gives 1442.
    QTest::newRow("over midnight") << QDateTime(day, QTime(23, 59, 30))
                                   << QDateTime(day.addDays(2), QTime(0, 1, 0)) << qint64(1442);
}

void TestCountdown::minuteDifference()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(qint64, difference);
    QCOMPARE(::minuteDifference(from, to), difference);
}

QTEST_GUILESS_MAIN(TestCountdown)
#include "test_countdown.moc"
