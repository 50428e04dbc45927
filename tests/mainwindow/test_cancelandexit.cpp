/*
 * Tests how Form1 cancels a run, asks the run's own questions, starts QuickSync from the tray and
 * ends the program. Each test builds the window with makeForm and drives a scripted run, either
 * through run.state().body or by holding it with holdRuns until releaseRun. It answers message
 * boxes with scripted or real boxes. It then checks the box texts, log lines, run calls and the
 * exitCompleted signal. CancelQuestionBoxes and GuiGivesWay together widen the window in which the
 * run could read a cancel request before the user has answered.
 */
#include "form1testbase.h"
#include "guimessageboxes.h"
#include "helpviewer.h"
#include "settingsrecord.h"
#include "systray.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <sched.h>
#include <unistd.h>

// Lets the run's thread, once woken, go on before the GUI thread's next line: both on one
// processor, the GUI thread in the idle class, which any woken thread preempts. Without it
// the run reads its cancel request so late that the order in which the cancel command
// opens the gate and sets the request shows only once in many thousand runs.
class GuiGivesWay
{
public:
    // On the run's thread, before it waits.
    void joinProcessor() { ::sched_setaffinity(0, sizeof m_processor, &m_processor); }
    // On the GUI thread, just before the answer is given.
    void giveWay()
    {
        // The kernel thread id lets restoreGui, called on the run's thread, address the GUI
        // thread. The GUI thread's processor set is saved here so it can be put back later.
        m_gui = ::gettid();
        ::sched_getaffinity(0, sizeof m_guiProcessors, &m_guiProcessors);
        ::sched_setaffinity(0, sizeof m_processor, &m_processor);
        // SCHED_IDLE takes priority 0, which the zeroed sched_param supplies.
        const sched_param none{};
        ::sched_setscheduler(0, SCHED_IDLE, &none);
    }
    // On the run's thread, once it has read what it wanted.
    void restoreGui()
    {
        // Stays 0 unless giveWay ran. Acting on id 0 would change the calling run thread instead,
        // and would apply a processor set that was never filled.
        if (m_gui == 0)
            return;
        // Undoes both changes giveWay made, addressing the GUI thread by its saved id.
        const sched_param none{};
        ::sched_setscheduler(m_gui, SCHED_OTHER, &none);
        ::sched_setaffinity(m_gui, sizeof m_guiProcessors, &m_guiProcessors);
    }

    // Picks the lowest-numbered processor this thread may run on. For example, if the allowed set
    // is {2, 3, 5}, m_processor becomes {2}.
    GuiGivesWay()
    {
        cpu_set_t allowed;
        // Cleared first so that m_processor is left empty when the allowed set cannot be read.
        CPU_ZERO(&m_processor);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &m_processor);
                return;
            }
        }
    }

private:
    // The single processor that both threads share while the GUI gives way.
    cpu_set_t m_processor;
    cpu_set_t m_guiProcessors;
    pid_t m_gui = 0;
};

// Answers like ScriptedMessageBoxes; while the cancel question is open it lets the run go
// on to its cancel check and gives it time to (wrongly) get past it before answering.
class CancelQuestionBoxes : public ScriptedMessageBoxes
{
public:
    // Keeps the scripted answers, but for the cancel question it first lets the blocked run thread
    // read its cancel state while the question is still unanswered.
    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override
    {
        // Combined with AND, so a single call off the GUI thread leaves the flag false for good.
        shownOnGuiThread = shownOnGuiThread && QThread::currentThread() == qApp->thread();
        if (text == SyncCommand::cancelQuestion()) {
            // Wakes the run thread waiting in acquire. The 100 ms sleep then gives it time to
            // reach its cancel check before any answer exists.
            questionOpen.release();
            QThread::msleep(100);
            gui.giveWay();
        }
        return ScriptedMessageBoxes::show(text, icon, buttons);
    }
    QSemaphore questionOpen;
    GuiGivesWay gui;
    bool shownOnGuiThread = true;
};

