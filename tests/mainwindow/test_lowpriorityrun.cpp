/*
 * Checks that a run started by the force-synchronization button takes the low-priority setting on
 * its own thread and on a thread that run starts, while the window's thread keeps its priority.
 * The run body reads its thread's priority, starts a helper that reads its own, and joins it
 * before returning, so both values are set once the run has ended.
 */
#include "form1testbase.h"
#include "runpriority.h"

#include <QPushButton>

#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
// The gettid syscall gives the kernel id of the calling thread, so each thread that calls this
// reads its own values.
ThreadPriority thisThreadsPriority()
{
    return threadPriority(getpid(), pid_t(syscall(SYS_gettid)));
}
} // namespace

// A run started by the window at low priority: its thread, and the threads that thread starts
// for the copy, read back from the system; the window's own thread keeps its priority.
class TestLowPriorityRun : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init() { setUpEach(); }
    void cleanup() { tearDownEach(); }

    void runThreadsTakeTheOption_data();
    void runThreadsTakeTheOption();
};

void TestLowPriorityRun::runThreadsTakeTheOption_data()
{
    QTest::addColumn<bool>("lowPriority");
    QTest::newRow("option off") << false;
    QTest::newRow("option on") << true;
}

void TestLowPriorityRun::runThreadsTakeTheOption()
{
    QFETCH(bool, lowPriority);
    const ThreadPriority window = thisThreadsPriority();
    QVERIFY(window.known);
    // Were the process already at LowestNice or idle I/O, the "option on" row could not tell a
    // lowered run from an untouched one.
    QVERIFY2(window.nice < LowestNice, "the test already runs at the lowest priority");
    QVERIFY(window.ioClass != IdleIoClass);

    gSettings.advanced.lowPriority = lowPriority;
    ThreadPriority runThread;
    ThreadPriority helperThread;
    run.state().body = [&](SyncHost &, const std::atomic<bool> *) {
        runThread = thisThreadsPriority();
        std::thread helper([&] { helperThread = thisThreadsPriority(); });
        helper.join();
    };
    Form1 &f = makeForm();
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    child<QPushButton>("cmdForceSynchronization")->click();
    QVERIFY(waitForRunEnd(finished));

    for (const ThreadPriority &seen : {runThread, helperThread}) {
        QVERIFY(seen.known);
        QCOMPARE(seen.nice, lowPriority ? LowestNice : window.nice);
        QCOMPARE(seen.ioClass, lowPriority ? IdleIoClass : window.ioClass);
    }
    const ThreadPriority after = thisThreadsPriority();
    QCOMPARE(after.nice, window.nice);
    QCOMPARE(after.ioClass, window.ioClass);
}

QTEST_MAIN(TestLowPriorityRun)
#include "test_lowpriorityrun.moc"
