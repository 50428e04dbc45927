#include "copiertemporaries.h"
#include "recordingpreview.h"
#include "synchronizer.h"
#include "syncpreview.h"
#include "synctestsupport.h"
#include "treesnapshot.h"

#include "paths.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// 2023-05-06 07:08:09 UTC, and an hour later.
constexpr qint64 Earlier = 1683356889;
constexpr qint64 Later = Earlier + 3600;

SettingsRecord changedOnly(bool on = true)
{
    SettingsRecord settings;
    settings.copyChangedOnly = on;
    return settings;
}

// Writes a file below the folders with the given time.
QString writeDated(const SyncFolders &dirs, const QString &relative, const QByteArray &content,
                   qint64 seconds, long nanoseconds = 123456789)
{
    const QString path = dirs.file(relative, content);
    if (!setModified(path, seconds, nanoseconds))
        qFatal("cannot date %s", qPrintable(path));
    return path;
}

// What differs from a run that failed only the copy of second, because set 1 writes that
// file too; an empty text when nothing does.
QString unlikeSecondSetRefused(const SyncOutcome &outcome, const QString &second)
{
    if (outcome.end.outcome != Outcome::FilesFailed || outcome.failures.size() != 1)
        return QStringLiteral("code %1, %2 failure(s)")
            .arg(historyCodeOf(outcome.end))
            .arg(outcome.failures.size());
    const CopyResult &failure = outcome.failures.first();
    if (failure.source != second)
        return QStringLiteral("failed: ") + failure.source;
    if (!failure.reason.startsWith(QStringLiteral("Set 1 of this run copies to this file")))
        return failure.reason;
    return QString();
}

} // namespace

// Runs that copy only new and changed files, and dry runs.
class TestSynchronizerChangedOnly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unchangedFilesAreLeftAlone();
    void everyFileIsCopiedWithTheSettingOff();
    void revisionsGrowOnlyForChangedFiles();
    void fileSourceIsLeftAloneWhenUnchanged();
    void failedCopyIsCopiedAgain();
    void dryRunShowsThePlanAndWritesNothing();
    void dryRunEndsAsTheRunWould_data();
    void dryRunEndsAsTheRunWould();
    void twoSetsWritingOneFileAreNamed_data();
    void twoSetsWritingOneFileAreNamed();
    void twoSetsWritingOneFileOfATreeAreNamed_data();
    void twoSetsWritingOneFileOfATreeAreNamed();
    void staleTemporariesGoBeforeTheCopies_data();
    void staleTemporariesGoBeforeTheCopies();
};

// The record of unsettled copies lies in the configuration folder: one left by other runs
// on the machine would make these runs copy files again and list every unchanged file.
void TestSynchronizerChangedOnly::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(unsettledCopiesFilePath());
}

void TestSynchronizerChangedOnly::unchangedFilesAreLeftAlone()
{
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("src/a.txt"), "alpha", Earlier);
    writeDated(dirs, QStringLiteral("src/b.txt"), "bravo", Earlier);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QList<SyncSet> sets{makeSet(source, destination)};

    ScriptedSyncHost first;
    SyncOutcome outcome = synchronizeSets(sets, changedOnly(), first);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QVERIFY(outcome.changedOnly);
    QCOMPARE(outcome.files.copied, 2);
    QCOMPARE(outcome.files.unchanged, 0);

    const auto before = treeSnapshot(destination);
    ScriptedSyncHost second;
    outcome = synchronizeSets(sets, changedOnly(), second);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(outcome.files.copied, 0);
    QCOMPARE(outcome.files.unchanged, 2);
    QVERIFY(second.sources.isEmpty());
    // Skipped files still count as done.
    QCOMPARE(second.values, QList<int>{1});
    QCOMPARE(treeSnapshot(destination), before);

    // The same size with a new time, and a new size with the old time: both are copied.
    writeDated(dirs, QStringLiteral("src/a.txt"), "ALPHA", Later);
    writeDated(dirs, QStringLiteral("src/b.txt"), "bravo!", Earlier);
    writeDated(dirs, QStringLiteral("src/c.txt"), "charlie", Earlier);
    ScriptedSyncHost third;
    outcome = synchronizeSets(sets, changedOnly(), third);
    QCOMPARE(outcome.files.copied, 3);
    QCOMPARE(outcome.files.unchanged, 0);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("ALPHA"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("b.txt")), QByteArray("bravo!"));
}

