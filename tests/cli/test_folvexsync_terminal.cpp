/*
 * Checks that the confirmation question, asked on a pseudoterminal's stdin, decides whether the
 * run goes on. Only "y" and "Yes" continue and exit 0; "n", any other word and Ctrl+C all end with
 * 3. In those cases the hidden file is never copied. Standard output stays a pipe, so the prompt
 * can be read back and checked.
 */
#include "pseudoterminal.h"
#include "syncprocess.h"

#include <QTest>

#include <csignal>

// The run's questions asked of a person at a terminal.
class TestFolvexSyncTerminal : public QObject
{
    Q_OBJECT

private slots:
    void replyDecides_data();
    void replyDecides();
};

namespace {

// A folder set whose folder holds a hidden file only: the source question comes first.
QString prepareQuestionRun(TempConfig &config)
{
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("src/.profile"), "p");
    const QString destination = config.root() + QStringLiteral("/dst/");
    QDir().mkpath(destination);
    // A source folder holding only a hidden file makes the run ask before it copies anything.
    saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), destination)});
    return destination;
}

} // namespace

void TestFolvexSyncTerminal::replyDecides_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: Ctrl+C instead
    QTest::addColumn<int>("exitCode");
    QTest::newRow("y") << QByteArray("y\n") << 0;
    QTest::newRow("Yes") << QByteArray("Yes\n") << 0;
    QTest::newRow("n") << QByteArray("n\n") << 3;
    QTest::newRow("anything else") << QByteArray("sure\n") << 3;
    QTest::newRow("Ctrl+C at the question") << QByteArray() << 3;
}

void TestFolvexSyncTerminal::replyDecides()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, exitCode);
    TempConfig config;
    const QString destination = prepareQuestionRun(config);
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    // Only stdin is on the terminal, so the prompt arrives through the stdout pipe that
    // waitForReadyRead watches.
    startOnTerminal(process, terminal, {STDIN_FILENO});
    // The reply or signal is sent only once the prompt has appeared, so it cannot reach the
    // process before the question is asked.
    QVERIFY(process.waitForReadyRead(30000));
    if (reply.isEmpty())
        ::kill(pid_t(process.processId()), SIGINT);
    else
        QVERIFY(terminal.type(reply));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), exitCode);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Continue with synchronization? [y/n] ")), qPrintable(out));
    if (reply.isEmpty())
        QVERIFY2(out.endsWith(QStringLiteral("[y/n] no\n")), qPrintable(out));
    // .profile exists in the destination exactly when the answer let the run continue.
    QCOMPARE(QFileInfo::exists(destination + QStringLiteral(".profile")), exitCode == 0);
}

QTEST_GUILESS_MAIN(TestFolvexSyncTerminal)
#include "test_folvexsync_terminal.moc"
