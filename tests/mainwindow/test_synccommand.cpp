/*
 * Checks the synchronize command end to end through Form1. For each run outcome it checks the
 * message box shown, with its text and details, the event-log lines and their order against the
 * box, the next scheduled moment and the sync timer. It then covers the real run on real folders,
 * progress reporting, an outcome box that repeats without waiting, desktop notifications, a run
 * lock held elsewhere, and a run by hand while automatic runs are off. Most tests script the run
 * through run.setOutcome or run.state().body, start it by button, tick or synchronize(), and wait
 * for SyncCommand::finished.
 */
#include "form1testbase.h"
#include "outcome.h"
#include "outcomebox.h"
#include "runerror.h"
#include "settingsrecord.h"
#include "userlock.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <QDir>
#include <QFile>

// Records, with every box, the event-log lines written before it was shown, and lets a test
// look around at that moment.
class LogWatchingBoxes : public ScriptedMessageBoxes
{
public:
    // Holds the config by reference, so the config must outlive this object; every box records how
    // many log lines existed when it was asked for.
    explicit LogWatchingBoxes(const TempConfig &config) : m_config(config) {}
    MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                  MessageButtons buttons) override
    {
        linesBeforeBox.append(m_config.logLines().size());
        return ScriptedMessageBoxes::showWithDetails(text, details, icon, buttons);
    }
    // For boxes that do not wait, onBox runs before the call is handed to the base class, so a
    // test can read the window's state at the very moment the box appears.
    void showWithoutWaiting(const QString &key, const QString &text, const QString &details, MessageIcon icon,
                            const BoxAction &action) override
    {
        linesBeforeBox.append(m_config.logLines().size());
        if (onBox)
            onBox();
        ScriptedMessageBoxes::showWithoutWaiting(key, text, details, icon, action);
    }
    // One entry per box, in the order the boxes were shown.
    QList<qsizetype> linesBeforeBox;
    std::function<void()> onBox;

private:
    const TempConfig &m_config;
};

// The synchronize command with each outcome, on a scripted run and on the real one.
class TestSyncCommand : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup() { tearDownEach(); }

    void outcomes_data();
    void outcomes();
    void errorsBoxListsTheFailedFiles_data();
    void errorsBoxListsTheFailedFiles();
    void countsAreLoggedWhenOnlyChangedFilesAreCopied();
    void noSetsWithTheRealRun();
    void realFolderSet();
    void runWorksOnASnapshot();
    void progressReachesTheWindowWithoutFlooding();
    void outcomeBoxHoldsNoLaterRun();
    void unexpectedErrorBoxWaitsForNobody();
    void desktopNotification_data();
    void desktopNotification();
    void runLockHeldElsewhere();
    void noSetsBoxLeadsToTheSets_data();
    void noSetsBoxLeadsToTheSets();
    void scheduledRunWithTheLockHeldElsewhere();
    void runByHandWhileDisabledLeavesItDisabled();

private:
    // Keeps what follows the first " - " of each log line and drops what stands before it; later
    // separators, as in the stop lines, stay in place.
    QStringList logTail() const
    {
        QStringList tails;
        for (const QString &line : config->logLines())
            tails << line.section(QStringLiteral(" - "), 1);
        return tails;
    }
    static QString errorsMessage()
    {
        return QStringLiteral(
            "Folvex encountered errors while performing the synchronization operation.\r\n\r\n"
            "Your files may not have been fully synchronized.");
    }
};

