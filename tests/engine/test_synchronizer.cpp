/*
 * Runs synchronizeSets end to end over temporary folders built by SyncFolders, with
 * ScriptedSyncHost as the host. The host records the sources and destinations it is shown, the
 * progress range, values and percent texts, the questions and errors, and it answers questions
 * from a queued list, a default or a callback. Each test builds sets with makeSet, runs them under
 * chosen SettingsRecord warnings, and then checks the RunEnd, the destination's contents and what
 * the host saw. The cases cover plain copying, set order and progress, cancelling, missing sources
 * and destinations, destinations naming no drive, failing drive checks and the free-space
 * question.
 */
#include "globals.h"
#include "outcome.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

#include <unistd.h>

// The run's main paths, its questions and its outcome codes.
class TestSynchronizer : public QObject
{
    Q_OBJECT

private slots:
    void noSetsReturnsTwoAtOnce();
    void fileSetCopiesTheFile();
    void folderSetCopiesEveryFileButNotSubfolders();
    void setsRunInOrderWithPercentTexts();
    void cancelDuringSecondSetStopsBeforeThird();
    void sourceQuestion_data();
    void sourceQuestion();
    void missingSourceSkipsOnlyItsSet_data();
    void missingSourceSkipsOnlyItsSet();
    void folderIsReadAgainAfterAQuestion();
    void destinationQuestion_data();
    void destinationQuestion();
    void destinationNamingNoDriveEndsWithoutQuestion_data();
    void destinationNamingNoDriveEndsWithoutQuestion();
    void driveCheckErrorAsksWhateverTheWarnings_data();
    void driveCheckErrorAsksWhateverTheWarnings();
    void spaceQuestion_data();
    void spaceQuestion();
    void shrinkingOverwriteNeverAsksForSpace();
};

// With no sets the run ends as NoSets without touching progress: the range stays at the host's
// initial -1 and no value or percent is reported.
void TestSynchronizer::noSetsReturnsTwoAtOnce()
{
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::NoSets);
    QCOMPARE(host.range, -1);
    QVERIFY(host.values.isEmpty());
    QVERIFY(host.percents.isEmpty());
}

void TestSynchronizer::fileSetCopiesTheFile()
{
    SyncFolders dirs;
    // The destination already exists under another name; the set's destination path is itself the
    // file written, and its old content is replaced.
    const QString source = dirs.file(QStringLiteral("src/report.doc"), "new content");
    const QString destination = dirs.file(QStringLiteral("dst/copy.doc"), "old");
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QVERIFY(outcome.failures.isEmpty());
    QCOMPARE(SyncFolders::read(destination), QByteArray("new content"));
    QCOMPARE(host.sources, QStringList{source});
    QCOMPARE(host.destinations, QStringList{destination});
    // A single set gives a progress range of 1, one step, and the final text at 100%.
    QCOMPARE(host.range, 1);
    QCOMPARE(host.values, QList<int>{1});
    QCOMPARE(host.percents, QStringList{QStringLiteral("100% Completed.")});
    QVERIFY(host.questions.isEmpty());
}

void TestSynchronizer::folderSetCopiesEveryFileButNotSubfolders()
{
    SyncFolders dirs;
    // Mixed-case names, a hidden file and a subfolder: the hidden file is copied and sub/ is not,
    // because this set does not include subfolders.
    dirs.file(QStringLiteral("src/b.txt"), "b");
    dirs.file(QStringLiteral("src/A.txt"), "a");
    dirs.file(QStringLiteral("src/.hidden"), "h");
    dirs.file(QStringLiteral("src/sub/inner.txt"), "i");
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("b.txt")}));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("A.txt")), QByteArray("a"));
    // Listed by name with letter case ignored.
    QCOMPARE(host.sources, (QStringList{source + QStringLiteral(".hidden"), source + QStringLiteral("A.txt"),
                                        source + QStringLiteral("b.txt")}));
}