// Cancelling a run, the run's own questions, QuickSync, and ending the program.
class TestCancelAndExit : public Form1TestBase
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function and cleanup after it.
    void init() { setUpEach(); }
    void cleanup() { tearDownEach(); }

    void cancelWaitsForTheAnswer_data();
    void cancelWaitsForTheAnswer();
    void runQuestionsAndErrorsOnTheGuiThread();
    void quickSyncDoubleClickRuns();
    void quickSyncOffShowsTheWindow();
    void exitRefusedDuringRun();
    void exitRightAfterTheRun();
    void exitClosesHelpAndOtherWindows();
    void exitFromHiddenWindowAndCloseBox_data();
    void exitFromHiddenWindowAndCloseBox();
    void endProgramStopsTheRunFirst();
    void endProgramWithTheCancelQuestionOpen();
    void finishBeforeQuitWaitsForTheRun();
};

// One row for each answer to the cancel question.
void TestCancelAndExit::cancelWaitsForTheAnswer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// The run must see a cancel request exactly when the user answered Yes, never earlier.
void TestCancelAndExit::cancelWaitsForTheAnswer()
{
    QFETCH(bool, yes);
    boxes.reset();
    CancelQuestionBoxes answers;
    answers.answerNext(yes ? MessageAnswer::Yes : MessageAnswer::No);
    // Atomic because the run thread writes it and the test thread reads it.
    std::atomic<bool> sawCancel{false};
    ScriptedRunner::State &state = run.state();
    state.body = [&](SyncHost &host, const std::atomic<bool> *) {
        // Moves onto the shared processor before blocking, so giveWay later lets this thread run
        // first.
        answers.gui.joinProcessor();
        answers.questionOpen.acquire();
        sawCancel = host.cancelRequested();
        answers.gui.restoreGui();
        state.outcome.end.outcome = sawCancel ? Outcome::Cancelled : Outcome::Success;
    };
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    // Opens the cancel question, which CancelQuestionBoxes answers with the scripted reply.
    child<QPushButton>("cmdCancelSynchronization")->click();
    QVERIFY(waitForRunEnd(finished));

    QCOMPARE(sawCancel.load(), yes);
    QCOMPARE(answers.shown()[0].icon, MessageIcon::Question);
    QCOMPARE(answers.shown()[0].buttons, MessageButtons::YesNo);
    // A Yes adds a second text after the question; a No leaves the question alone.
    QCOMPARE(answers.texts().size(), yes ? 2 : 1);
    QVERIFY(logEndsWith(yes ? " - Synchronization cancelled by user"
                            : " - Synchronization operation completed successfully"));

    // A cancel belongs to its run only.
    state.body = [&](SyncHost &host, const std::atomic<bool> *) { sawCancel = host.cancelRequested(); };
    // The clock moves on and the window ticks before the next synchronize. The second run then
    // reads its cancel state without any question having been asked, and must find none.
    clock->advanceSeconds(1);
    f.tmrSyncTick();
    f.synchronize();
    QVERIFY(finished.wait(10000));
    QVERIFY(!sawCancel);
}

// Questions and errors raised on the run's thread must be shown on the GUI thread, and the error
// must be logged.
void TestCancelAndExit::runQuestionsAndErrorsOnTheGuiThread()
{
    boxes.reset();
    CancelQuestionBoxes answers;
    answers.answerNext(MessageAnswer::Yes);
    std::atomic<bool> answeredYes{false};
    run.state().body = [&](SyncHost &host, const std::atomic<bool> *) {
        answeredYes = host.askWarning(QStringLiteral("Continue with synchronization?"));
        host.reportError(RunError{53, QStringLiteral("File not found")});
    };
    run.setOutcome(53);
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.synchronize();
    QVERIFY(waitForRunEnd(finished));
    QVERIFY(answeredYes);
    // False if any show call ran off the GUI thread.
    QVERIFY(answers.shownOnGuiThread);
    QCOMPARE(answers.shown()[0].icon, MessageIcon::Warning);
    QCOMPARE(answers.shown()[0].buttons, MessageButtons::YesNo);
    QCOMPARE(answers.texts().mid(1, 1), QStringList{"An unexpected error has occured. 53 - File not found"});
    // Three texts: the warning, the error, and one more after them.
    QCOMPARE(answers.texts().size(), 3);
    const QStringList lines = config->logLines();
    QCOMPARE(lines.size(), 3);
    // The middle of the three log lines is the error line.
    QVERIFY(lines[1].endsWith(" - Unexpected error has occured - 53 - File not found - Folvex"));
}