// Each row gives the run's end code, how many files fail, the one box text expected (empty for
// none) and the log lines written after the start line. Code 0 shows no box, and codes -2, -3 and
// 53 share the generic errors text.
void TestSyncCommand::outcomes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("endLines");
    const QString stop = QStringLiteral("Stop synchronization operation - ");
    const QString error = QStringLiteral("Error occured while synchronizing - ");
    QTest::newRow("0 success") << 0 << 0 << QString()
                               << QStringList{stop + "Synchronization operation completed successfully"};
    QTest::newRow("1 cancelled") << 1 << 0 << "The synchronization operation has been cancelled by the user."
                                 << QStringList{stop + "Synchronization cancelled by user"};
    QTest::newRow("2 no sets") << 2 << 0
                               << "No synchronization sets detected. Folvex did not synchronize your files."
                               << QStringList{error + "No synchronization sets detected"};
    QTest::newRow("-1 warning declined")
        << -1 << 0 << "The synchronization operation has been cancelled by the user due to a warning."
        << QStringList{error + "Synchronization cancelled by user due to warning"};
    QTest::newRow("-2 drive check declined")
        << -2 << 0 << errorsMessage() << QStringList{error + "Unexpected error(s) encountered"};
    QTest::newRow("-3 drive missing")
        << -3 << 0 << errorsMessage() << QStringList{error + "Unexpected error(s) encountered"};
    QTest::newRow("53 run-time error")
        << 53 << 0 << errorsMessage() << QStringList{error + "Unexpected error(s) encountered"};
    // A files-failed run logs one line per file, then the count, then the generic summary.
    QTest::newRow("3 files failed") << 3 << 2 << errorsMessage()
                                    << QStringList{
                                           error + "Could not copy /s/a0 to /d/a0 - Permission denied",
                                           error + "Could not copy /s/a1 to /d/a1 - Permission denied",
                                           "2 files could not be copied",
                                           error + "Unexpected error(s) encountered"};
}

void TestSyncCommand::outcomes()
{
    QFETCH(int, code);
    QFETCH(int, failures);
    QFETCH(QString, message);
    QFETCH(QStringList, endLines);
    boxes.reset();
    LogWatchingBoxes watching(*config);
    QList<CopyResult> failed;
    for (int i = 0; i < failures; ++i)
        failed.append({QStringLiteral("/s/a%1").arg(i), QStringLiteral("/d/a%1").arg(i),
                       QStringLiteral("Permission denied")});
    run.setOutcome(code, failed);
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    // Captured inside onBox, these hold the timer state and next moment as they stood when the box
    // appeared.
    bool tickingAtBox = false;
    QDateTime nextSyncAtBox;
    watching.onBox = [&] {
        tickingAtBox = child<QTimer>("tmrSync")->isActive();
        nextSyncAtBox = gNextSync;
    };

    child<QPushButton>("cmdForceSynchronization")->click();
    QVERIFY(waitForRunEnd(finished));

    if (message.isEmpty()) {
        QVERIFY(watching.shown().isEmpty());
    } else {
        QCOMPARE(watching.texts(), QStringList{message});
        QCOMPARE(watching.shown()[0].icon, MessageIcon::Information);
        QCOMPARE(watching.shown()[0].buttons, MessageButtons::Ok);
        // The box waits for nobody, and comes after the end of the run is logged, the next
        // run scheduled and the tick going again.
        QCOMPARE(watching.shown()[0].key, OutcomeBox::key());
        // The start line and every end line are written before the box: for the files-failed row
        // that is 1 + 4 = 5.
        QCOMPARE(watching.linesBeforeBox, QList<qsizetype>{1 + endLines.size()});
        QVERIFY(tickingAtBox);
        QCOMPARE(nextSyncAtBox, start.addSecs(15 * 60));
    }
    // The log holds the start line, then the row's end lines, and nothing after them.
    QCOMPARE(logTail(), QStringList{"Start synchronization operation"} + endLines);
    QCOMPARE(gNextSync, start.addSecs(15 * 60));
    QVERIFY(child<QTimer>("tmrSync")->isActive());
}

// Rows give the code, the failures and how many are listed. The details list at most 300 files, so
// 1234 failures list 300 and end with "... and 934 more file(s) not copied.".
void TestSyncCommand::errorsBoxListsTheFailedFiles_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("listed");
    QTest::newRow("no failure") << -3 << 0 << 0;
    QTest::newRow("one") << 3 << 1 << 1;
    QTest::newRow("two") << 3 << 2 << 2;
    QTest::newRow("three hundred") << 3 << 300 << 300;
    QTest::newRow("more than three hundred") << 3 << 1234 << 300;
}

