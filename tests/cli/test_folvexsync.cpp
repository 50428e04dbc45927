/*
 * Checks the folvex-sync program from outside, the way a script would use it. Each test builds a
 * TempConfig, saves run settings and sync sets, and only then starts the program with
 * runFolvexSync. It then compares the exit code, standard output, standard error, destination
 * files and event log texts. The exit codes checked are 0 for success, 2 for no sets or an
 * unreadable set file, 3 for a declined warning, 4 for errors during the run, 5 when the run lock
 * is held and 64 for bad usage. The tests share no state; each makes its own config.
 */
#include "outcome.h"
#include "syncprocess.h"
#include "userlock.h"

#include <QTest>

// folvex-sync as a script sees it: exit statuses, what it prints and what it logs.
class TestFolvexSync : public QObject
{
    Q_OBJECT

private slots:
    void successCopiesPrintsAndLogs();
    void quietSuccessPrintsNothing();
    void noSetFileEndsWithTwo();
    void missingSourceIsAnsweredNoWithoutATerminal();
    void yesAnswersTheQuestion();
    void quietNoStillSaysWhichQuestion();
    void yesGoesPastAMissingSourceToTheNextSet();
    void failingCopyEndsWithFourAndIsLogged();
    void unexpectedErrorIsPrintedAndLogged();
    void unreadableSetFileIsReportedAndTheRunGoesOn();
    void anotherRunInProgressEndsWithFive_data();
    void anotherRunInProgressEndsWithFive();
    void badUsageEndsWith64_data();
    void badUsageEndsWith64();
    void helpAndVersion();
};

void TestFolvexSync::successCopiesPrintsAndLogs()
{
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("src/a.txt"), "alpha");
    // The hidden file is expected in the destination listing below, so a folder set copies names
    // that start with a dot as well.
    config.writeFile(QStringLiteral("src/.hidden"), "h");
    const QString destination = config.root() + QStringLiteral("/dst/");
    QVERIFY(QDir().mkpath(destination));
    // The source is given as its folder with a trailing slash, the same form every folder set in
    // these tests uses; saving must return 0 or the run would meet no sets.
    QCOMPARE(saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), destination)}), 0);

    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 0);
    // Without --quiet, success prints exactly this one line to standard output and nothing to
    // standard error.
    QCOMPARE(run.out, QStringLiteral("Synchronization operation completed successfully\n"));
    QCOMPARE(run.err, QString());
    QCOMPARE(folderEntries(destination), (QStringList{QStringLiteral(".hidden"), QStringLiteral("a.txt")}));
    QCOMPARE(TempConfig::readFile(destination + QStringLiteral("a.txt")), QByteArray("alpha"));
    // A clean run logs exactly two entries, start and stop; logTexts gives the entry texts in the
    // order they were written.
    QCOMPARE(logTexts(config), (QStringList{QStringLiteral("Start synchronization operation"),
                                            QStringLiteral("Stop synchronization operation - Synchronization "
                                                           "operation completed successfully")}));
}

void TestFolvexSync::quietSuccessPrintsNothing()
{
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "alpha");
    // A single-file set: both source and destination are file paths, and the destination file does
    // not exist yet.
    QCOMPARE(saveSyncSets({cliSet(source, config.root() + QStringLiteral("/b.txt"))}), 0);
    const SyncRun run = runFolvexSync({QStringLiteral("--quiet")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString());
    QCOMPARE(TempConfig::readFile(config.root() + QStringLiteral("/b.txt")), QByteArray("alpha"));
}

void TestFolvexSync::noSetFileEndsWithTwo()
{
    TempConfig config;
    saveRunSettings(config);
    const SyncRun run = runFolvexSync();
    // With run settings saved but no sets, the program ends with 2 and prints the NoSets report
    // text. It still logs the start entry before the error entry.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, outcomeReport(Outcome::NoSets).message + QLatin1Char('\n'));
    QCOMPARE(logTexts(config),
             (QStringList{
                 QStringLiteral("Start synchronization operation"),
                 QStringLiteral("Error occured while synchronizing - No synchronization sets detected")}));
}

void TestFolvexSync::missingSourceIsAnsweredNoWithoutATerminal()
{
    TempConfig config;
    saveRunSettings(config);
    // This path is never created, so the run reaches the missing-source question.
    const QString missing = config.root() + QStringLiteral("/missing.txt");
    QCOMPARE(saveSyncSets({cliSet(missing, config.root() + QStringLiteral("/copy.txt"))}), 0);
    // The child gets no terminal for input, so the question is answered no without waiting and the
    // run ends with 3.
    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 3);
    // startsWith rather than equality, because more text can follow the answer on the same line,
    // as the dry-run test shows with its reason in parentheses.
    QVERIFY2(run.out.startsWith(
                 QStringLiteral(
                     "Synchronization was halted because the following source file cannot be found.\n\n[") +
                 missing + QStringLiteral("]\n\nContinue with synchronization? [y/n] no")),
             qPrintable(run.out));
    QCOMPARE(run.err, outcomeReport(Outcome::WarningDeclined).message + QLatin1Char('\n'));
    // Only the last entry is checked; it records the cancellation caused by the declined warning.
    QCOMPARE(logTexts(config).last(),
             QStringLiteral(
                 "Error occured while synchronizing - Synchronization cancelled by user due to warning"));
}