void TestSynchronizer::setsRunInOrderWithPercentTexts()
{
    SyncFolders dirs;
    QList<SyncSet> sets;
    QStringList expectedSources;
    for (const QString &name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        const QString source = dirs.file(QStringLiteral("src/") + name, name.toUtf8());
        // Each set writes its own file into dst, so the sets can be told apart afterwards by their
        // content.
        sets.append(makeSet(source, dirs.folder(QStringLiteral("dst")) + name));
        expectedSources.append(source);
    }
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets(sets, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(host.sources, expectedSources);
    QCOMPARE(host.range, 3);
    QCOMPARE(host.values, (QList<int>{1, 2, 3}));
    // Progress steps once per set and the percentage is truncated: 1 of 3 shows 33%, and 2 of 3
    // shows 66% rather than 67%.
    QCOMPARE(host.percents, (QStringList{QStringLiteral("33% Completed."), QStringLiteral("66% Completed."),
                                         QStringLiteral("100% Completed.")}));
    QCOMPARE(SyncFolders::read(dirs.path(QStringLiteral("dst/three"))), QByteArray("three"));
}

void TestSynchronizer::cancelDuringSecondSetStopsBeforeThird()
{
    SyncFolders dirs;
    QList<SyncSet> sets;
    for (const QString &name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        sets.append(
            makeSet(dirs.file(QStringLiteral("src/") + name), dirs.folder(QStringLiteral("dst")) + name));
    ScriptedSyncHost host;
    // Cancel is raised while the second set's file is being reported; that copy still completes,
    // and the third set never starts.
    host.onCurrentFile = [&](const QString &source) {
        if (source.endsWith(QStringLiteral("/two")))
            host.cancel = true;
    };
    const SyncOutcome outcome = synchronizeSets(sets, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Cancelled);
    // Progress stops at 2 of 3, matching the sets that ran.
    QCOMPARE(host.values, (QList<int>{1, 2}));
    QVERIFY(QFileInfo::exists(dirs.path(QStringLiteral("dst/two"))));
    QVERIFY(!QFileInfo::exists(dirs.path(QStringLiteral("dst/three"))));
}

void TestSynchronizer::sourceQuestion_data()
{
    // asked says whether the source question is expected; code is the whole RunEnd, which for a
    // stopped run also carries an error number, and it is compared in full.
    QTest::addColumn<QString>("layout"); // what the source is
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<RunEnd>("code");
    QTest::addColumn<QStringList>("copied");

    // Declining ends the whole run as WarningDeclined; accepting skips only that set, which ends
    // the run as FilesFailed even though no file failed.
    QTest::newRow("missing file, No")
        << "missing-file" << true << false << true << RunEnd(Outcome::WarningDeclined) << QStringList();
    QTest::newRow("missing file, Yes: set skipped")
        << "missing-file" << true << true << true << RunEnd(Outcome::FilesFailed) << QStringList();
    // With the warning off, a missing file stops the run with an error instead of asking.
    QTest::newRow("missing file, warning off") << "missing-file" << false << false << false
                                               << RunEnd::failed(ErrorNumber::FileNotFound) << QStringList();
    // A folder holding only subfolders counts as having nothing to copy: it is asked about, and
    // with Yes the run succeeds having copied nothing.
    QTest::newRow("folder of subfolders, Yes")
        << "subfolders-only" << true << true << true << RunEnd(Outcome::Success) << QStringList();
    QTest::newRow("folder of subfolders, No")
        << "subfolders-only" << true << false << true << RunEnd(Outcome::WarningDeclined) << QStringList();
    // A folder whose only file is hidden still asks while the warning is on, yet the file is
    // copied; with the warning off it is copied without asking.
    QTest::newRow("folder of one hidden file, Yes")
        << "hidden-only" << true << true << true << RunEnd(Outcome::Success)
        << QStringList{QStringLiteral(".profile")};
    QTest::newRow("folder of one hidden file, warning off")
        << "hidden-only" << false << false << false << RunEnd(Outcome::Success)
        << QStringList{QStringLiteral(".profile")};
    QTest::newRow("missing folder, warning off: path not found")
        << "missing-folder" << false << false << false << RunEnd::failed(ErrorNumber::PathNotFound)
        << QStringList();
    QTest::newRow("missing folder, Yes: set skipped")
        << "missing-folder" << true << true << true << RunEnd(Outcome::FilesFailed) << QStringList();
    // A relative source name is not found, even though a file of that name sits in the current
    // folder.
    QTest::newRow("relative file source is never found")
        << "relative-file" << true << true << true << RunEnd(Outcome::FilesFailed) << QStringList();
    // A hidden file given directly as the source asks first, and Yes still copies it.
    QTest::newRow("hidden file source asks, then copies")
        << "hidden-file" << true << true << true << RunEnd(Outcome::Success)
        << QStringList{QStringLiteral(".bashrc")};
}

void TestSynchronizer::sourceQuestion()
{
    QFETCH(QString, layout);
    QFETCH(bool, warn);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(RunEnd, code);
    QFETCH(QStringList, copied);

    SyncFolders dirs;
    QString source;
    if (layout == QLatin1String("missing-file")) {
        source = dirs.path(QStringLiteral("nothing.txt"));
    } else if (layout == QLatin1String("subfolders-only")) {
        dirs.file(QStringLiteral("src/sub/a.txt"));
        source = dirs.folder(QStringLiteral("src"));
    } else if (layout == QLatin1String("hidden-only")) {
        dirs.file(QStringLiteral("src/.profile"));
        source = dirs.folder(QStringLiteral("src"));
    } else if (layout == QLatin1String("missing-folder")) {
        source = dirs.path(QStringLiteral("gone/"));
    } else if (layout == QLatin1String("relative-file")) {
        dirs.file(QStringLiteral("here.txt"));
        // The current folder is set to where here.txt lives, so a lookup relative to it would find
        // the file.
        QVERIFY(QDir::setCurrent(dirs.path(QString())));
        source = QStringLiteral("here.txt");
    } else {
        source = dirs.file(QStringLiteral("home/.bashrc"));
    }
    const QString destination = dirs.folder(QStringLiteral("dst"));
    SettingsRecord settings;
    settings.warnSourceNotFound = warn;
    ScriptedSyncHost host;
    // One answer is queued; rows that expect no question leave it unused.
    host.answers = {answer};

    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, settings, host);
    QCOMPARE(outcome.end, code);
    // The expected text comes from sourceQuestionText on the same path, so it must match character
    // for character.
    QCOMPARE(host.questions, asked ? QStringList{sourceQuestionText(source)} : QStringList());
    QCOMPARE(SyncFolders::entries(destination), copied);
    // Only a Failed outcome reports an error to the host, and that error carries the row's error
    // number.
    const bool stoppedByError = code.outcome == Outcome::Failed;
    QCOMPARE(host.errors.size(), stoppedByError ? 1 : 0);
    if (stoppedByError)
        QCOMPARE(host.errors.first().number, code.errorNumber);
    // The progress advances for a set that copied nothing, too.
    const bool setDone = code.outcome == Outcome::Success || code.outcome == Outcome::FilesFailed;
    QCOMPARE(host.values, setDone ? QList<int>{1} : QList<int>());
    // A set gone past is named, with the reason, and nothing else failed.
    QCOMPARE(outcome.skippedSets.size(), code.outcome == Outcome::FilesFailed ? 1 : 0);
    if (code.outcome == Outcome::FilesFailed) {
        QCOMPARE(outcome.skippedSets.first().number, 1);
        QCOMPARE(outcome.skippedSets.first().source, source);
        QVERIFY(!outcome.skippedSets.first().reason.isEmpty());
        QVERIFY(outcome.failures.isEmpty());
    }
}

void TestSynchronizer::missingSourceSkipsOnlyItsSet_data()
{
    QTest::addColumn<bool>("folderSource");
    QTest::newRow("file source") << false;
    QTest::newRow("folder source") << true;
}

void TestSynchronizer::missingSourceSkipsOnlyItsSet()
{
    QFETCH(bool, folderSource);
    SyncFolders dirs;
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QString missing =
        folderSource ? dirs.path(QStringLiteral("unplugged/")) : dirs.path(QStringLiteral("gone.txt"));
    // The missing source is the middle of three sets, so the results show whether the run carries
    // on past it.
    const QList<SyncSet> sets{makeSet(dirs.file(QStringLiteral("src/one.txt"), "1"), destination),
                              makeSet(missing, destination),
                              makeSet(dirs.file(QStringLiteral("src/three.txt"), "3"), destination)};
    ScriptedSyncHost host;
    // Yes to the one source question skips set 2 and lets set 3 run.
    host.answers = {true};

    const SyncOutcome outcome = synchronizeSets(sets, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(host.questions, QStringList{sourceQuestionText(missing)});
    QVERIFY(host.errors.isEmpty());
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral("one.txt"), QStringLiteral("three.txt")}));
    // Progress still counts the skipped set: values are 1, 2 and 3.
    QCOMPARE(host.values, (QList<int>{1, 2, 3}));
    QCOMPARE(outcome.skippedSets.size(), 1);
    QCOMPARE(outcome.skippedSets.first().number, 2);
    QCOMPARE(outcome.skippedSets.first().source, missing);
    // The skipped set's log line names its number and path, and it is the whole of the outcome's
    // details, because no file failed.
    const QString line = skippedSetLogText(outcome.skippedSets.first());
    QVERIFY2(line.contains(QStringLiteral("set 2")) && line.contains(missing), qPrintable(line));
    QCOMPARE(outcomeDetails(outcome), line);
}