void TestSyncCommand::errorsBoxListsTheFailedFiles()
{
    QFETCH(int, code);
    QFETCH(int, failures);
    QFETCH(int, listed);
    QList<CopyResult> failed;
    QStringList lines;
    for (int i = 0; i < failures; ++i) {
        failed.append({QStringLiteral("/s/a%1").arg(i), QStringLiteral("/d/b%1").arg(i),
                       QStringLiteral("No space left on device")});
        if (i < listed)
            lines.append(QStringLiteral("Could not copy /s/a%1 to /d/b%1 - No space left on device").arg(i));
    }
    // The surplus line appears only when some failures go unlisted.
    if (failures > listed)
        lines.append(QStringLiteral("... and %1 more file(s) not copied.").arg(failures - listed));
    // The count heads the list: the size of the failure is seen before any line of it.
    if (failures == 1)
        lines.prepend(QStringLiteral("1 file could not be copied\n"));
    else if (failures > 1)
        lines.prepend(QStringLiteral("%1 files could not be copied\n").arg(failures));
    run.setOutcome(code, failed);
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    child<QPushButton>("cmdForceSynchronization")->click();
    QVERIFY(waitForRunEnd(finished));

    QCOMPARE(boxes->texts(), QStringList{errorsMessage()});
    // For the no-failure row nothing is added, so the details are expected to be empty.
    QCOMPARE(boxes->shown()[0].details, lines.join(QLatin1Char('\n')));
}

// With changedOnly set, a counts line of 12 copied and 19988 unchanged files stands between the
// start and stop lines.
void TestSyncCommand::countsAreLoggedWhenOnlyChangedFilesAreCopied()
{
    SyncOutcome outcome;
    outcome.changedOnly = true;
    outcome.files = {12, 19988};
    run.state().outcome = outcome;
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    child<QPushButton>("cmdForceSynchronization")->click();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(logTail(),
             (QStringList{"Start synchronization operation", "12 file(s) copied, 19988 file(s) unchanged",
                          "Stop synchronization operation - Synchronization operation completed "
                          "successfully"}));
}

// The form is built directly, with no tray, instead of through makeForm; with no sets configured,
// synchronize ends with the no-sets box and log line.
void TestSyncCommand::noSetsWithTheRealRun()
{
    Form1Options options;
    options.trayAvailable = [] { return false; };
    form = std::make_unique<Form1>(options);
    QSignalSpy finished(&form->syncCommand(), &SyncCommand::finished);
    form->synchronize();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(boxes->texts(),
             QStringList{"No synchronization sets detected. Folvex did not synchronize your files."});
    QCOMPARE(logTail(),
             (QStringList{"Start synchronization operation",
                          "Error occured while synchronizing - No synchronization sets detected"}));
}

// Two files in a real source folder are copied to a real destination. The status labels end on the
// last file handled, b.txt, and the progress bar ends full at its range of 1.
void TestSyncCommand::realFolderSet()
{
    const QString source = config->root() + QStringLiteral("/source/");
    const QString destination = config->root() + QStringLiteral("/destination/");
    config->writeFile(source + "a.txt", "alpha");
    config->writeFile(source + "b.txt", "beta");
    QDir().mkpath(destination);
    SyncSet set;
    set.id = 1;
    set.source = source;
    set.destination = destination;
    gSyncSets = {set};

    Form1Options options;
    options.trayAvailable = [] { return false; };
    form = std::make_unique<Form1>(options);
    QSignalSpy finished(&form->syncCommand(), &SyncCommand::finished);
    form->synchronize();
    QVERIFY(waitForRunEnd(finished));

    QCOMPARE(TempConfig::readFile(destination + "a.txt"), QByteArray("alpha"));
    QCOMPARE(TempConfig::readFile(destination + "b.txt"), QByteArray("beta"));
    QVERIFY(boxes->texts().isEmpty());
    QCOMPARE(logTail(), (QStringList{"Start synchronization operation",
                                     "Stop synchronization operation - Synchronization operation completed "
                                     "successfully"}));
    QCOMPARE(child<QLabel>("lblSyncStatusSource")->text(), source + "b.txt");
    QCOMPARE(child<QLabel>("lblSyncStatusDestination")->text(), destination + "b.txt");
    QCOMPARE(child<QLabel>("lblSyncStatusPercent")->text(), QStringLiteral("100% Completed."));
    QCOMPARE(child<QProgressBar>("pbarSyncStatus")->maximum(), 1);
    QCOMPARE(child<QProgressBar>("pbarSyncStatus")->value(), 1);
}

// The run keeps the sets it was given at its start: clearing gSyncSets while the run is held still
// leaves it with the first set.
void TestSyncCommand::runWorksOnASnapshot()
{
    SyncSet first;
    first.id = 1;
    first.source = QStringLiteral("/s/one");
    first.destination = QStringLiteral("/d/one");
    gSyncSets = {first};
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    // The settings dialog may replace the sets while the run goes on.
    gSyncSets.clear();
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(run.state().sets, QList<SyncSet>{first});
}

