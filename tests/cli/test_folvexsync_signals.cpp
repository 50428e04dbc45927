#include "pseudoterminal.h"
#include "syncprocess.h"

#include <QTest>

#include <csignal>

namespace {

constexpr qint64 BigFileBytes = qint64(64) << 20;
// As one set, the files must take well over the progress line's tenth of a second to copy,
// so that a line shows the set at work; as sets of one file, each set's flush to the disk
// gives the time.
constexpr int BigFilesInOneSet = 16;
constexpr int BigFileSets = 6;

} // namespace

// Ctrl+C, a second Ctrl+C and SIGTERM during a long copy, and the progress line a terminal
// shows meanwhile.
class TestFolvexSyncSignals : public QObject
{
    Q_OBJECT

private slots:
    void stopAtOnceLeavesNoPartialCopy_data();
    void stopAtOnceLeavesNoPartialCopy();
    void oneInterruptFinishesTheCurrentSet();
    void noProgressLineWithoutATerminal();

private:
    // Big files in src/ and an empty dst/. The sets copy them all in one folder set, or one
    // file a set; a small file set comes last. Each set ends by flushing its copies to the
    // disk, which keeps a run of many sets busy long enough to be interrupted.
    void makeLongRun(TempConfig &config, bool oneFolderSet);
    int m_bigFiles = 0;
    QString m_bigFolder;
    QString m_destination;
    QString m_small;
};

void TestFolvexSyncSignals::makeLongRun(TempConfig &config, bool oneFolderSet)
{
    saveRunSettings(config);
    m_bigFolder = config.root() + QStringLiteral("/src/");
    m_destination = config.root() + QStringLiteral("/dst/");
    QVERIFY(QDir().mkpath(m_bigFolder));
    QVERIFY(QDir().mkpath(m_destination));
    const QByteArray chunk(1 << 20, 'z');
    m_bigFiles = oneFolderSet ? BigFilesInOneSet : BigFileSets;
    for (int i = 0; i < m_bigFiles; ++i) {
        QFile file(m_bigFolder + QStringLiteral("big%1.bin").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (qint64 written = 0; written < BigFileBytes; written += chunk.size())
            QCOMPARE(file.write(chunk), qint64(chunk.size()));
    }
    m_small = config.writeFile(QStringLiteral("small.txt"), "small");
    QList<SyncSet> sets;
    if (oneFolderSet)
        sets.append(cliSet(m_bigFolder, m_destination));
    for (int i = 0; !oneFolderSet && i < m_bigFiles; ++i)
        sets.append(cliSet(m_bigFolder + QStringLiteral("big%1.bin").arg(i), m_destination));
    sets.append(cliSet(m_small, m_destination));
    QCOMPARE(saveSyncSets(sets), 0);
}

void TestFolvexSyncSignals::stopAtOnceLeavesNoPartialCopy_data()
{
    QTest::addColumn<bool>("terminate"); // SIGTERM instead of two Ctrl+C
    QTest::newRow("Ctrl+C twice") << false;
    QTest::newRow("SIGTERM") << true;
}

void TestFolvexSyncSignals::stopAtOnceLeavesNoPartialCopy()
{
    QFETCH(bool, terminate);
    TempConfig config;
    makeLongRun(config, false);
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    startOnTerminal(process, terminal, {STDERR_FILENO});
    QVERIFY2(terminal.waitFor(QStringLiteral("sets done | big"), 60000), qPrintable(terminal.seen()));
    if (terminate) {
        ::kill(pid_t(process.processId()), SIGTERM);
    } else {
        ::kill(pid_t(process.processId()), SIGINT);
        // The second signal must not merge with the first one still pending.
        QVERIFY2(terminal.waitFor(QStringLiteral("Press Ctrl+C again"), 10000), qPrintable(terminal.seen()));
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(terminal.waitFor(QStringLiteral("Stopping now."), 10000));
    }
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);

    const QStringList copies = folderEntries(m_destination);
    QVERIFY2(copies.size() < m_bigFiles, "the run was meant to stop before its end");
    for (const QString &name : copies) {
        QVERIFY2(name.startsWith(QStringLiteral("big")), qPrintable(name)); // no temporary file stays
        QCOMPARE(QFileInfo(m_destination + name).size(), BigFileBytes);
    }
    QCOMPARE(logTexts(config).last(),
             QStringLiteral("Stop synchronization operation - Synchronization cancelled by user"));
}

void TestFolvexSyncSignals::oneInterruptFinishesTheCurrentSet()
{
    TempConfig config;
    makeLongRun(config, true);
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    startOnTerminal(process, terminal, {STDERR_FILENO});
    QVERIFY2(terminal.waitFor(QStringLiteral("0/2 sets done | big"), 60000), qPrintable(terminal.seen()));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(terminal.waitFor(QStringLiteral("Stopping after the current set"), 1000));

    // The first set is whole, the second never started.
    const QStringList copies = folderEntries(m_destination);
    QCOMPARE(copies.size(), m_bigFiles);
    for (const QString &name : copies)
        QCOMPARE(QFileInfo(m_destination + name).size(), BigFileBytes);
    QVERIFY(!QFileInfo::exists(m_destination + QStringLiteral("small.txt")));
    QVERIFY(terminal.waitFor(QStringLiteral("The synchronization operation has been cancelled by the user."),
                             1000));
}

void TestFolvexSyncSignals::noProgressLineWithoutATerminal()
{
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    QCOMPARE(saveSyncSets({cliSet(source, config.root() + QStringLiteral("/b.txt"))}), 0);
    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());

    // The same run on a terminal shows where it stands.
    PseudoTerminal terminal;
    QVERIFY(terminal.isOpen());
    QProcess process;
    startOnTerminal(process, terminal, {STDERR_FILENO});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(terminal.waitFor(QStringLiteral("0/1 sets done"), 1000), qPrintable(terminal.seen()));
}

QTEST_GUILESS_MAIN(TestFolvexSyncSignals)
#include "test_folvexsync_signals.moc"
