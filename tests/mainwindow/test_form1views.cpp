/*
 * Builds a Form1 through the base class's makeForm, drives it with a settable clock and a run
 * object that can be held and released, and reads its child widgets, timers and actions by object
 * name. The tests set the shared gSettings, and sometimes gNextSync or trayAvailable, before or
 * after makeForm, so the form is either built with those values or meets them at its next tick.
 * Most checks follow the scheduled path: tmrSyncTick compares now with gNextSync, then either
 * counts down, starts the run or renews the schedule. After a run, the view stays on
 * "synchronizing" until a later tick.
 */
#include "form1testbase.h"
#include "helpviewer.h"
#include "iconview.h"
#include "pictures.h"
#include "settingsrecord.h"
#include "systray.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// The main window's views, its one-second tick, the animation, showing and hiding, and
// its menus.
class TestForm1Views : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup()
    {
        // Test bodies install help observers that capture their own local lists by reference, so
        // the observer is cleared before those lists go out of scope.
        setHelpObserver(nullptr);
        tearDownEach();
    }

    void disabledViewAfterLoad();
    void enabledViewShowsCountdownAtOnce();
    void disablingStopsTheCountdown();
    void savedSettingsStartTheScheduleAgain();
    void tickCountsDown();
    void tickStartsTheDueRun();
    void tickRenewsAMissedSchedule();
    void synchronizingViewUntilTheNextTick();
    void animationStepsThroughTwelveFrames();
    void hideAndShowFollowTheTrayMenu();
    void minimizingHides();
    void minimizingWithADialogOpenRestores();
    void withoutTrayHidingMinimizes();
    void lostNotificationAreaShowsTheHiddenWindow();
    void menuEntries_data();
    void menuEntries();
    void trayDefaultEntryAndPicture();
    void mainMenuOpensAtButtonCentre();
    void menuEntriesAskForOtherWindows();
    void f1AnywhereInTheWindowOpensItsHelp();

private:
    QString statusText() const { return child<QLabel>("lblSyncStatus")->text(); }
    // Equal cache keys mean the view holds the very icon data Pictures hands out. A redrawn
    // look-alike would not match.
    bool shows(const char *name, const QIcon &icon) const
    {
        return child<IconView>(name)->icon().cacheKey() == icon.cacheKey();
    }
};

void TestForm1Views::disabledViewAfterLoad()
{
    Form1 &f = makeForm();
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Folvex"));
    // The frame size is fixed, so the whole frame must come to exactly 399 × 363.
    QCOMPARE(f.frameGeometry().size(), QSize(399, 363));
    QCOMPARE(child<QLabel>("lblSyncState")->text(), QStringLiteral("Folvex is currently disabled."));
    QVERIFY(child<IconView>("imgSyncStateDisabled")->isVisible());
    QVERIFY(!child<IconView>("imgSyncStateEnabled")->isVisible());
    QVERIFY(shows("picSyncAnim", Pictures::stateIcon(false)));
    QCOMPARE(statusText(), QStringLiteral("Folvex has been disabled."));
    QCOMPARE(child<QLabel>("lblSyncStatusPercent")->text(), QStringLiteral("0% completed."));
    QCOMPARE(child<QProgressBar>("pbarSyncStatus")->value(), 0);
    QVERIFY(child<QPushButton>("cmdForceSynchronization")->isEnabled());
    QVERIFY(!child<QPushButton>("cmdCancelSynchronization")->isEnabled());
    QVERIFY(child<QPushButton>("cmdMenu")->isEnabled());
    QCOMPARE(child<QPushButton>("cmdForceSynchronization")->text(),
             QStringLiteral("&Force Synchronization Now"));
    QCOMPARE(child<QPushButton>("cmdCancelSynchronization")->text(),
             QStringLiteral("&Cancel Synchronization"));
    QCOMPARE(child<QPushButton>("cmdMenu")->text(), QStringLiteral("&Menu >"));
    // With the form disabled, neither timer runs and no run has been asked for.
    QVERIFY(!child<QTimer>("tmrSync")->isActive());
    QVERIFY(!child<QTimer>("tmrSyncAnim")->isActive());
    QCOMPARE(run.state().calls.load(), 0);
}

