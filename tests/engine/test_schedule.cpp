/*
 * Checks nextSyncAfter, which takes a moment and timing settings and returns the next sync moment,
 * against a table of cases: fixed intervals in minutes, and a weekday with a time, including days,
 * hours and minutes out of their usual ranges. main sets TZ before the application exists, so
 * every local time follows Europe/Berlin. initTestCase then checks the zone's offsets, and the
 * daylight saving tests skip themselves when that check fails. Every expected value is a local
 * wall-clock QDateTime built by at(), so rows compare exactly against the result.
 */
#include "clock.h"
#include "globals.h"
#include "schedule.h"
#include "settingsrecord.h"
#include "tempconfig.h"

#include <QTest>

namespace {

// Builds a local-time moment; seconds default to zero and milliseconds are always zero, so a row
// can compare exactly with a result whose milliseconds were dropped.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Settings for a run every given number of minutes; the other fields keep TimingSettings'
// defaults.
TimingSettings recursiveTiming(int minutes)
{
    TimingSettings timing;
    timing.recursive = true;
    timing.recursiveMinutes = minutes;
    return timing;
}

// Settings for a run on a day at hour:minute; the values go in unchecked, so rows can pass hours,
// minutes and days outside their usual ranges.
TimingSettings specifiedTiming(int day, int hour, int minute)
{
    TimingSettings timing;
    timing.recursive = false;
    timing.specified = SpecifiedTime{day, hour, minute};
    return timing;
}

// Day numbers as the specified time takes them: 0 is every day, and 1 to 7 run Monday to Sunday,
// as the rows' dates bear out (2026-03-02 is a Monday).
enum Day { EveryDay = 0, Monday = 1, Thursday = 4, Friday = 5, Saturday = 6, Sunday = 7 };

} // namespace

// Registers TimingSettings with the meta-type system, so addColumn and QFETCH can carry it through
// data rows.
Q_DECLARE_METATYPE(TimingSettings)

class TestSchedule : public QObject
{
    Q_OBJECT

    bool m_berlinTime = false;

private slots:
    // Both offsets must match: a zone stuck at a single offset would fail the summer and winter
    // rows for reasons that have nothing to do with the schedule.
    void initTestCase()
    {
        // main() chose Europe/Berlin; where the zone data is missing the daylight saving
        // cases cannot be checked.
        m_berlinTime =
            at(2026, 1, 15, 12, 0).offsetFromUtc() == 3600 && at(2026, 7, 15, 12, 0).offsetFromUtc() == 7200;
    }

    // 2026-03-04 is a Wednesday; no daylight saving change falls between the moments of
    // this table.
    void nextSync_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<TimingSettings>("timing");
        QTest::addColumn<QDateTime>("expected");

        // Intervals are added to now as it is, seconds included: 10:14:59 plus 15 minutes is
        // 10:29:59, and 23:50:10 plus 20 minutes rolls into the next date.
        QTest::newRow("every 15 minutes keeps the seconds")
            << at(2026, 3, 4, 10, 14, 59) << recursiveTiming(15) << at(2026, 3, 4, 10, 29, 59);
        QTest::newRow("every 20 minutes over midnight")
            << at(2026, 3, 4, 23, 50, 10) << recursiveTiming(20) << at(2026, 3, 5, 0, 10, 10);
        // A zero or negative interval falls back to seven days from now, so the check in nextSync
        // that the result lies after now still holds.
        QTest::newRow("every 0 minutes waits a week")
            << at(2026, 3, 4, 10, 14, 59) << recursiveTiming(0) << at(2026, 3, 11, 10, 14, 59);
        QTest::newRow("negative interval waits a week")
            << at(2026, 3, 4, 10, 14, 59) << recursiveTiming(-30) << at(2026, 3, 11, 10, 14, 59);
        // 700 ms past 10:14:59 still gives exactly 10:29:59, so the result drops the milliseconds
        // instead of carrying them.
        QTest::newRow("milliseconds of now are dropped")
            << at(2026, 3, 4, 10, 14, 59).addMSecs(700) << recursiveTiming(15) << at(2026, 3, 4, 10, 29, 59);