void TestFolvexSync::yesAnswersTheQuestion()
{
    TempConfig config;
    saveRunSettings(config);
    // A folder of hidden files only: the source question comes, and Yes copies them.
    const QString source = config.writeFile(QStringLiteral("src/.profile"), "p");
    const QString destination = config.root() + QStringLiteral("/dst/");
    QVERIFY(QDir().mkpath(destination));
    QCOMPARE(saveSyncSets({cliSet(QFileInfo(source).path() + QLatin1Char('/'), destination)}), 0);
    // --yes answers the question without input, so the hidden-only folder is copied and the run
    // ends with 0.
    const SyncRun run = runFolvexSync({QStringLiteral("--yes")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Continue with synchronization? [y/n] yes")),
             qPrintable(run.out));
    QVERIFY(run.out.endsWith(QStringLiteral("Synchronization operation completed successfully\n")));
    QCOMPARE(folderEntries(destination), QStringList{QStringLiteral(".profile")});
}

void TestFolvexSync::quietNoStillSaysWhichQuestion()
{
    TempConfig config;
    saveRunSettings(config);
    QCOMPARE(saveSyncSets({cliSet(config.root() + QStringLiteral("/missing.txt"),
                                  config.root() + QStringLiteral("/copy.txt"))}),
             0);
    // With -q the question and the declined report go to standard error instead, so a script still
    // learns which question stopped the run while standard output stays empty.
    const SyncRun run = runFolvexSync({QStringLiteral("-q")});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QString());
    QVERIFY(run.err.contains(QStringLiteral("the following source file cannot be found")));
    QVERIFY(run.err.contains(outcomeReport(Outcome::WarningDeclined).message));
}

void TestFolvexSync::yesGoesPastAMissingSourceToTheNextSet()
{
    TempConfig config;
    saveRunSettings(config);
    const QString destination = config.root() + QStringLiteral("/dst/");
    QVERIFY(QDir().mkpath(destination));
    // A folder that does not exist; the second set's source is a real file copied into the same
    // destination.
    const QString missing = config.root() + QStringLiteral("/unplugged/");
    QCOMPARE(saveSyncSets({cliSet(missing, destination),
                           cliSet(config.writeFile(QStringLiteral("b.txt"), "b"), destination)}),
             0);
    const SyncRun run = runFolvexSync({QStringLiteral("--yes")});
    // Skipping set 1 counts as an error: the run ends with 4 even though set 2 copied b.txt.
    QCOMPARE(run.exitCode, 4);
    QCOMPARE(folderEntries(destination), QStringList{QStringLiteral("b.txt")});
    const QString skipped =
        QStringLiteral("Skipped set 1: its source ") + missing + QStringLiteral(" cannot be found - ");
    // The skip line starts on its own line under the errors heading, and the generic
    // unexpected-error text must not appear.
    QVERIFY2(run.err.contains(QLatin1Char('\n') + skipped), qPrintable(run.err));
    QVERIFY(run.err.startsWith(QStringLiteral("Folvex encountered errors")));
    QVERIFY(!run.err.contains(QStringLiteral("unexpected error")));
    const QStringList log = logTexts(config);
    // Three entries: start, the skip of set 1 and a closing summary entry.
    QCOMPARE(log.size(), 3);
    QVERIFY2(log.at(1).startsWith(QStringLiteral("Error occured while synchronizing - ") + skipped),
             qPrintable(log.at(1)));
    QCOMPARE(log.at(2),
             QStringLiteral("Error occured while synchronizing - Unexpected error(s) encountered"));
}

void TestFolvexSync::failingCopyEndsWithFourAndIsLogged()
{
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "new");
    const QString destination = config.writeFile(QStringLiteral("dst/a.txt"), "old");
    // With the destination read-only for everyone, the copy over it fails, so the old content
    // stays and the run ends with 4.
    QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(saveSyncSets({cliSet(source, destination)}), 0);

    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 4);
    QCOMPARE(TempConfig::readFile(destination), QByteArray("old"));
    const QString failurePrefix = QStringLiteral("Could not copy ") + source + QStringLiteral(" to ") +
                                  destination + QStringLiteral(" - ");
    // Each failure line is indented by two spaces under the heading and names both paths before
    // the system's reason.
    QVERIFY2(run.err.contains(QStringLiteral("  ") + failurePrefix), qPrintable(run.err));
    QVERIFY(run.err.startsWith(QStringLiteral("Folvex encountered errors")));
    const QStringList log = logTexts(config);
    QCOMPARE(log.size(), 3);
    QVERIFY2(log.at(1).startsWith(QStringLiteral("Error occured while synchronizing - ") + failurePrefix),
             qPrintable(log.at(1)));
    QCOMPARE(log.at(2),
             QStringLiteral("Error occured while synchronizing - Unexpected error(s) encountered"));
}