void TestForm1Views::enabledViewShowsCountdownAtOnce()
{
    gSettings.enabled = true;
    Form1 &f = makeForm();
    QCOMPARE(child<QLabel>("lblSyncState")->text(), QStringLiteral("Folvex is currently enabled."));
    // The form is never shown here, so visibility is checked relative to the form rather than on
    // screen.
    QVERIFY(!child<IconView>("imgSyncStateDisabled")->isVisibleTo(&f));
    QVERIFY(child<IconView>("imgSyncStateEnabled")->isVisibleTo(&f));
    QCOMPARE(statusText(), QStringLiteral("15 minutes until the next synchronization."));
    // Enabled at load, the first run is planned 15 minutes from start, and the countdown text is
    // written at once, without waiting for a tick.
    QCOMPARE(gNextSync, start.addSecs(15 * 60));
    QVERIFY(child<QTimer>("tmrSync")->isActive());
    QCOMPARE(run.state().calls.load(), 0);
}

void TestForm1Views::disablingStopsTheCountdown()
{
    gSettings.enabled = true;
    Form1 &f = makeForm();
    // Disabling stops tmrSync. Enabling again plans a fresh 15-minute countdown.
    f.changeSyncState(false);
    QCOMPARE(statusText(), QStringLiteral("Folvex has been disabled."));
    QVERIFY(!child<QTimer>("tmrSync")->isActive());
    f.changeSyncState(true);
    QCOMPARE(statusText(), QStringLiteral("15 minutes until the next synchronization."));
    QVERIFY(child<QTimer>("tmrSync")->isActive());
}

// Saved settings start the schedule again from the clock's present moment, before the
// countdown is written from it.
void TestForm1Views::savedSettingsStartTheScheduleAgain()
{
    gSettings.enabled = true;
    Form1 &f = makeForm();
    // The clock is moved 120.7 s past start. The expected gNextSync is start plus exactly 120 s
    // and 30 minutes, so the extra 700 ms are not carried into the schedule.
    clock->setNow(start.addSecs(120).addMSecs(700));
    gSettings.timing.recursiveMinutes = 30;
    f.applySettings(true);
    QCOMPARE(gNextSync, start.addSecs(120 + 30 * 60));
    QCOMPARE(statusText(), QStringLiteral("30 minutes until the next synchronization."));

    gSettings.timing.recursive = false;
    gSettings.timing.specified = {0, 10, 0};
    f.applySettings(true);
    // start lies after 10:00 on its own day, so the next 10:00 falls on the following day.
    QCOMPARE(gNextSync, QDateTime(start.date().addDays(1), QTime(10, 0)));
}

void TestForm1Views::tickCountsDown()
{
    gSettings.enabled = true;
    Form1 &f = makeForm();
    // The clock still stands at start, which the expected values in this class place at 10:14:59.
    // Against 10:15:40 the minute difference is 1, which gives "1 minute".
    gNextSync = QDateTime(start.date(), QTime(10, 15, 40));
    f.tmrSyncTick();
    QCOMPARE(statusText(), QStringLiteral("1 minute until the next synchronization."));
    clock->setNow(start.addDays(2).addSecs(3 * 3600 + 4 * 60));
    // The next run is set 2 days, 3 hours and 4 minutes after the new now, which is the 3064
    // minutes also checked in the countdown test.
    gNextSync = clock->now().addDays(2).addSecs(3 * 3600 + 4 * 60);
    f.tmrSyncTick();
    QCOMPARE(statusText(), QStringLiteral("2 days, 3 hours, 4 minutes until the next synchronization."));
    QCOMPARE(run.state().calls.load(), 0);
}