void TestSynchronizerChangedOnly::everyFileIsCopiedWithTheSettingOff()
{
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("src/a.txt"), "alpha", Earlier);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QList<SyncSet> sets{makeSet(source, destination, true)};
    ScriptedSyncHost first;
    synchronizeSets(sets, changedOnly(false), first);
    ScriptedSyncHost second;
    const SyncOutcome outcome = synchronizeSets(sets, changedOnly(false), second);
    QVERIFY(!outcome.changedOnly);
    QCOMPARE(second.destinations, QStringList{destination + QStringLiteral("a_2.txt")});
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt")}));
}

void TestSynchronizerChangedOnly::revisionsGrowOnlyForChangedFiles()
{
    SyncFolders dirs;
    const QString a = writeDated(dirs, QStringLiteral("src/a.txt"), "one", Earlier);
    writeDated(dirs, QStringLiteral("src/b.txt"), "bee", Earlier);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QList<SyncSet> sets{makeSet(source, destination, true)};
    const auto run = [&](int copied, int unchanged) {
        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets(sets, changedOnly(), host);
        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(outcome.files.copied, copied);
        QCOMPARE(outcome.files.unchanged, unchanged);
    };

    run(2, 0);
    run(0, 2);
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

    writeDated(dirs, QStringLiteral("src/a.txt"), "two", Later);
    run(1, 1);
    run(0, 2);
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("b.txt")}));

    // Back to what the plain name holds: an identical copy is kept already.
    writeDated(dirs, QStringLiteral("src/a.txt"), "one", Earlier);
    run(0, 2);
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("b.txt")}));

    // Whatever the numbering: a.txt and a_5.txt held, the source the same as a_5.txt.
    QVERIFY(QFile::rename(destination + QStringLiteral("a_2.txt"), destination + QStringLiteral("a_5.txt")));
    writeDated(dirs, QStringLiteral("src/a.txt"), "two", Later);
    run(0, 2);
    // A change takes the first free number.
    writeDated(dirs, QStringLiteral("src/a.txt"), "three", Later + 60);
    run(1, 1);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")), QByteArray("three"));
    run(0, 2);
    QCOMPARE(SyncFolders::entries(destination),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("a_5.txt"),
                          QStringLiteral("b.txt")}));
    QVERIFY(QFile::exists(a));
}

void TestSynchronizerChangedOnly::fileSourceIsLeftAloneWhenUnchanged()
{
    SyncFolders dirs;
    const QString source = writeDated(dirs, QStringLiteral("src/report.doc"), "report", Earlier);
    const QString destination = dirs.path(QStringLiteral("copy.doc"));
    const QList<SyncSet> sets{makeSet(source, destination)};
    ScriptedSyncHost first;
    QCOMPARE(synchronizeSets(sets, changedOnly(), first).files.copied, 1);
    ScriptedSyncHost second;
    const SyncOutcome outcome = synchronizeSets(sets, changedOnly(), second);
    QCOMPARE(outcome.files.copied, 0);
    QCOMPARE(outcome.files.unchanged, 1);
    QVERIFY(second.sources.isEmpty());

    // A link at the destination is another kind of file: it is replaced by a copy.
    QVERIFY(QFile::remove(destination));
    QVERIFY(QFile::link(source, destination));
    ScriptedSyncHost third;
    QCOMPARE(synchronizeSets(sets, changedOnly(), third).files.copied, 1);
    QVERIFY(!QFileInfo(destination).isSymLink());
}