// With QuickSync on, a single click on the tray does nothing. A double-click starts a run and
// leaves the window hidden.
void TestCancelAndExit::quickSyncDoubleClickRuns()
{
    gSettings.advanced.quickSync = true;
    // Keeps the run going until releaseRun, so the later clicks and the direct call land during
    // it.
    run.holdRuns();
    Form1 &f = makeForm();
    f.HideForm1();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    f.sysTray().handleActivation(QSystemTrayIcon::Trigger);
    QCOMPARE(run.state().calls.load(), 0);
    f.sysTray().handleActivation(QSystemTrayIcon::DoubleClick);
    QVERIFY(run.waitUntilRunning());
    QVERIFY(!f.isVisible());

    // During the run a double-click does nothing.
    f.sysTray().handleActivation(QSystemTrayIcon::Trigger);
    f.sysTray().handleActivation(QSystemTrayIcon::DoubleClick);
    f.quickSyncOrShow();
    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    // None of the activations made during the run started a second one.
    QCOMPARE(run.state().calls.load(), 1);
    QCOMPARE(config->logLines().size(), 2);
}

// Two single clicks on the tray show the window and start no run.
void TestCancelAndExit::quickSyncOffShowsTheWindow()
{
    Form1 &f = makeForm();
    f.HideForm1();
    f.sysTray().handleActivation(QSystemTrayIcon::Trigger);
    f.sysTray().handleActivation(QSystemTrayIcon::Trigger);
    QVERIFY(f.isVisible());
    QVERIFY(child<QAction>("mnuSysHide")->isEnabled());
    QCOMPARE(run.state().calls.load(), 0);
}

// An exit chosen during a run is refused with an information box. After the run ends and the
// window ticks, the same menu entry ends the program.
void TestCancelAndExit::exitRefusedDuringRun()
{
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    QSignalSpy exited(&f, &Form1::exitCompleted);
    f.show();
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    child<QAction>("mnuSysExit")->trigger();
    QCOMPARE(boxes->texts(), QStringList{Form1::exitDuringRunMessage()});
    QCOMPARE(boxes->shown()[0].icon, MessageIcon::Information);
    QVERIFY(!f.hasExited());
    QVERIFY(f.isVisible());
    QVERIFY(f.sysTray().isShown());
    QCOMPARE(exited.count(), 0);

    run.releaseRun();
    QVERIFY(waitForRunEnd(finished));
    // The refused exit did not stop the run.
    QVERIFY(!run.state().sawStopNow);
    clock->advanceSeconds(1);
    f.tmrSyncTick();
    child<QAction>("mnuSysExit")->trigger();
    QCOMPARE(exited.count(), 1);
    QVERIFY(f.hasExited());
    QVERIFY(!f.isVisible());
    QVERIFY(!f.sysTray().isShown());
    QVERIFY(logEndsWith(" - Folvex shutdown"));
    // Only the refusal box was ever shown.
    QCOMPARE(boxes->texts().size(), 1);
}

// The run is over the moment it has finished: an exit chosen before the window's next tick
// has shown it idle again ends the program, as from the tray menu right after a run.
void TestCancelAndExit::exitRightAfterTheRun()
{
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    QSignalSpy exited(&f, &Form1::exitCompleted);
    f.show();
    f.synchronize();
    QVERIFY(waitForRunEnd(finished));
    const qsizetype boxesBefore = boxes->texts().size();
    child<QAction>("mnuSysExit")->trigger();
    // No box at all is shown for this exit.
    QCOMPARE(boxes->texts().mid(boxesBefore), QStringList());
    QCOMPARE(exited.count(), 1);
    QVERIFY(f.hasExited());
    QVERIFY(logEndsWith(" - Folvex shutdown"));
}