// The body reports 20000 files in a row. The labels must show only the last one, and the progress
// signal must fire fewer than 2000 times, so the window is not updated once per file.
void TestSyncCommand::progressReachesTheWindowWithoutFlooding()
{
    constexpr int FileCount = 20000;
    run.state().body = [](SyncHost &host, const std::atomic<bool> *) {
        // A range of 3, a final value of 2 and a percent text must reach the bar and the label
        // after the flood of file reports.
        host.setProgressRange(3);
        for (int i = 0; i < FileCount; ++i)
            host.setCurrentFile(QStringLiteral("/s/%1").arg(i), QStringLiteral("/d/%1").arg(i));
        host.setProgressValue(2);
        host.setPercentText(QStringLiteral("66% Completed."));
    };
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    QSignalSpy progress(&f.syncCommand(), &SyncCommand::progress);
    f.synchronize();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(child<QLabel>("lblSyncStatusSource")->text(), QStringLiteral("/s/%1").arg(FileCount - 1));
    QCOMPARE(child<QLabel>("lblSyncStatusDestination")->text(), QStringLiteral("/d/%1").arg(FileCount - 1));
    QCOMPARE(child<QLabel>("lblSyncStatusPercent")->text(), QStringLiteral("66% Completed."));
    QCOMPARE(child<QProgressBar>("pbarSyncStatus")->maximum(), 3);
    QCOMPARE(child<QProgressBar>("pbarSyncStatus")->value(), 2);
    // The window picks the progress up at its own pace, not once per file.
    QVERIFY2(progress.count() < FileCount / 10, qPrintable(QString::number(progress.count())));
}

// Four scheduled runs all end with a missing drive while the outcome box stands open under one
// key. The box is shown again after each run: plain for the first, then counting 2 and 3 runs
// since it was first shown. Once the user closes it before the fourth run, its text is plain
// again.
void TestSyncCommand::outcomeBoxHoldsNoLaterRun()
{
    gSettings.enabled = true;
    run.setOutcome(historyCodeOf(Outcome::DriveMissing));
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    const QStringList texts{errorsMessage(), OutcomeBox::text(errorsMessage(), 2),
                            OutcomeBox::text(errorsMessage(), 3), errorsMessage()};
    for (int runs = 1; runs <= 4; ++runs) {
        // The user reads the box only before the fourth run.
        if (runs == 4)
            boxes->closeBox(OutcomeBox::key());
        // Each scheduled moment comes while the box of the last run stands open.
        clock->setNow(gNextSync);
        f.tmrSyncTick();
        QVERIFY(waitForRunEnd(finished));
        finished.clear();
        QCOMPARE(run.state().calls.load(), runs);
        QCOMPARE(boxes->shown().size(), runs);
        QCOMPARE(boxes->shown().constLast().key, OutcomeBox::key());
        QCOMPARE(boxes->shown().constLast().text, texts[runs - 1]);
        QVERIFY(boxes->isOpen(OutcomeBox::key()));
        // A tick one second after each run moves the window past the run's view before the next
        // moment comes.
        clock->advanceSeconds(1);
        f.tmrSyncTick();
    }
    // Each of the four runs logs its own error line, whether a box was open or not.
    QCOMPARE(config->logLines().filter(QStringLiteral("Unexpected error(s) encountered")).size(), 4);
    QVERIFY(
        OutcomeBox::text(errorsMessage(), 2)
            .endsWith(QStringLiteral("\r\n\r\n2 runs have not completed successfully since this message was "
                                     "first shown; it tells of the latest.")));
}