        // A time later today is taken today; a time equal to now counts as passed, so the result
        // is always strictly later than now.
        QTest::newRow("every day, before the time")
            << at(2026, 3, 4, 9, 0) << specifiedTiming(EveryDay, 10, 0) << at(2026, 3, 4, 10, 0);
        QTest::newRow("every day, a second before the time")
            << at(2026, 3, 4, 9, 59, 59) << specifiedTiming(EveryDay, 10, 0) << at(2026, 3, 4, 10, 0);
        QTest::newRow("every day, at the time: tomorrow")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(EveryDay, 10, 0) << at(2026, 3, 5, 10, 0);
        QTest::newRow("every day, after the time: tomorrow")
            << at(2026, 3, 4, 11, 0) << specifiedTiming(EveryDay, 10, 0) << at(2026, 3, 5, 10, 0);
        QTest::newRow("every day, over the month's end")
            << at(2026, 2, 28, 11, 0) << specifiedTiming(EveryDay, 10, 0) << at(2026, 3, 1, 10, 0);

        // Weekday rows pick the next date on that weekday, today only while its time is still
        // ahead: from Wednesday the 4th, Monday 08:30 is the 9th.
        QTest::newRow("Monday, called on Wednesday")
            << at(2026, 3, 4, 12, 0) << specifiedTiming(Monday, 8, 30) << at(2026, 3, 9, 8, 30);
        QTest::newRow("Monday, called on Monday before")
            << at(2026, 3, 2, 8, 0) << specifiedTiming(Monday, 8, 30) << at(2026, 3, 2, 8, 30);
        QTest::newRow("Monday, called on Monday after")
            << at(2026, 3, 2, 9, 0) << specifiedTiming(Monday, 8, 30) << at(2026, 3, 9, 8, 30);
        QTest::newRow("Saturday, called on Saturday before")
            << at(2026, 3, 7, 7, 0) << specifiedTiming(Saturday, 8, 0) << at(2026, 3, 7, 8, 0);
        QTest::newRow("Saturday, called on Sunday")
            << at(2026, 3, 8, 12, 0) << specifiedTiming(Saturday, 8, 0) << at(2026, 3, 14, 8, 0);
        QTest::newRow("Sunday, called on Sunday after")
            << at(2026, 3, 8, 9, 0) << specifiedTiming(Sunday, 8, 0) << at(2026, 3, 15, 8, 0);
        QTest::newRow("Sunday, called on Saturday")
            << at(2026, 3, 7, 12, 0) << specifiedTiming(Sunday, 8, 0) << at(2026, 3, 8, 8, 0);
        // 2026-12-31 is a Thursday, so the next Friday is the following day, in the next year.
        QTest::newRow("Friday, over the year's end")
            << at(2026, 12, 31, 12, 0) << specifiedTiming(Friday, 8, 0) << at(2027, 1, 1, 8, 0);
        QTest::newRow("Thursday, called on Thursday at the time")
            << at(2026, 3, 5, 8, 0) << specifiedTiming(Thursday, 8, 0) << at(2026, 3, 12, 8, 0);