void TestSynchronizerChangedOnly::failedCopyIsCopiedAgain()
{
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("src/a.txt"), "alpha", Earlier);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // A folder in the way: the copy fails, and is tried again once it is gone.
    QVERIFY(QDir().mkpath(destination + QStringLiteral("a.txt")));
    const QList<SyncSet> sets{makeSet(source, destination)};
    ScriptedSyncHost first;
    SyncOutcome outcome = synchronizeSets(sets, changedOnly(), first);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(outcome.files.unchanged, 0);
    QVERIFY(QDir().rmdir(destination + QStringLiteral("a.txt")));
    ScriptedSyncHost second;
    outcome = synchronizeSets(sets, changedOnly(), second);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(outcome.files.copied, 1);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("alpha"));
}

void TestSynchronizerChangedOnly::dryRunShowsThePlanAndWritesNothing()
{
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("src/a.txt"), "alpha", Earlier);
    writeDated(dirs, QStringLiteral("src/b.txt"), "bravo", Earlier);
    writeDated(dirs, QStringLiteral("src/c.txt"), "charlie", Earlier);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // b.txt is there already, the same; a.txt is there but older, so it gets a revision.
    writeDated(dirs, QStringLiteral("dst/a.txt"), "alpha", Earlier - 60);
    writeDated(dirs, QStringLiteral("dst/b.txt"), "bravo", Earlier);
    // A stale temporary of the copier's own naming: a real run would clear it.
    dirs.file(QStringLiteral("dst/") + QString::fromLatin1(newCopierTemporaryName()), "stale");
    const QString missing = dirs.path(QStringLiteral("gone/"));
    const QString fileSource = writeDated(dirs, QStringLiteral("single.txt"), "single", Earlier);
    const QList<SyncSet> sets{makeSet(source, destination, true), makeSet(fileSource, missing)};

    const auto before = treeSnapshot(dirs.path(QString()));
    ScriptedSyncHost host;
    host.defaultAnswer = true;
    RecordingPreview preview;
    const SyncOutcome outcome = synchronizeSets(sets, changedOnly(), host, nullptr, &preview);
    QCOMPARE(treeSnapshot(dirs.path(QString())), before);

    QCOMPARE(preview.sets, (QList<int>{1, 2}));
    QCOMPARE(preview.copies,
             (QStringList{source + QStringLiteral("a.txt -> ") + destination + QStringLiteral("a_2.txt"),
                          source + QStringLiteral("c.txt -> ") + destination + QStringLiteral("c.txt"),
                          fileSource + QStringLiteral(" -> ") + missing + QStringLiteral("single.txt")}));
    QCOMPARE(preview.unchanged,
             QStringList{source + QStringLiteral("b.txt = ") + destination + QStringLiteral("b.txt")});
    // The second set's folder is not there: the question is asked, and its copy would fail.
    QCOMPARE(host.questions, QStringList{destinationQuestionText(missing)});
    QCOMPARE(preview.failing,
             QStringList{fileSource + QStringLiteral(" -> ") + missing + QStringLiteral("single.txt")});
    QVERIFY(host.sources.isEmpty());
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(outcome.files.copied, 2);
    QCOMPARE(outcome.files.unchanged, 1);
}

void TestSynchronizerChangedOnly::dryRunEndsAsTheRunWould_data()
{
    QTest::addColumn<bool>("needsMoreSpace");
    QTest::newRow("destination folder missing") << false;
    QTest::newRow("not enough space") << true;
}