void TestForm1Views::tickStartsTheDueRun()
{
    gSettings.enabled = true;
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    gNextSync = QDateTime(start.date(), QTime(10, 15, 40));
    // 10:15:00 and 10:15:40 are in the same minute, so the difference is 0 and the tick starts the
    // run.
    clock->setNow(QDateTime(start.date(), QTime(10, 15, 0)));
    f.tmrSyncTick();
    QVERIFY(run.waitUntilRunning());
    QCOMPARE(statusText(), QStringLiteral("Folvex is currently synchronizing your files."));
    QVERIFY(gSyncing);
    // tmrSync is stopped for as long as the run is in progress.
    QVERIFY(!child<QTimer>("tmrSync")->isActive());
    QVERIFY(config->logLines().constLast().endsWith(" - Start synchronization operation"));
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(run.state().calls.load(), 1);
}

void TestForm1Views::tickRenewsAMissedSchedule()
{
    gSettings.enabled = true;
    Form1 &f = makeForm();
    // 10:13:30 is one minute before start, so the difference is -1. The tick plans a new run 15
    // minutes from now instead of running late, and it writes no log line.
    gNextSync = QDateTime(start.date(), QTime(10, 13, 30));
    f.tmrSyncTick();
    QCOMPARE(gNextSync, start.addSecs(15 * 60));
    QCOMPARE(statusText(), QStringLiteral("15 minutes until the next synchronization."));
    QCOMPARE(run.state().calls.load(), 0);
    QVERIFY(config->logLines().isEmpty());
}

void TestForm1Views::synchronizingViewUntilTheNextTick()
{
    gSettings.enabled = true;
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    // A forced run from the button goes through the same run object, which is held so the view can
    // be inspected mid-run.
    child<QPushButton>("cmdForceSynchronization")->click();
    QVERIFY(run.waitUntilRunning());

    auto checkSynchronizingView = [&] {
        QCOMPARE(child<QLabel>("lblSyncStatus1")->text(), QStringLiteral("Synchronizing:"));
        QCOMPARE(child<QLabel>("lblSyncStatus2")->text(), QStringLiteral("to:"));
        QCOMPARE(statusText(), QStringLiteral("Folvex is currently synchronizing your files."));
        QVERIFY(!child<QPushButton>("cmdForceSynchronization")->isEnabled());
        QVERIFY(child<QPushButton>("cmdCancelSynchronization")->isEnabled());
        QVERIFY(!child<QPushButton>("cmdMenu")->isEnabled());
        QVERIFY(!child<QAction>("mnuSysForceSynchronization")->isEnabled());
        QVERIFY(child<QTimer>("tmrSyncAnim")->isActive());
        QVERIFY(gSyncing);
    };
    checkSynchronizingView();
    QVERIFY(!child<QTimer>("tmrSync")->isActive());

    // With start at 10:14:59, moving the clock 121 s makes the run end at 10:17:00. Adding 15
    // minutes gives the 10:32:00 expected below.
    clock->advanceSeconds(121);
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    // The run has ended, yet the synchronizing view stays until the next tick. Only tmrSync has
    // restarted.
    checkSynchronizingView();
    QVERIFY(child<QTimer>("tmrSync")->isActive());
    // The next run is counted from the moment this one ended.
    QCOMPARE(gNextSync, QDateTime(start.date(), QTime(10, 32, 0)));

    clock->advanceSeconds(1);
    // At 10:17:01 the tick brings back the idle view. From minute 10:17 to 10:32 is the 15 minutes
    // shown.
    f.tmrSyncTick();
    QVERIFY(!gSyncing);
    QCOMPARE(child<QLabel>("lblSyncStatus1")->text(), QString());
    QCOMPARE(child<QLabel>("lblSyncStatus2")->text(), QString());
    QVERIFY(child<QPushButton>("cmdForceSynchronization")->isEnabled());
    QVERIFY(!child<QPushButton>("cmdCancelSynchronization")->isEnabled());
    QVERIFY(child<QPushButton>("cmdMenu")->isEnabled());
    QVERIFY(child<QAction>("mnuSysForceSynchronization")->isEnabled());
    QVERIFY(!child<QTimer>("tmrSyncAnim")->isActive());
    QCOMPARE(child<QLabel>("lblSyncStatusPercent")->text(), QStringLiteral("0% completed."));
    QCOMPARE(statusText(), QStringLiteral("15 minutes until the next synchronization."));
}

