#include "runpriority.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
ThreadPriority thisThreadsPriority()
{
    return threadPriority(getpid(), pid_t(syscall(SYS_gettid)));
}
} // namespace

// A thread lowered for a run, and the threads it starts afterwards, as the system reports them.
class TestRunPriority : public QObject
{
    Q_OBJECT
private slots:
    void loweredThreadAndItsChildren_data();
    void loweredThreadAndItsChildren();
};

void TestRunPriority::loweredThreadAndItsChildren_data()
{
    QTest::addColumn<QByteArray>("threadName");
    QTest::newRow("plain name") << QByteArray("copier");
    // The stat line shows the name in parentheses, and a name may hold both and spaces.
    QTest::newRow("name with ) and spaces") << QByteArray("a) 1 2 3 (b");
}

void TestRunPriority::loweredThreadAndItsChildren()
{
    QFETCH(QByteArray, threadName);
    const ThreadPriority before = thisThreadsPriority();
    QVERIFY(before.known);
    QVERIFY2(before.nice < LowestNice, "the test already runs at the lowest priority");
    QVERIFY(before.ioClass != IdleIoClass);

    QString refusal = QStringLiteral("not run");
    ThreadPriority lowered;
    ThreadPriority child;
    std::thread run([&] {
        prctl(PR_SET_NAME, threadName.constData());
        refusal = lowerThisThreadsPriority();
        lowered = thisThreadsPriority();
        std::thread helper([&] { child = thisThreadsPriority(); });
        helper.join();
    });
    run.join();

    QCOMPARE(refusal, QString());
    for (const ThreadPriority &seen : {lowered, child}) {
        QVERIFY(seen.known);
        QCOMPARE(seen.nice, LowestNice);
        QCOMPARE(seen.ioClass, IdleIoClass);
    }
    // Only the lowered thread and its own children change.
    const ThreadPriority after = thisThreadsPriority();
    QCOMPARE(after.nice, before.nice);
    QCOMPARE(after.ioClass, before.ioClass);
}

QTEST_GUILESS_MAIN(TestRunPriority)
#include "test_runpriority.moc"