void TestSynchronizer::folderIsReadAgainAfterAQuestion()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    host.answers = {true};
    // The user plugs the source in while the question waits.
    host.onQuestion = [&](const QString &) { dirs.file(QStringLiteral("src/late.txt"), "late"); };
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(host.questions, QStringList{sourceQuestionText(source)});
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("late.txt")), QByteArray("late"));
}

void TestSynchronizer::destinationQuestion_data()
{
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<RunEnd>("code");

    QTest::newRow("warning on, No") << true << false << true << RunEnd(Outcome::WarningDeclined);
    // Going on into a folder that is not there: the copy fails and is reported.
    QTest::newRow("warning on, Yes") << true << true << true << RunEnd(Outcome::FilesFailed);
    // With the warning off there is no question, and the run goes on to the same failing copy.
    QTest::newRow("warning off") << false << false << false << RunEnd(Outcome::FilesFailed);
}

void TestSynchronizer::destinationQuestion()
{
    QFETCH(bool, warn);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(RunEnd, code);

    SyncFolders dirs;
    const QString source = dirs.file(QStringLiteral("src/a.txt"));
    // A path under the temporary folder that is never created.
    const QString destination = dirs.path(QStringLiteral("unplugged/"));
    SettingsRecord settings;
    settings.warnDestinationNotFound = warn;
    ScriptedSyncHost host;
    host.answers = {answer};

    const SyncOutcome outcome =
        synchronizeSets({makeSet(dirs.folder(QStringLiteral("src")), destination)}, settings, host);
    QCOMPARE(outcome.end, code);
    QCOMPARE(host.questions, asked ? QStringList{destinationQuestionText(destination)} : QStringList());
    // The run never makes the missing folder: on an unplugged disk it would fill the mount point.
    QVERIFY(!QFileInfo::exists(destination));
    if (code.outcome == Outcome::FilesFailed) {
        QCOMPARE(outcome.failures.size(), 1);
        QCOMPARE(outcome.failures.first().source, source);
        // The failure names the destination the file would have had: the folder path plus the
        // source's file name.
        QCOMPARE(outcome.failures.first().destination, destination + QStringLiteral("a.txt"));
        QVERIFY(!outcome.failures.first().reason.isEmpty());
    }
}