void TestForm1Views::animationStepsThroughTwelveFrames()
{
    // Enabled: the idle view after the run shows frame 0, not the picture of the disabled state.
    gSettings.enabled = true;
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    QCOMPARE(f.animationFrame(), 0);
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    // Fourteen ticks from frame 0 run up to 11, wrap to 0, and stop at 2, which is the position
    // checked at the end.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2}) {
        f.tmrSyncAnimTick();
        QCOMPARE(f.animationFrame(), expected);
        QVERIFY(shows("picSyncAnim", Pictures::animationFrame(expected)));
    }
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    // One second later, the first tick after the run draws the idle picture.
    clock->advanceSeconds(1);
    f.tmrSyncTick();
    QVERIFY(shows("picSyncAnim", Pictures::animationFrame(0)));
    // The idle view shows frame 0 without resetting the position: the next run goes on.
    QCOMPARE(f.animationFrame(), 2);
}

void TestForm1Views::hideAndShowFollowTheTrayMenu()
{
    Form1 &f = makeForm();
    f.show();
    // Called after show() so the tray menu's Show and Hide entries are set for a visible window.
    f.ShowForm1();
    QVERIFY(!child<QAction>("mnuSysShow")->isEnabled());
    QVERIFY(child<QAction>("mnuSysHide")->isEnabled());
    // Show and Hide in the tray menu are always enabled opposite to each other, following the
    // window's visibility. mnuMenuHide in the main menu hides the window too.
    child<QAction>("mnuSysHide")->trigger();
    QVERIFY(!f.isVisible());
    QVERIFY(child<QAction>("mnuSysShow")->isEnabled());
    QVERIFY(!child<QAction>("mnuSysHide")->isEnabled());
    child<QAction>("mnuSysShow")->trigger();
    QVERIFY(f.isVisible());
    QVERIFY(!f.isMinimized());
    QVERIFY(!child<QAction>("mnuSysShow")->isEnabled());
    child<QAction>("mnuMenuHide")->trigger();
    QVERIFY(!f.isVisible());
}

void TestForm1Views::minimizingHides()
{
    Form1 &f = makeForm();
    f.show();
    f.ShowForm1();
    f.setWindowState(Qt::WindowMinimized);
    // Polled, since the window is not expected to disappear at the moment setWindowState returns.
    QTRY_VERIFY(!f.isVisible());
    QVERIFY(child<QAction>("mnuSysShow")->isEnabled());
    f.ShowForm1();
    QVERIFY(f.isVisible());
    QVERIFY(!f.isMinimized());
}

void TestForm1Views::minimizingWithADialogOpenRestores()
{
    Form1 &f = makeForm();
    f.ShowForm1();
    QDialog dialog(&f);
    dialog.setModal(true);
    dialog.show();
    f.setWindowState(Qt::WindowMinimized);
    // The dialog would keep the notification area from answering: nothing could bring it back.
    QTRY_VERIFY(!f.isMinimized());
    QVERIFY(f.isVisible());
    // The window stays visible, so Show remains disabled.
    QVERIFY(!child<QAction>("mnuSysShow")->isEnabled());
}