void TestFolvexSync::unexpectedErrorIsPrintedAndLogged()
{
    TempConfig config;
    saveRunSettings(config, false);
    QCOMPARE(
        saveSyncSets({cliSet(config.root() + QStringLiteral("/gone/"), config.root() + QStringLiteral("/"))}),
        0);
    // Here the missing folder produces a numbered unexpected error instead of the source question.
    // The number and the message appear both on standard error and in the log, whose entry ends
    // with the program's name.
    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.startsWith(QStringLiteral("An unexpected error has occured. 76 - ")),
             qPrintable(run.err));
    const QStringList log = logTexts(config);
    QCOMPARE(log.size(), 3);
    QVERIFY(log.at(1).startsWith(QStringLiteral("Unexpected error has occured - 76 - ")));
    QVERIFY(log.at(1).endsWith(QStringLiteral(" - Folvex")));
}

void TestFolvexSync::unreadableSetFileIsReportedAndTheRunGoesOn()
{
    TempConfig config;
    saveRunSettings(config);
    // An empty set file cannot be read as sets: the program reports the access error with its
    // number and still finishes, ending with 2 as when no sets exist.
    config.writeFile(config.setFile(), QByteArray());
    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains(QStringLiteral("An unexpected error has occured. 9 - ")));
    QVERIFY(
        run.err.contains(QStringLiteral("Error occured while accessing the synchronization set data file.")));
}

void TestFolvexSync::anotherRunInProgressEndsWithFive_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("run") << QStringList();
    QTest::newRow("dry run") << QStringList{QStringLiteral("--dry-run")};
}

void TestFolvexSync::anotherRunInProgressEndsWithFive()
{
    QFETCH(QStringList, arguments);
    TempConfig config;
    saveRunSettings(config);
    const QString source = config.writeFile(QStringLiteral("a.txt"), "new");
    QCOMPARE(saveSyncSets({cliSet(source, config.root() + QStringLiteral("/b.txt"))}), 0);
    // The test process holds the run lock itself to stand for another run; tryLock must succeed or
    // the check below would not be about a second run.
    UserLock running(runLockName());
    QVERIFY(running.tryLock());
    const SyncRun run = runFolvexSync(arguments);
    // Both a real run and a dry run stop with 5 before copying a file or writing any log entry.
    QCOMPARE(run.exitCode, 5);
    QVERIFY(run.err.contains(QStringLiteral("Another synchronization is in progress")));
    QVERIFY(!QFileInfo::exists(config.root() + QStringLiteral("/b.txt")));
    QVERIFY(config.logLines().isEmpty());
}

void TestFolvexSync::badUsageEndsWith64_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--now")};
    // A stray positional argument is refused even next to a valid option.
    QTest::newRow("stray argument") << QStringList{QStringLiteral("--yes"), QStringLiteral("sets")};
}

void TestFolvexSync::badUsageEndsWith64()
{
    QFETCH(QStringList, arguments);
    TempConfig config;
    saveRunSettings(config);
    const SyncRun run = runFolvexSync(arguments);
    QCOMPARE(run.exitCode, 64);
    QCOMPARE(run.out, QString());
    // In both rows the last argument is the offending word, so the message must quote it along
    // with the usage text.
    QVERIFY(run.err.contains(arguments.last()));
    QVERIFY(run.err.contains(QStringLiteral("Usage: folvex-sync")));
    QVERIFY(config.logLines().isEmpty());
}

void TestFolvexSync::helpAndVersion()
{
    // No run settings are saved: help and version still succeed.
    TempConfig config;
    const SyncRun help = runFolvexSync({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith(QStringLiteral("Usage: folvex-sync")));
    const SyncRun version = runFolvexSync({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The version is major, then minor padded to two digits, then patch padded to four; for
    // example 1, 2 and 3 print as folvex-sync 1.02.0003.
    QCOMPARE(version.out, QString::asprintf("folvex-sync %d.%02d.%04d\n", FOLVEX_VERSION_MAJOR,
                                            FOLVEX_VERSION_MINOR, FOLVEX_VERSION_PATCH));
}

QTEST_GUILESS_MAIN(TestFolvexSync)
#include "test_folvexsync.moc"