// Exiting closes the help window and every other top-level window.
void TestCancelAndExit::exitClosesHelpAndOtherWindows()
{
    gHelpFile = QStringLiteral(FOLVEX_HELP_FILE);
    Form1 &f = makeForm();
    f.show();
    showHelp(&f, 0);
    QVERIFY(gHelpWindow);
    QWidget other;
    other.show();
    child<QAction>("mnuMenuExit")->trigger();
    QVERIFY(f.hasExited());
    QVERIFY(!other.isVisible());
    // The help window's guarded pointer clears only when the window is destroyed, so the check
    // retries while events run.
    QTRY_VERIFY(gHelpWindow.isNull());
}

// Exit both from the tray menu while the window is hidden and from the window's close box.
void TestCancelAndExit::exitFromHiddenWindowAndCloseBox_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("tray menu, window hidden") << true;
    QTest::newRow("close box") << false;
}

void TestCancelAndExit::exitFromHiddenWindowAndCloseBox()
{
    QFETCH(bool, hidden);
    Form1 &f = makeForm();
    QSignalSpy exited(&f, &Form1::exitCompleted);
    f.show();
    if (hidden) {
        f.HideForm1();
        child<QAction>("mnuSysExit")->trigger();
    } else {
        f.close();
    }
    QCOMPARE(exited.count(), 1);
    QVERIFY(logEndsWith(" - Folvex shutdown"));
    // The shutdown line is the only line in the log.
    QCOMPARE(config->logLines().size(), 1);
}

// Ending the program during a run stops the run without asking, logs the stop, then logs the
// shutdown.
void TestCancelAndExit::endProgramStopsTheRunFirst()
{
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy exited(&f, &Form1::exitCompleted);
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    f.endProgram();
    // The exit completes only after the stopped run has ended, so the test waits for the signal.
    QVERIFY(exited.wait(10000));
    QVERIFY(run.state().sawStopNow);
    QVERIFY(boxes->texts().isEmpty());
    const QStringList lines = config->logLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[1].endsWith(" - Stop synchronization operation - Synchronization cancelled by user"));
    QVERIFY(lines[2].endsWith(" - Folvex shutdown"));
}

// With real message boxes, cancelSynchronization opens a modal question and stays in it until the
// question is closed.
void TestCancelAndExit::endProgramWithTheCancelQuestionOpen()
{
    boxes.reset();
    GuiMessageBoxes realBoxes;
    setMessageBoxService(&realBoxes);
    run.holdRuns();
    Form1 &f = makeForm();
    QSignalSpy exited(&f, &Form1::exitCompleted);
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    bool questionWasOpen = false;
    // Fires inside the question's event loop. It records whether a visible QMessageBox was open,
    // then ends the program from there.
    QTimer::singleShot(0, &f, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            questionWasOpen = questionWasOpen || (qobject_cast<QMessageBox *>(window) && window->isVisible());
        f.endProgram();
    });
    f.cancelSynchronization();
    QVERIFY(questionWasOpen);
    // The question closed without a Yes, so no cancel request was set.
    QVERIFY(!gCancelSync);
    // The exit may already have completed inside the question's loop; otherwise the test waits for
    // it.
    QVERIFY(exited.count() == 1 || exited.wait(10000));
    QVERIFY(run.state().sawStopNow);
    QVERIFY(logEndsWith(" - Folvex shutdown"));
    // realBoxes is local, so the service is cleared before it goes out of scope.
    setMessageBoxService(nullptr);
}

// finishBeforeQuit returns only once the held run has been stopped and has ended.
void TestCancelAndExit::finishBeforeQuitWaitsForTheRun()
{
    run.holdRuns();
    Form1 &f = makeForm();
    f.synchronize();
    QVERIFY(run.waitUntilRunning());
    f.finishBeforeQuit();
    QVERIFY(f.hasExited());
    QVERIFY(!f.syncCommand().isRunning());
    QVERIFY(run.state().sawStopNow);
    QVERIFY(logEndsWith(" - Folvex shutdown"));
}

QTEST_MAIN(TestCancelAndExit)
#include "test_cancelandexit.moc"