void TestSynchronizer::destinationNamingNoDriveEndsWithoutQuestion_data()
{
    // Each destination is one the run rejects as naming no drive, whether the source is a file or
    // a folder.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("folderSource");
    QTest::newRow("drive letter") << QStringLiteral("C:\\x") << false;
    QTest::newRow("network share") << QStringLiteral("\\\\server\\share\\") << false;
    QTest::newRow("relative folder") << QStringLiteral("backup/") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative, folder source") << QStringLiteral("backup") << true;
    QTest::newRow("empty, folder source") << QString() << true;
}

void TestSynchronizer::destinationNamingNoDriveEndsWithoutQuestion()
{
    QFETCH(QString, destination);
    QFETCH(bool, folderSource);
    SyncFolders dirs;
    const QString file = dirs.file(QStringLiteral("src/a.txt"));
    const QString source = folderSource ? dirs.folder(QStringLiteral("src")) : file;
    ScriptedSyncHost host;
    // Any question would be answered Yes and recorded, so the empty questions list shows that none
    // was asked.
    host.defaultAnswer = true;
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, dirs.folder(QStringLiteral("dst"))), makeSet(source, destination)},
                        SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::DriveMissing);
    QVERIFY(host.questions.isEmpty());
    QCOMPARE(host.values, QList<int>{1});
}

