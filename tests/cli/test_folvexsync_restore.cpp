/*
 * Drives folvex-sync --restore as a user would, one data row per way of restoring. Each row starts
 * from the same set, where the source a.txt is newer than the destination's copy and b.txt matches
 * its copy. Each row then checks the exit code, the source and chosen folders, and that the
 * destination is untouched. It also reads back the run history to confirm that only a restore that
 * wrote is recorded, counting the files it restored.
 */
#include "runstate.h"
#include "syncprocess.h"

#include <QTest>

// folvex-sync --restore driven as a user would: one set whose destination holds a copy
// that differs from its source, restored in several ways.
class TestFolvexSyncRestore : public QObject
{
    Q_OBJECT

private slots:
    void restores_data();
    void restores();
};

void TestFolvexSyncRestore::restores_data()
{
    QTest::addColumn<QStringList>("arguments"); // "TO" stands for the chosen folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("sourceAfter");
    QTest::addColumn<QStringList>("chosenAfter");
    QTest::addColumn<int>("restored"); // as the run history counts them

    const QStringList untouched{"a.txt", "b.txt"};
    // A dry run restores nothing and, like every row that does not end with 0, leaves no history
    // entry.
    QTest::newRow("dry run writes nothing")
        << QStringList{"--restore", "--set", "1", "--dry-run"} << 0 << untouched << QStringList() << 0;
    QTest::newRow("to a folder") << QStringList{"--restore", "--set", "1", "--to", "TO"} << 0 << untouched
                                 << QStringList{"a.txt", "b.txt"} << 2;
    QTest::newRow("to a folder with a pattern") << QStringList{"--restore", "--set", "1", "--to", "TO", "b*"}
                                                << 0 << untouched << QStringList{"b.txt"} << 1;
    // Only later appears directly in the chosen folder; the two files land in later/on, which is
    // checked separately.
    QTest::newRow("to a folder not there yet: made with the folders above it")
        << QStringList{"--restore", "--set", "1", "--to", "TO/later/on"} << 0 << untouched
        << QStringList{"later"} << 2;
    // Restored in place, a.txt gets the old content back and the newer source copy is kept under a
    // name the wildcard matches; b.txt is already the same, so the count is 1.
    QTest::newRow("to the original place keeps the changed file beside")
        << QStringList{"--restore", "--set", "1"} << 0
        << QStringList{"a (before restore *).txt", "a.txt", "b.txt"} << QStringList() << 1;
    // A moment before any copy matches nothing, yet the run ends with 0 and so still records a
    // history entry with 0 restored.
    QTest::newRow("as of before every copy restores nothing")
        << QStringList{"--restore", "--set", "1", "--as-of", "2001-01-01 00:00", "--to", "TO"} << 0
        << untouched << QStringList() << 0;
    QTest::newRow("a malformed moment") << QStringList{"--restore", "--set", "1", "--as-of", "yesterday"}
                                        << 64 << untouched << QStringList() << 0;
    QTest::newRow("no such set") << QStringList{"--restore", "--set", "7"} << 64 << untouched << QStringList()
                                 << 0;
    QTest::newRow("--set without --restore")
        << QStringList{"--set", "1"} << 64 << untouched << QStringList() << 0;
}

void TestFolvexSyncRestore::restores()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, sourceAfter);
    QFETCH(QStringList, chosenAfter);
    QFETCH(int, restored);

    TempConfig config;
    saveRunSettings(config);
    const QString destination = config.root() + QStringLiteral("/dst/");
    config.writeFile(QStringLiteral("dst/a.txt"), "old a");
    config.writeFile(QStringLiteral("dst/b.txt"), "b");
    const QString source = QFileInfo(config.writeFile(QStringLiteral("src/a.txt"), "newer a")).path() + '/';
    // b.txt in the source gets the destination's modification time as well as its content, so it
    // counts as the same file.
    QFile::copy(destination + QStringLiteral("b.txt"), source + QStringLiteral("b.txt"));
    QFile(source + QStringLiteral("b.txt"))
        .setFileTime(QFileInfo(destination + QStringLiteral("b.txt")).lastModified(),
                     QFileDevice::FileModificationTime);
    const QString chosen = config.root() + QStringLiteral("/chosen");
    QVERIFY(QDir().mkpath(chosen));
    QCOMPARE(saveSyncSets({cliSet(source, destination)}), 0);

    // Every TO in the arguments becomes the chosen folder path, including inside TO/later/on.
    arguments.replaceInStrings(QStringLiteral("TO"), chosen);
    const SyncRun run = runFolvexSync(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QStringList found = folderEntries(source);
    QCOMPARE(found.size(), sourceAfter.size());
    // sourceAfter holds wildcard patterns matched in listing order, since the kept file's name has
    // a varying part.
    for (qsizetype i = 0; i < found.size(); ++i)
        QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(sourceAfter.at(i)))
                     .match(found.at(i))
                     .hasMatch(),
                 qPrintable(found.join(QLatin1Char(','))));
    QCOMPARE(folderEntries(chosen), chosenAfter);
    if (arguments.last().endsWith(QStringLiteral("/later/on")))
        QCOMPARE(folderEntries(chosen + QStringLiteral("/later/on")), (QStringList{"a.txt", "b.txt"}));
    // Among rows ending with 0, only the in-place row has exactly three arguments.
    if (exitCode == 0 && arguments.size() == 3)
        QCOMPARE(TempConfig::readFile(source + QStringLiteral("a.txt")), QByteArray("old a"));
    QCOMPARE(folderEntries(destination), (QStringList{"a.txt", "b.txt"}));
    // A restore that wrote is kept in the run history as a restore, and no set's facts change.
    const RunState state = loadRunState(QDateTime::currentDateTime(), nullptr, false);
    const bool wrote = exitCode == 0 && !arguments.contains(QStringLiteral("--dry-run"));
    QCOMPARE(state.runs.size(), wrote ? 1 : 0);
    QVERIFY(state.sets.isEmpty());
    if (wrote) {
        const RunHistoryEntry &run = state.runs.first();
        QVERIFY(run.restore);
        QCOMPARE(run.trigger, RunTrigger::FolvexSync);
        QCOMPARE(run.outcome, 0);
        QCOMPARE(run.copied, restored);
        QCOMPARE(startedByText(run), QStringLiteral("folvex-sync (restore)"));
    }
}

QTEST_GUILESS_MAIN(TestFolvexSyncRestore)
#include "test_folvexsync_restore.moc"
