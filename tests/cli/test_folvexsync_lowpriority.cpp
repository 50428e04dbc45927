#include "pseudoterminal.h"
#include "runpriority.h"
#include "syncprocess.h"

#include <QTest>

#include <sys/syscall.h>
#include <unistd.h>

// folvex-sync at low priority, by its option or by the setting, read back from the system
// while its run waits at a question.
class TestFolvexSyncLowPriority : public QObject
{
    Q_OBJECT

private slots:
    void runThreadTakesTheOption_data();
    void runThreadTakesTheOption();
};

void TestFolvexSyncLowPriority::runThreadTakesTheOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("low");
    QTest::newRow("neither") << QStringList() << false << false;
    QTest::newRow("--low-priority") << QStringList{QStringLiteral("--low-priority")} << false << true;
    QTest::newRow("setting") << QStringList() << true << true;
}

void TestFolvexSyncLowPriority::runThreadTakesTheOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, setting);
    QFETCH(bool, low);
    const ThreadPriority ours = threadPriority(getpid(), pid_t(syscall(SYS_gettid)));
    QVERIFY(ours.known);
    QVERIFY2(ours.nice < LowestNice, "the test already runs at the lowest priority");

    TempConfig config;
    saveRunSettings(config);
    QCOMPARE(saveSetting(QStringLiteral("advlowp"), setting), 0);
    // A folder set whose folder holds a hidden file only: the run stops at the source question.
    const QString source = config.writeFile(QStringLiteral("src/.profile"), "p");
    const QString destination = config.root() + QStringLiteral("/dst/");
    QDir().mkpath(destination);
    saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), destination)});

    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    startOnTerminal(process, terminal, {STDIN_FILENO}, arguments);
    QVERIFY(process.waitForReadyRead(30000));
    // The run goes on the program's main thread, whose id is the process's.
    const pid_t pid = pid_t(process.processId());
    const ThreadPriority run = threadPriority(pid, pid);
    QVERIFY(terminal.type("n\n"));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 3);

    QVERIFY(run.known);
    QCOMPARE(run.nice, low ? LowestNice : ours.nice);
    QCOMPARE(run.ioClass, low ? IdleIoClass : ours.ioClass);
}

QTEST_GUILESS_MAIN(TestFolvexSyncLowPriority)
#include "test_folvexsync_lowpriority.moc"