void TestSynchronizerChangedOnly::dryRunEndsAsTheRunWould()
{
    QFETCH(bool, needsMoreSpace);
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("src/a.txt"), "alpha", Earlier);
    const QString source = dirs.folder(QStringLiteral("src"));
    QList<SyncSet> sets{makeSet(source, dirs.path(QStringLiteral("absent/"))),
                        makeSet(source, dirs.folder(QStringLiteral("dst")))};
    if (needsMoreSpace) {
        // A sparse file larger than any free space here, whose copy is never made: its
        // destination is a folder, which the copier refuses at once.
        const QString huge = dirs.file(QStringLiteral("huge.bin"), QByteArray());
        QVERIFY(QFile::resize(huge, qint64(1) << 42));
        const QString destination = dirs.folder(QStringLiteral("dst/taken")).chopped(1);
        sets = {makeSet(huge, destination), makeSet(source, dirs.folder(QStringLiteral("dst")))};
    }
    // Going on past the space question, the dry run does not foresee the refused copy onto
    // a folder that a file set names as its destination: only No is compared there.
    for (const bool answer : needsMoreSpace ? QList<bool>{false} : QList<bool>{false, true}) {
        ScriptedSyncHost previewHost;
        previewHost.defaultAnswer = answer;
        RecordingPreview preview;
        const SyncOutcome previewed = synchronizeSets(sets, changedOnly(), previewHost, nullptr, &preview);
        ScriptedSyncHost runHost;
        runHost.defaultAnswer = answer;
        const SyncOutcome done = synchronizeSets(sets, changedOnly(), runHost);
        QCOMPARE(previewed.end.outcome, done.end.outcome);
        QCOMPARE(previewHost.questions, runHost.questions);
        QVERIFY(!runHost.questions.isEmpty());
        QCOMPARE(previewed.failures.size(), done.failures.size());
        QCOMPARE(previewed.files.copied, done.files.copied);
    }
}

void TestSynchronizerChangedOnly::twoSetsWritingOneFileAreNamed_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("run") << false;
    QTest::newRow("dry run") << true;
}

// Two sets copy a.txt into one folder: every run would replace one copy by the other, and
// neither would ever be unchanged. The first set's copy is made; the second is named.
void TestSynchronizerChangedOnly::twoSetsWritingOneFileAreNamed()
{
    QFETCH(bool, dryRun);
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("one/a.txt"), "first", Earlier);
    const QString second = writeDated(dirs, QStringLiteral("two/a.txt"), "second", Later);
    writeDated(dirs, QStringLiteral("two/b.txt"), "bee", Later);
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("one")), destination),
                              makeSet(dirs.folder(QStringLiteral("two")), destination + QStringLiteral("."))};
    RecordingPreview preview;
    for (int run = 0; run < 2; ++run) {
        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets(sets, changedOnly(), host, nullptr, dryRun ? &preview : nullptr);
        const QString unlike = unlikeSecondSetRefused(outcome, second);
        QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
        QCOMPARE(outcome.files.copied, dryRun || run == 0 ? 2 : 0);
    }
    if (dryRun) {
        QCOMPARE(SyncFolders::entries(destination), QStringList());
        return;
    }
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("first"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("b.txt")), QByteArray("bee"));
}

void TestSynchronizerChangedOnly::twoSetsWritingOneFileOfATreeAreNamed_data()
{
    QTest::addColumn<bool>("firstIsTree");
    QTest::addColumn<bool>("secondIsTree");
    QTest::addColumn<bool>("secondThroughLink"); // the second set names the destination through a link
    QTest::newRow("tree, then a folder set into its subfolder") << true << false << false;
    QTest::newRow("folder set, then a tree over it") << false << true << false;
    QTest::newRow("tree, then a tree") << true << true << false;
    QTest::newRow("tree, then a folder set through a link") << true << false << true;
    QTest::newRow("folder set, then a folder set through a link") << false << false << true;
    QTest::newRow("folder set, then a tree through a link") << false << true << true;
}

