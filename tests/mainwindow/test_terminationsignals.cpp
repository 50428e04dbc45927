/*
 * Checks that TerminationSignals turns a raised SIGTERM, SIGINT or SIGHUP into exactly one
 * terminationRequested emission that carries the signal number. It also checks that the object
 * replaces the SIGTERM handler while it lives, that a second object made meanwhile reports it is
 * not installed, and that the earlier handler is back once the first is destroyed.
 */
#include "terminationsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

// A signal that ends the program arrives as a Qt signal in the event loop.
class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalArrivesInTheEventLoop_data();
    void signalArrivesInTheEventLoop();
    void handlersPutBack();
};

void TestTerminationSignals::signalArrivesInTheEventLoop_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTerminationSignals::signalArrivesInTheEventLoop()
{
    QFETCH(int, number);
    TerminationSignals watcher;
    QVERIFY(watcher.isInstalled());
    QSignalSpy requested(&watcher, &TerminationSignals::terminationRequested);
    QCOMPARE(::raise(number), 0);
    // The spy's wait runs the event loop for up to ten seconds, and the emission is expected to
    // come from there rather than from inside raise.
    QVERIFY(requested.wait(10000));
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested[0][0].toInt(), number);
}

void TestTerminationSignals::handlersPutBack()
{
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationSignals watcher;
        struct sigaction during = {};
        ::sigaction(SIGTERM, nullptr, &during);
        QVERIFY(during.sa_handler != before.sa_handler);
        // Only one set of handlers at a time.
        TerminationSignals second;
        QVERIFY(!second.isInstalled());
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "test_terminationsignals.moc"