void TestForm1Views::withoutTrayHidingMinimizes()
{
    // With no notification area, hiding cannot go to the tray, so HideForm1 minimizes the window
    // instead.
    trayAvailable = false;
    Form1 &f = makeForm();
    f.show();
    f.ShowForm1();
    QVERIFY(!f.sysTray().isShown());
    f.HideForm1();
    QVERIFY(f.isVisible());
    QVERIFY(f.isMinimized());
    // The tray appears later: the icon is added at the next look, and hiding hides again.
    // The looks are a timer's, fired here instead of waited for.
    auto *retry = f.sysTray().findChild<QTimer *>(QStringLiteral("tmrTrayRetry"));
    QVERIFY(retry);
    QVERIFY(retry->isActive());
    QCOMPARE(retry->interval(), 3000);
    // invokeMethod emits the timer's timeout signal at once, so the check runs without the 3000 ms
    // wait.
    QVERIFY(QMetaObject::invokeMethod(retry, "timeout"));
    QVERIFY(!f.sysTray().isShown());
    trayAvailable = true;
    // Making the tray available alone shows nothing. The icon only appears at the next check.
    QVERIFY(!f.sysTray().isShown());
    QVERIFY(QMetaObject::invokeMethod(retry, "timeout"));
    QVERIFY(f.sysTray().isShown());
    // Once the icon is shown, the retry timer stops.
    QVERIFY(!retry->isActive());
    f.ShowForm1();
    f.HideForm1();
    QVERIFY(!f.isVisible());
}

void TestForm1Views::lostNotificationAreaShowsTheHiddenWindow()
{
    Form1 &f = makeForm();
    f.show();
    f.ShowForm1();
    f.HideForm1();
    QVERIFY(!f.isVisible());
    // While the area is there nothing changes.
    f.sysTray().checkNotificationArea();
    QVERIFY(!f.isVisible());
    // The area goes: the window is looked after without being asked.
    trayAvailable = false;
    // No check is called here, so the window reappears only through the form's own periodic check,
    // which the test polls for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(f.isVisible(), 10000);
    QVERIFY(!f.isMinimized());
    QVERIFY(!child<QAction>("mnuSysShow")->isEnabled());
    // A new area takes the icon again, and so the window can hide into it.
    trayAvailable = true;
    QTRY_VERIFY_WITH_TIMEOUT(f.sysTray().isShown(), 10000);
    f.HideForm1();
    QVERIFY(!f.isVisible());
}

void TestForm1Views::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // Each entry is objectName=text, listed in menu order. Separators have empty text. The Help
    // entry carries the submenu's action, which has no object name.
    QTest::newRow("mnuMenu") << "mnuMenu"
                             << QStringList{"mnuMenuCancel=&Cancel",
                                            "mnuMenuLine1=",
                                            "=&Help",
                                            "mnuMenuLine2=",
                                            "mnuMenuAdvSettings=Ad&vanced Settings...",
                                            "mnuMenuSettings=&Settings...",
                                            "mnuMenuHistory=&Run History...",
                                            "mnuMenuRestore=R&estore...",
                                            "mnuMenuLine3=",
                                            "mnuMenuHide=H&ide Folvex",
                                            "mnuMenuLine4=",
                                            "mnuMenuExit=E&xit Folvex"};
    QTest::newRow("mnuMenuHelp") << "mnuMenuHelp"
                                 << QStringList{"mnuMenuHelpAbout=&About Folvex",
                                                "mnuMenuHelpHelp=Folvex &Help"};
    QTest::newRow("mnuSys") << "mnuSys"
                            << QStringList{"mnuSysExit=E&xit Folvex",
                                           "mnuSysLine1=",
                                           "mnuSysShow=&Show Folvex",
                                           "mnuSysHide=H&ide Folvex",
                                           "mnuSysLine2=",
                                           "mnuSysForceSynchronization=&Force Synchronization Now",
                                           "mnuSysRestore=&Restore...",
                                           "mnuSysLine3=",
                                           "mnuSysCancel=&Cancel Menu"};
}

void TestForm1Views::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    makeForm();
    QStringList actual;
    // The menu is found by the object name taken from the data row.
    for (const QAction *action : child<QMenu>(qPrintable(menu))->actions())
        actual << action->objectName() + QLatin1Char('=') + action->text();
    QCOMPARE(actual, entries);
}

