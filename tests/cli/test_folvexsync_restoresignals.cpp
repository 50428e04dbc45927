#include "pseudoterminal.h"
#include "syncprocess.h"

#include <QTest>

#include <csignal>

namespace {

constexpr qint64 BigFileBytes = qint64(64) << 20;
// Enough to take well over the progress line's tenth of a second to write.
constexpr int BigFiles = 8;

} // namespace

// folvex-sync --restore on a terminal: its progress line, and Ctrl+C, a second Ctrl+C and
// SIGTERM while big files are written into a folder, each leaving only whole files.
class TestFolvexSyncRestoreSignals : public QObject
{
    Q_OBJECT

private slots:
    void stopLeavesOnlyWholeFiles_data();
    void stopLeavesOnlyWholeFiles();
    void progressLineOnATerminalOnly();

private:
    // A folder set whose destination holds the big files; the folder they go to is empty.
    void makeLongRestore(TempConfig &config);
    QStringList restoreArguments() const
    {
        return {QStringLiteral("--restore"), QStringLiteral("--set"), QStringLiteral("1"),
                QStringLiteral("--to"), m_chosen};
    }
    QString m_chosen;
};

void TestFolvexSyncRestoreSignals::makeLongRestore(TempConfig &config)
{
    saveRunSettings(config);
    const QString source = config.root() + QStringLiteral("/src/");
    const QString destination = config.root() + QStringLiteral("/dst/");
    m_chosen = config.root() + QStringLiteral("/chosen/");
    for (const QString &folder : {source, destination, m_chosen})
        QVERIFY(QDir().mkpath(folder));
    const QByteArray chunk(1 << 20, 'z');
    for (int i = 0; i < BigFiles; ++i) {
        QFile file(destination + QStringLiteral("big%1.bin").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (qint64 written = 0; written < BigFileBytes; written += chunk.size())
            QCOMPARE(file.write(chunk), qint64(chunk.size()));
    }
    QCOMPARE(saveSyncSets({cliSet(source, destination)}), 0);
}

void TestFolvexSyncRestoreSignals::stopLeavesOnlyWholeFiles_data()
{
    QTest::addColumn<int>("interrupts"); // Ctrl+C given this often; 0: SIGTERM instead
    QTest::addColumn<QString>("note");
    QTest::newRow("Ctrl+C") << 1 << "Stopping after the current file. Press Ctrl+C again to stop at once.";
    QTest::newRow("Ctrl+C twice") << 2 << "Stopping now.";
    QTest::newRow("SIGTERM") << 0 << "";
}

void TestFolvexSyncRestoreSignals::stopLeavesOnlyWholeFiles()
{
    QFETCH(int, interrupts);
    QFETCH(QString, note);
    TempConfig config;
    makeLongRestore(config);
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    startOnTerminal(process, terminal, {STDERR_FILENO}, restoreArguments());
    QVERIFY2(terminal.waitFor(QStringLiteral("/8 files | big"), 60000), qPrintable(terminal.seen()));
    if (interrupts == 0)
        ::kill(pid_t(process.processId()), SIGTERM);
    for (int i = 0; i < interrupts; ++i) {
        ::kill(pid_t(process.processId()), SIGINT);
        // The second signal must not merge with the first one still pending.
        QVERIFY2(terminal.waitFor(i == 0 ? QStringLiteral("Press Ctrl+C again") : note, 10000),
                 qPrintable(terminal.seen()));
    }
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    if (!note.isEmpty())
        QVERIFY(terminal.seen().contains(note));

    const QStringList restored = folderEntries(m_chosen);
    QVERIFY2(restored.size() < BigFiles, "the restore was meant to stop before its end");
    for (const QString &name : restored) {
        QVERIFY2(name.startsWith(QStringLiteral("big")), qPrintable(name)); // no temporary file stays
        QCOMPARE(QFileInfo(m_chosen + name).size(), BigFileBytes);
    }
    QVERIFY2(logTexts(config).last().startsWith(
                 QStringLiteral("Error occured while synchronizing - Restore of set 1: ")),
             qPrintable(logTexts(config).join(QLatin1Char('\n'))));
}

void TestFolvexSyncRestoreSignals::progressLineOnATerminalOnly()
{
    TempConfig config;
    saveRunSettings(config);
    const QString destination = config.root() + QStringLiteral("/dst/");
    config.writeFile(QStringLiteral("dst/a.txt"), "alpha");
    QDir().mkpath(config.root() + QStringLiteral("/src"));
    QCOMPARE(saveSyncSets({cliSet(config.root() + QStringLiteral("/src/"), destination)}), 0);
    m_chosen = config.root() + QStringLiteral("/chosen/");
    QVERIFY(QDir().mkpath(m_chosen));
    const SyncRun run = runFolvexSync(restoreArguments());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());

    // The same restore on a terminal shows where it stands.
    QVERIFY(QFile::remove(m_chosen + QStringLiteral("a.txt")));
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    startOnTerminal(process, terminal, {STDERR_FILENO}, restoreArguments());
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(terminal.waitFor(QStringLiteral("1/1 files"), 1000), qPrintable(terminal.seen()));
}

QTEST_GUILESS_MAIN(TestFolvexSyncRestoreSignals)
#include "test_folvexsync_restoresignals.moc"