void TestSynchronizer::driveCheckErrorAsksWhateverTheWarnings_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RunEnd>("code");
    QTest::newRow("No") << false << RunEnd(Outcome::DriveCheckDeclined);
    // Yes goes on; the folder cannot be entered, so the copy fails and is reported.
    QTest::newRow("Yes") << true << RunEnd(Outcome::FilesFailed);
}

void TestSynchronizer::driveCheckErrorAsksWhateverTheWarnings()
{
    QFETCH(bool, answer);
    QFETCH(RunEnd, code);
    SyncFolders dirs;
    // A link to itself: looking into the folder fails with an error other than "not there".
    const QString loop = dirs.path(QStringLiteral("loop"));
    // symlink takes the target first and the link second; both are loop, so the link points at
    // itself.
    QCOMPARE(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    SettingsRecord settings;
    // With all three warnings off, the drive-check question must still be asked.
    settings.warnDestinationNotFound = false;
    settings.warnDestinationFull = false;
    settings.warnSourceNotFound = false;
    ScriptedSyncHost host;
    host.answers = {answer};
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(dirs.file(QStringLiteral("a.txt")), loop + QStringLiteral("/"))}, settings, host);
    QCOMPARE(outcome.end, code);
    // driveErrorQuestionText is a fixed text, unlike the other question texts, which are built
    // from a path.
    QCOMPARE(host.questions, QStringList{driveErrorQuestionText});
}

void TestSynchronizer::spaceQuestion_data()
{
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<RunEnd>("code");
    // The space question follows the destination question's pattern: No ends the run as
    // WarningDeclined, while Yes or a disabled warning carries on to a copy that fails.
    QTest::newRow("No") << true << false << true << RunEnd(Outcome::WarningDeclined);
    QTest::newRow("Yes") << true << true << true << RunEnd(Outcome::FilesFailed);
    QTest::newRow("warning off") << false << false << false << RunEnd(Outcome::FilesFailed);
}

void TestSynchronizer::spaceQuestion()
{
    QFETCH(bool, warn);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(RunEnd, code);
    SyncFolders dirs;
    // A sparse file larger than any free space here: it takes no room, and no copy of it is
    // ever made, because its destination is a folder, which the copier refuses at once.
    const QString source = dirs.file(QStringLiteral("huge.bin"), QByteArray());
    // 1 << 42 bytes is 4 TiB; resize extends the empty file without writing its bytes.
    QVERIFY(QFile::resize(source, qint64(1) << 42));
    // chopped(1) drops the trailing separator folder() returns, so the set's destination names the
    // existing folder as the file to write.
    const QString destination = dirs.folder(QStringLiteral("dst/taken")).chopped(1);
    SettingsRecord settings;
    settings.warnDestinationFull = warn;
    ScriptedSyncHost host;
    host.answers = {answer};
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, settings, host);
    QCOMPARE(outcome.end, code);
    // The expected text is built from the destination path by spaceQuestionText.
    QCOMPARE(host.questions, asked ? QStringList{spaceQuestionText(destination)} : QStringList());
}

void TestSynchronizer::shrinkingOverwriteNeverAsksForSpace()
{
    SyncFolders dirs;
    const QString source = dirs.file(QStringLiteral("src/a.txt"), "1234");
    // The destination holds 10 bytes and the source 4, so the overwrite shrinks the file and needs
    // no new room; no space question comes.
    const QString destination = dirs.file(QStringLiteral("dst/a.txt"), "0123456789");
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QVERIFY(host.questions.isEmpty());
    QCOMPARE(SyncFolders::read(destination), QByteArray("1234"));
}

QTEST_GUILESS_MAIN(TestSynchronizer)
#include "test_synchronizer.moc"