void TestForm1Views::trayDefaultEntryAndPicture()
{
    gSettings.advanced.quickSync = true;
    Form1 &f = makeForm();
    auto *trayMenu = child<QMenu>("mnuSys");
    // With QuickSync on, the tray menu's default entry is the forced run.
    QCOMPARE(trayMenu->defaultAction(), child<QAction>("mnuSysForceSynchronization"));
    QCOMPARE(f.sysTray().icon().toolTip(), QStringLiteral("Folvex"));
    // At load the icon shows the normal picture, whatever QuickSync says.
    QCOMPARE(f.sysTray().icon().icon().cacheKey(), Pictures::trayIcon(false).cacheKey());
    QVERIFY(f.sysTray().isShown());

    gSettings.advanced.quickSync = false;
    // Turning QuickSync off moves the default entry to Show. Turning it on again also swaps in the
    // QuickSync tray picture.
    f.setQuickSyncTrayImage(false);
    QCOMPARE(trayMenu->defaultAction(), child<QAction>("mnuSysShow"));
    gSettings.advanced.quickSync = true;
    f.setQuickSyncTrayImage(true);
    QCOMPARE(trayMenu->defaultAction(), child<QAction>("mnuSysForceSynchronization"));
    QCOMPARE(f.sysTray().icon().icon().cacheKey(), Pictures::trayIcon(true).cacheKey());
}

void TestForm1Views::mainMenuOpensAtButtonCentre()
{
    Form1 &f = makeForm();
    f.show();
    // mapToGlobal needs the window placed on screen, so the test waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto *button = child<QPushButton>("cmdMenu");
    button->click();
    auto *menu = child<QMenu>("mnuMenu");
    QTRY_VERIFY(menu->isVisible());
    // The menu's top-left corner lands on the button's centre, in global coordinates.
    QCOMPARE(menu->pos(), button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2)));
    // Closed so that the open popup does not carry over into the next test.
    menu->close();
}

void TestForm1Views::menuEntriesAskForOtherWindows()
{
    Form1 &f = makeForm();
    QList<std::pair<QWidget *, qint32>> helpRequests;
    setHelpObserver([&](QWidget *owner, qint32 number) { helpRequests.append({owner, number}); });
    QSignalSpy settings(&f, &Form1::settingsRequested);
    QSignalSpy advanced(&f, &Form1::advancedSettingsRequested);
    QSignalSpy about(&f, &Form1::aboutRequested);
    child<QAction>("mnuMenuSettings")->trigger();
    child<QAction>("mnuMenuAdvSettings")->trigger();
    child<QAction>("mnuMenuHelpAbout")->trigger();
    // The Help entry goes to the help observer with the form as owner and number 0. The other
    // entries emit the form's request signals.
    child<QAction>("mnuMenuHelpHelp")->trigger();
    // Both Cancel entries only close their menus: no signal fires, no help opens and the form does
    // not exit.
    child<QAction>("mnuMenuCancel")->trigger();
    child<QAction>("mnuSysCancel")->trigger();
    QCOMPARE(settings.count(), 1);
    QCOMPARE(advanced.count(), 1);
    QCOMPARE(about.count(), 1);
    QCOMPARE(helpRequests.size(), 1);
    QCOMPARE(helpRequests[0].first, &f);
    QCOMPARE(helpRequests[0].second, 0);
    QVERIFY(!f.hasExited());
}

void TestForm1Views::f1AnywhereInTheWindowOpensItsHelp()
{
    Form1 &f = makeForm();
    QList<qint32> helpRequests;
    setHelpObserver([&](QWidget *, qint32 number) { helpRequests.append(number); });
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // Wherever the focus is: on the window, or on any of its buttons.
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_F1);
    // F1 asks for help number 2, unlike the 0 used by the menu's Help entry.
    QCOMPARE(helpRequests, QList<qint32>{2});
    for (const char *name : {"cmdForceSynchronization", "cmdMenu"}) {
        auto *button = child<QPushButton>(name);
        button->setFocus();
        // The key event goes straight to the focused button, so the F1 press has to reach the
        // window's help from the child as well.
        QTest::sendKeyEvent(QTest::Click, button, Qt::Key_F1, QString(), Qt::NoModifier);
    }
    QCOMPARE(helpRequests, (QList<qint32>{2, 2, 2}));
}

QTEST_MAIN(TestForm1Views)
#include "test_form1views.moc"