        // Minutes and hours beyond their ranges are added onto the day's start: 10:75 is 11:15,
        // and 24:30 is 00:30 of the day after.
        QTest::newRow("minutes carry into hours")
            << at(2026, 3, 4, 9, 0) << specifiedTiming(EveryDay, 10, 75) << at(2026, 3, 4, 11, 15);
        QTest::newRow("24:30 every day is tomorrow 00:30")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(EveryDay, 24, 30) << at(2026, 3, 5, 0, 30);
        // An overflowing time shifts the weekday too: Monday 25:00 is Tuesday 01:00, so from
        // Wednesday the 4th the next one is Tuesday the 10th.
        QTest::newRow("Monday 25:00 is the Tuesday after")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(Monday, 25, 0) << at(2026, 3, 10, 1, 0);
        QTest::newRow("Monday 25:00 on Monday: that Tuesday")
            << at(2026, 3, 2, 23, 0) << specifiedTiming(Monday, 25, 0) << at(2026, 3, 3, 1, 0);
        QTest::newRow("23:59 plus 1 minute is midnight")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(EveryDay, 23, 60) << at(2026, 3, 5, 0, 0);
        // The time counts from the start of each qualifying day, so an every-day 48:00 is always
        // some midnight; from 10:00 on the 4th the earliest one ahead is the 5th at 00:00.
        QTest::newRow("48 hours every day: the next midnight")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(EveryDay, 48, 0) << at(2026, 3, 5, 0, 0);
        // Overflow from the day before counts as well: 24:30 of the 3rd is 00:30 of the 4th, which
        // is still ahead at 00:10.
        QTest::newRow("24:30 every day, called at 00:10: today 00:30")
            << at(2026, 3, 4, 0, 10) << specifiedTiming(EveryDay, 24, 30) << at(2026, 3, 4, 0, 30);
        QTest::newRow("48 hours every day, called just after midnight: the next midnight")
            << at(2026, 3, 4, 0, 0, 1) << specifiedTiming(EveryDay, 48, 0) << at(2026, 3, 5, 0, 0);
        // Monday the 2nd at 25:00 lands on Tuesday the 3rd at 01:00, which is ahead of 00:30.
        QTest::newRow("Monday 25:00 on Tuesday before 01:00: that Tuesday")
            << at(2026, 3, 3, 0, 30) << specifiedTiming(Monday, 25, 0) << at(2026, 3, 3, 1, 0);
        QTest::newRow("Monday 25:00 on Tuesday after 01:00: the Tuesday after")
            << at(2026, 3, 3, 1, 30) << specifiedTiming(Monday, 25, 0) << at(2026, 3, 10, 1, 0);
        // Sunday the 8th at 25:00 wraps past the week's end onto Monday the 9th at 01:00.
        QTest::newRow("Sunday 25:00 lands on Monday, over the week's end")
            << at(2026, 3, 9, 0, 30) << specifiedTiming(Sunday, 25, 0) << at(2026, 3, 9, 1, 0);
        // Saturday the 28th at 48:00 is Monday the 2nd at 00:00, already passed at 00:10, so the
        // result is the following Monday.
        QTest::newRow("Saturday 48:00 on Monday after midnight: the Monday after")
            << at(2026, 3, 2, 0, 10) << specifiedTiming(Saturday, 48, 0) << at(2026, 3, 9, 0, 0);
        // Friday the 6th at 24:00 is exactly now, Saturday the 7th at 00:00, and counts as passed.
        QTest::newRow("Friday 24:00 at that very moment: a week on")
            << at(2026, 3, 7, 0, 0) << specifiedTiming(Friday, 24, 0) << at(2026, 3, 14, 0, 0);
        // 170 hours is seven days and two hours: Thursday 26 February plus 170 hours is Thursday
        // the 5th at 02:00, the first such moment after now.
        QTest::newRow("Thursday at 170 hours is the Thursday after, at 02:00")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(Thursday, 170, 0) << at(2026, 3, 5, 2, 0);
        // 1000 weeks and 2 hours: the whole weeks drop out, leaving Monday 02:00 on the 9th rather
        // than a date years ahead.
        QTest::newRow("a time of years on is still the next such weekday")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(Monday, 24 * 7 * 1000 + 2, 0) << at(2026, 3, 9, 2, 0);
        // A negative hour counts as 00:00, so from 10:00 the result is tomorrow's midnight.
        QTest::newRow("negative time counts as midnight")
            << at(2026, 3, 4, 10, 0) << specifiedTiming(EveryDay, -5, 0) << at(2026, 3, 5, 0, 0);
        // Negative minutes are subtracted: 10:00 less 30 minutes is 09:30.
        QTest::newRow("negative minutes come off the hours")
            << at(2026, 3, 4, 9, 0) << specifiedTiming(EveryDay, 10, -30) << at(2026, 3, 4, 9, 30);
        // Day numbers outside 1 to 7, above or below, behave like 0, every day.
        QTest::newRow("day 8 counts as every day")
            << at(2026, 3, 4, 9, 0) << specifiedTiming(8, 10, 0) << at(2026, 3, 4, 10, 0);
        QTest::newRow("day -1 counts as every day")
            << at(2026, 3, 4, 11, 0) << specifiedTiming(-1, 10, 0) << at(2026, 3, 5, 10, 0);
    }
    void nextSync()
    {
        QFETCH(QDateTime, now);
        QFETCH(TimingSettings, timing);
        QFETCH(QDateTime, expected);
        const QDateTime next = nextSyncAfter(now, timing);
        QCOMPARE(next, expected);
        // Whatever the row, the result must lie strictly after now.
        QVERIFY(next > now);
    }

    // Europe/Berlin moves to summer time at 2026-03-29 02:00 and back at 2026-10-25 03:00.
    void daylightSaving_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<TimingSettings>("timing");
        QTest::addColumn<QDateTime>("expected");
        // Specified times keep their wall-clock hour across the change, although only 22 real
        // hours pass between 11:00 on the 28th and 10:00 on the 29th.
        QTest::newRow("every day keeps its wall-clock time into summer time")
            << at(2026, 3, 28, 11, 0) << specifiedTiming(EveryDay, 10, 0) << at(2026, 3, 29, 10, 0);
        QTest::newRow("a weekday keeps its wall-clock time into summer time")
            << at(2026, 3, 23, 9, 0) << specifiedTiming(Monday, 8, 30) << at(2026, 3, 30, 8, 30);
        QTest::newRow("every day keeps its wall-clock time into winter time")
            << at(2026, 10, 24, 11, 0) << specifiedTiming(EveryDay, 10, 0) << at(2026, 10, 25, 10, 0);
        // Intervals count elapsed time: 60 minutes after 01:30 standard time is 03:30 summer time,
        // because the clock jumps from 02:00 to 03:00.
        QTest::newRow("an interval counts real minutes over the change")
            << at(2026, 3, 29, 1, 30) << recursiveTiming(60) << at(2026, 3, 29, 3, 30);
    }
    void daylightSaving()
    {
        // Skipped rather than failed when the zone check in initTestCase did not pass.
        if (!m_berlinTime)
            QSKIP("the Europe/Berlin time zone is not available");
        QFETCH(QDateTime, now);
        QFETCH(TimingSettings, timing);
        QFETCH(QDateTime, expected);
        QCOMPARE(nextSyncAfter(now, timing), expected);
    }

    void intervalOverTheChangeIsOneHourLong()
    {
        if (!m_berlinTime)
            QSKIP("the Europe/Berlin time zone is not available");
        const QDateTime now = at(2026, 3, 29, 1, 30);
        // secsTo counts elapsed seconds, so 3600 confirms that the two-hour jump on the clock
        // spans one real hour.
        QCOMPARE(now.secsTo(nextSyncAfter(now, recursiveTiming(60))), 3600);
    }

    // 02:30 does not exist on 2026-03-29: the schedule is where it would have been, 03:30
    // summer time, not an invalid moment.
    void timeInTheSpringGap()
    {
        if (!m_berlinTime)
            QSKIP("the Europe/Berlin time zone is not available");
        const QDateTime now = at(2026, 3, 29, 1, 0);
        const QDateTime next = nextSyncAfter(now, specifiedTiming(EveryDay, 2, 30));
        QVERIFY(next.isValid());
        QVERIFY(next > now);
        QCOMPARE(next, at(2026, 3, 29, 3, 30));
    }
};

int main(int argc, char **argv)
{
    // A zone with daylight saving time, set before anything reads the local time.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestSchedule test;
    // qExec runs initTestCase before the other slots, so m_berlinTime is set before any test reads
    // it.
    return QTest::qExec(&test, argc, argv);
}

#include "test_schedule.moc"