// Both sets write dst/sub/a.txt, one or both of them a set that includes subfolders (a
// first tree makes that folder). The first set's copy is made; the second set's is named,
// also on the next run, when the first set's copy is unchanged.
void TestSynchronizerChangedOnly::twoSetsWritingOneFileOfATreeAreNamed()
{
    QFETCH(bool, firstIsTree);
    QFETCH(bool, secondIsTree);
    QFETCH(bool, secondThroughLink);
    SyncFolders dirs;
    writeDated(dirs, QStringLiteral("one/sub/a.txt"), "first", Earlier);
    const QString second = writeDated(dirs, QStringLiteral("two/sub/a.txt"), "second", Later);
    writeDated(dirs, QStringLiteral("two/sub/b.txt"), "bee", Later);
    const QString destination = dirs.folder(firstIsTree ? QStringLiteral("dst") : QStringLiteral("dst/sub"))
                                    .chopped(firstIsTree ? 0 : 4);
    QVERIFY(QFile::link(destination, dirs.path(QStringLiteral("alias"))));
    const QString secondDestination = secondThroughLink ? dirs.path(QStringLiteral("alias/")) : destination;
    const auto setOf = [&](const QString &source, const QString &target, bool tree) {
        SyncSet set = makeSet(dirs.folder(tree ? source : source + QStringLiteral("/sub")),
                              tree ? target : target + QStringLiteral("sub/"));
        set.includeSubfolders = tree;
        return set;
    };
    const QList<SyncSet> sets{setOf(QStringLiteral("one"), destination, firstIsTree),
                              setOf(QStringLiteral("two"), secondDestination, secondIsTree)};
    SettingsRecord settings = settingsWithoutWarnings();
    settings.copyChangedOnly = true;
    for (int run = 0; run < 2; ++run) {
        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets(sets, settings, host);
        QVERIFY2(host.questions.isEmpty(), qPrintable(host.questions.join(QLatin1Char('\n'))));
        const QString unlike = unlikeSecondSetRefused(outcome, second);
        QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
        QCOMPARE(outcome.files.copied, run == 0 ? 2 : 0);
        QCOMPARE(outcome.files.unchanged, run == 0 ? 0 : 2);
    }
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("sub/a.txt")), QByteArray("first"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("sub/b.txt")), QByteArray("bee"));
}

void TestSynchronizerChangedOnly::staleTemporariesGoBeforeTheCopies_data()
{
    QTest::addColumn<bool>("tree");
    QTest::newRow("folder set") << false;
    QTest::newRow("set with subfolders") << true;
}

// A killed copy leaves its temporary file behind; the next run that copies into the
// folder removes it, even where only one file of thousands changed.
void TestSynchronizerChangedOnly::staleTemporariesGoBeforeTheCopies()
{
    QFETCH(bool, tree);
    SyncFolders dirs;
    const QString inner = tree ? QStringLiteral("sub/") : QString();
    writeDated(dirs, QStringLiteral("src/") + inner + QStringLiteral("same.txt"), "same", Earlier);
    writeDated(dirs, QStringLiteral("dst/") + inner + QStringLiteral("same.txt"), "same", Earlier);
    writeDated(dirs, QStringLiteral("src/") + inner + QStringLiteral("changed.txt"), "new", Later);
    writeDated(dirs, QStringLiteral("dst/") + inner + QStringLiteral("changed.txt"), "old", Earlier);
    const QString stale =
        dirs.file(QStringLiteral("dst/") + inner + QStringLiteral(".folvex-ABCDEFGHijk1.tmp"));
    SyncSet set = makeSet(dirs.folder(QStringLiteral("src")), dirs.folder(QStringLiteral("dst")));
    set.includeSubfolders = tree;
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({set}, changedOnly(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(outcome.files.copied, 1);
    QVERIFY2(!QFileInfo::exists(stale), qPrintable(stale));
    QCOMPARE(SyncFolders::read(dirs.path(QStringLiteral("dst/") + inner + QStringLiteral("changed.txt"))),
             QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestSynchronizerChangedOnly)
#include "test_synchronizer_changedonly.moc"