// An error reported through host.reportError opens a warning box that does not wait. The run goes
// on to its end, which adds the generic errors box, so two boxes stand.
void TestSyncCommand::unexpectedErrorBoxWaitsForNobody()
{
    run.setOutcome(57);
    run.state().body = [](SyncHost &host, const std::atomic<bool> *) {
        host.reportError(RunError{ErrorNumber::DeviceIo, QStringLiteral("Input/output error")});
    };
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.synchronize();
    QVERIFY(waitForRunEnd(finished));
    // The run's own box does not hold it: both boxes stand, and the run's end is logged.
    const QList<ScriptedMessageBoxes::Shown> shown = boxes->shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("An unexpected error has occured. 57 - Input/output error"));
    QVERIFY(!shown[0].key.isEmpty());
    QCOMPARE(shown[0].icon, MessageIcon::Warning);
    QCOMPARE(shown[1].text, errorsMessage());
    QVERIFY(boxes->isOpen(shown[0].key));
    // The log line joins error number 57 and the system's text.
    QVERIFY(logTail().contains(
        QStringLiteral("Unexpected error has occured - 57 - Input/output error - Folvex")));
    QCOMPARE(logTail().constLast(),
             QStringLiteral("Error occured while synchronizing - Unexpected error(s) encountered"));
}

// Only a failed or declined scheduled run with the window hidden or minimized notifies; a success,
// a cancel, a shown window or a run by hand does not.
void TestSyncCommand::desktopNotification_data()
{
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<QString>("window"); // shown, hidden or minimized
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("notified");
    QTest::newRow("scheduled, hidden, files failed")
        << true << "hidden" << historyCodeOf(Outcome::FilesFailed) << true;
    QTest::newRow("scheduled, minimized, drive missing")
        << true << "minimized" << historyCodeOf(Outcome::DriveMissing) << true;
    QTest::newRow("scheduled, hidden, warning declined")
        << true << "hidden" << historyCodeOf(Outcome::WarningDeclined) << true;
    QTest::newRow("scheduled, hidden, success")
        << true << "hidden" << historyCodeOf(Outcome::Success) << false;
    QTest::newRow("scheduled, hidden, cancelled")
        << true << "hidden" << historyCodeOf(Outcome::Cancelled) << false;
    QTest::newRow("scheduled, shown, files failed")
        << true << "shown" << historyCodeOf(Outcome::FilesFailed) << false;
    QTest::newRow("by hand, hidden, files failed")
        << false << "hidden" << historyCodeOf(Outcome::FilesFailed) << false;
}

void TestSyncCommand::desktopNotification()
{
    QFETCH(bool, scheduled);
    QFETCH(QString, window);
    QFETCH(int, code);
    QFETCH(bool, notified);
    gSettings.enabled = true;
    const QList<CopyResult> failed{
        {QStringLiteral("/s/a"), QStringLiteral("/d/a"), QStringLiteral("Permission denied")}};
    // Only the files-failed rows pass a failed file, so only their notice can end with the count.
    run.setOutcome(code, code == historyCodeOf(Outcome::FilesFailed) ? failed : QList<CopyResult>());
    Form1 &f = makeForm();
    f.show();
    f.ShowForm1();
    if (window == QLatin1String("hidden"))
        f.HideForm1();
    if (window == QLatin1String("minimized")) {
        // Without a notification area hiding minimizes.
        trayAvailable = false;
        f.HideForm1();
    }
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    // The row's scheduled flag chooses between a scheduled run and a run by hand.
    startRun(f, scheduled);
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(notifications.size(), notified ? 1 : 0);
    if (notified) {
        QCOMPARE(notifications[0].first, QStringLiteral("Folvex: synchronization failed"));
        // The notice begins with the outcome message up to its first carriage return.
        QVERIFY2(notifications[0].second.startsWith(
                     outcomeReport(runEndOfHistoryCode(code)).message.section(QLatin1Char('\r'), 0, 0)),
                 qPrintable(notifications[0].second));
        if (code == historyCodeOf(Outcome::FilesFailed))
            QVERIFY(notifications[0].second.endsWith(QStringLiteral("1 file(s) not copied.")));
    }
}

// Only the no-sets outcome offers the sets action beside OK.
void TestSyncCommand::noSetsBoxLeadsToTheSets_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no sets: offered") << historyCodeOf(Outcome::NoSets) << true;
    QTest::newRow("errors: not offered") << historyCodeOf(Outcome::DriveMissing) << false;
    QTest::newRow("declined: not offered") << historyCodeOf(Outcome::WarningDeclined) << false;
}

