/*
 * Checks the last line of the text statusReport builds for each start trigger, including the extra
 * wording for a missed scheduled run that was made up. Each row builds a RunState with two runs
 * and one set. It splits the report at line feeds and compares the final line. The line before it
 * must open the last-run summary.
 */
#include "runstate.h"
#include "skippedtests.h"
#include "statusreport.h"

#include <QTest>

// The end of folvex-sync --status: the last run, and how it was started, every kind of start
// in its words.
class TestStatusReport : public QObject
{
    Q_OBJECT
private slots:
    void lastRunSaysWhatStartedIt_data();
    void lastRunSaysWhatStartedIt();
};

void TestStatusReport::lastRunSaysWhatStartedIt_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<bool>("madeUp");
    QTest::addColumn<QString>("line");
    QTest::newRow("button") << int(RunTrigger::Button) << false << "  Started by: button";
    QTest::newRow("tray") << int(RunTrigger::Tray) << false << "  Started by: tray";
    QTest::newRow("schedule") << int(RunTrigger::Schedule) << false << "  Started by: schedule";
    QTest::newRow("schedule, made up")
        << int(RunTrigger::Schedule) << true << "  Started by: schedule (made up a missed run)";
    QTest::newRow("folvex-sync") << int(RunTrigger::FolvexSync) << false << "  Started by: folvex-sync";
    QTest::newRow("drive connected") << int(RunTrigger::DriveConnected) << false
                                     << "  Started by: drive connected";
    QTest::newRow("source changed") << int(RunTrigger::SourceChanged) << false
                                    << "  Started by: source changed";
}

void TestStatusReport::lastRunSaysWhatStartedIt()
{
    QFETCH(int, trigger);
    QFETCH(bool, madeUp);
    QFETCH(QString, line);
    const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
    // Runs are held newest first, so the entry under test goes at index 0. The older button run
    // after it shows that only the first entry's trigger reaches the report.
    RunState state;
    RunHistoryEntry older;
    older.trigger = RunTrigger::Button;
    RunHistoryEntry last;
    last.start = now.addSecs(-60);
    last.end = now.addSecs(-30);
    last.trigger = RunTrigger(trigger);
    last.madeUp = madeUp;
    state.runs = {last, older};
    SyncSet set;
    set.source = QStringLiteral("/home/a/");
    set.destination = QStringLiteral("/media/b/");
    const QStringList lines = statusReport(state, {set}, 0, now).split(QLatin1Char('\n'));
    // value() returns an empty string instead of failing when the report has fewer than two lines.
    QVERIFY2(lines.value(lines.size() - 2).startsWith(QStringLiteral("Last run: ended ")),
             qPrintable(lines.join('\n')));
    QCOMPARE(lines.constLast(), line);
}

FOLVEX_TEST_GUILESS_MAIN(TestStatusReport)
#include "test_statusreport.moc"