void TestSyncCommand::noSetsBoxLeadsToTheSets()
{
    QFETCH(int, code);
    QFETCH(bool, offered);
    run.setOutcome(code);
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    QSignalSpy requested(&f, &Form1::setsRequested);
    f.synchronize();
    QVERIFY(waitForRunEnd(finished));
    const QList<ScriptedMessageBoxes::Shown> shown = boxes->shown();
    QCOMPARE(shown.size(), 1);
    // The text stays as it was; the button beside OK is new.
    QCOMPARE(shown[0].text, outcomeReport(runEndOfHistoryCode(code)).message);
    QCOMPARE(shown[0].action, offered ? SyncCommand::setsActionCaption() : QString());
    // Pressing the action on a box that has none emits nothing, so requested stays at 0 for the
    // other rows.
    boxes->pressAction(shown[0].key);
    QCOMPARE(requested.count(), offered ? 1 : 0);
}

// With the run lock held elsewhere, a run by hand shows the another-run box and stops there: no
// log line, not busy, gSyncing off and the run body never called. Once the lock is released, the
// same button runs normally.
void TestSyncCommand::runLockHeldElsewhere()
{
    UserLock otherRun(runLockName());
    QVERIFY(otherRun.tryLock());
    Form1 &f = makeForm();
    child<QPushButton>("cmdForceSynchronization")->click();
    QCOMPARE(boxes->texts(), QStringList{SyncCommand::anotherRunMessage()});
    QVERIFY(config->logLines().isEmpty());
    QVERIFY(!f.syncCommand().isBusy());
    QVERIFY(!gSyncing);
    QCOMPARE(run.state().calls.load(), 0);

    otherRun.unlock();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    child<QPushButton>("cmdForceSynchronization")->click();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(run.state().calls.load(), 1);
}

// A scheduled run that finds the lock held is skipped without a word: no box and no log line. The
// next moment is set 15 minutes after start, as the status label shows.
void TestSyncCommand::scheduledRunWithTheLockHeldElsewhere()
{
    UserLock otherRun(runLockName());
    QVERIFY(otherRun.tryLock());
    gSettings.enabled = true;
    Form1 &f = makeForm();
    gNextSync = QDateTime(start.date(), QTime(10, 14, 30));
    f.tmrSyncTick();
    // Nobody asked for this run: no box; the next one is scheduled instead.
    QVERIFY(boxes->texts().isEmpty());
    QVERIFY(config->logLines().isEmpty());
    QCOMPARE(run.state().calls.load(), 0);
    QCOMPARE(gNextSync, start.addSecs(15 * 60));
    QCOMPARE(child<QLabel>("lblSyncStatus")->text(),
             QStringLiteral("15 minutes until the next synchronization."));
}

// With automatic runs off, a run by hand leaves the running view and the tick timer on until the
// next tick. That tick shows the disabled state, frees the buttons and stops both timers;
// changeSyncState(true) brings the countdown and the timer back.
void TestSyncCommand::runByHandWhileDisabledLeavesItDisabled()
{
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.synchronize();
    QVERIFY(waitForRunEnd(finished));
    // The run's view stays until the next tick, as with automatic runs on.
    QCOMPARE(child<QLabel>("lblSyncStatus")->text(),
             QStringLiteral("Folvex is currently synchronizing your files."));
    QVERIFY(child<QTimer>("tmrSync")->isActive());

    clock->advanceSeconds(1);
    f.tmrSyncTick();
    QCOMPARE(child<QLabel>("lblSyncState")->text(), QStringLiteral("Folvex is currently disabled."));
    QCOMPARE(child<QLabel>("lblSyncStatus")->text(), QStringLiteral("Folvex has been disabled."));
    QVERIFY(!gSyncing);
    QVERIFY(child<QPushButton>("cmdForceSynchronization")->isEnabled());
    QVERIFY(!child<QPushButton>("cmdCancelSynchronization")->isEnabled());
    QVERIFY(child<QAction>("mnuSysForceSynchronization")->isEnabled());
    // Nothing ticks any more, so no scheduled run can start.
    QVERIFY(!child<QTimer>("tmrSync")->isActive());
    QVERIFY(!child<QTimer>("tmrSyncAnim")->isActive());

    // Enabling brings the countdown back at once.
    f.changeSyncState(true);
    QVERIFY(
        child<QLabel>("lblSyncStatus")->text().endsWith(QStringLiteral(" until the next synchronization.")));
    QVERIFY(child<QTimer>("tmrSync")->isActive());
}

QTEST_MAIN(TestSyncCommand)
#include "test_synccommand.moc"
