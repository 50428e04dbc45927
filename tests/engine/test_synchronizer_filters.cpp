/*
 * Tests which files a run copies, in what order, under which names and with how much space
 * planned. Each test builds files in a SyncFolders scratch area and runs synchronizeSets with a
 * ScriptedSyncHost. It then compares what the host recorded (sources, destinations, values,
 * questions) and what landed on disk with the expected result. spaceNeeded calls listFolderFiles,
 * planFolderSet and planFileSet directly instead of copying anything. The last two tests check
 * that filtering and revision naming still give exact results with 100000 files and with 5000
 * existing revisions.
 */
#include "synchronizer.h"
#include "syncplan.h"
#include "synctestsupport.h"

#include <QTest>

// Which files a folder set copies, under which names, and the room it asks for.
class TestSynchronizerFilters : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot adds rows to a table, and QTest runs the slot of the same name once per row
    // with QFETCH reading that row's columns.
    void filtersChooseTheFiles_data();
    void filtersChooseTheFiles();
    void exclusionOfEverythingGoesOnWithTheNextSet();
    void revisionNames_data();
    void revisionNames();
    void fileSourceWithRevisionsOverwrites();
    void spaceNeeded_data();
    void spaceNeeded();
    void hundredThousandFilesWithFiveExclusionPatterns();
    void fiveThousandRevisionsOfOneName();
};

// Patterns are separated by ';'. The expected order shows copies grouped pattern by pattern, with
// the files for one pattern in name order, so '.' sorts before letters.
void TestSynchronizerFilters::filtersChooseTheFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("inclusion");
    QTest::addColumn<QString>("exclusion");
    QTest::addColumn<QStringList>("copiedInOrder");

    const QStringList abc{QStringLiteral("a.txt"), QStringLiteral("b.tmp"), QStringLiteral(".c.tmp")};
    // With no inclusion every file is a candidate, and *.tmp removes b.tmp but leaves .c.tmp,
    // although that name also ends in .tmp.
    QTest::newRow("exclusion keeps hidden files")
        << abc << QString() << QStringLiteral("*.tmp")
        << QStringList{QStringLiteral(".c.tmp"), QStringLiteral("a.txt")};
    QTest::newRow("inclusion never picks hidden files")
        << abc << QStringLiteral("*") << QString()
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.tmp")};
    // *.txt yields a.txt and b.txt, then a* yields a.txt and apple.doc, so a.txt is copied a
    // second time.
    QTest::newRow("a file matching two inclusion patterns is copied twice")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("apple.doc")}
        << QStringLiteral("*.txt;a*") << QString()
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("a.txt"),
                       QStringLiteral("apple.doc")};
    // Both a.TxT and A.* match both A.TXT and a.txt when case is ignored; removing a file a second
    // time must not fail the set, and only b.txt is left.
    QTest::newRow("exclusion ignores letter case, one removal per match")
        << QStringList{QStringLiteral("A.TXT"), QStringLiteral("a.txt"), QStringLiteral("b.txt")} << QString()
        << QStringLiteral("a.TxT;A.*") << QStringList{QStringLiteral("b.txt")};
    // The pattern's lower-case letter also removes the upper-case file of the same letter, while
    // the file with a different accented letter stays.
    QTest::newRow("exclusion ignores letter case beyond ASCII")
        << QStringList{QStringLiteral("\u00c4.txt"), QStringLiteral("\u00e4.txt"), QStringLiteral("b.txt"),
                       QStringLiteral("\u00e9.txt")}
        << QString() << QStringLiteral("\u00e4.*")
        << QStringList{QStringLiteral("b.txt"), QStringLiteral("\u00e9.txt")};
    // a.t?t matches A.txt and a.TXT in any case but neither a.log (wrong extension) nor b.TXT
    // (wrong first letter).
    QTest::newRow("exclusion of a name that differs only by case from a kept one's neighbour")
        << QStringList{QStringLiteral("a.log"), QStringLiteral("A.txt"), QStringLiteral("a.TXT"),
                       QStringLiteral("b.TXT")}
        << QString() << QStringLiteral("a.t?t")
        << QStringList{QStringLiteral("a.log"), QStringLiteral("b.TXT")};
    QTest::newRow("exclusion before inclusion")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.doc")} << QStringLiteral("*.txt")
        << QStringLiteral("*.doc") << QStringList{QStringLiteral("a.txt")};
    // a?.log matches a1.log but not a12.log, whose part before the dot has one character too many.
    QTest::newRow("question mark is one character")
        << QStringList{QStringLiteral("a1.log"), QStringLiteral("a12.log")} << QStringLiteral("a?.log")
        << QString() << QStringList{QStringLiteral("a1.log")};
    // An empty pattern after the first searches the bare folder: every visible file.
    QTest::newRow("empty later exclusion pattern excludes every visible file")
        << abc << QString() << QStringLiteral("*.zip;") << QStringList{QStringLiteral(".c.tmp")};
}

void TestSynchronizerFilters::filtersChooseTheFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, inclusion);
    QFETCH(QString, exclusion);
    QFETCH(QStringList, copiedInOrder);

    // Each file's content is its own name in UTF-8, so reading a destination file back shows which
    // source file was copied to it.
    SyncFolders dirs;
    for (const QString &name : files)
        dirs.file(QStringLiteral("src/") + name, name.toUtf8());
    // Folder paths end with a separator, so stripping source.size() characters from a recorded
    // path leaves the bare name.
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, destination, false, inclusion, exclusion)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QStringList copied;
    for (const QString &path : host.sources)
        copied.append(path.mid(source.size()));
    QCOMPARE(copied, copiedInOrder);
    // A name copied twice is checked twice; destination + name only holds because this set keeps
    // no revisions and copies keep their names.
    for (const QString &name : copiedInOrder)
        QCOMPARE(SyncFolders::read(destination + name), name.toUtf8());
}

void TestSynchronizerFilters::exclusionOfEverythingGoesOnWithTheNextSet()
{
    SyncFolders dirs;
    dirs.file(QStringLiteral("first/a.tmp"));
    dirs.file(QStringLiteral("second/b.txt"), "b");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    // The first set's exclusion removes its only file, so it has nothing to copy; the run must
    // still reach the second set without asking anything.
    const SyncOutcome outcome = synchronizeSets({makeSet(dirs.folder(QStringLiteral("first")), destination,
                                                         false, QString(), QStringLiteral("*.tmp")),
                                                 makeSet(dirs.folder(QStringLiteral("second")), destination)},
                                                SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::entries(destination), QStringList{QStringLiteral("b.txt")});
    // The host must receive exactly the values 1 then 2 over the two sets.
    QCOMPARE(host.values, (QList<int>{1, 2}));
    QVERIFY(host.questions.isEmpty());
}

void TestSynchronizerFilters::revisionNames_data()
{
    QTest::addColumn<QStringList>("sourceFiles");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("inclusion");
    QTest::addColumn<QStringList>("destinations"); // of every copy, in order

    // Existing a.txt and a_2.txt take the numbers 1 and 2, so the new revision becomes a_3.txt.
    // The number goes before the extension.
    QTest::newRow("next free number") << QStringList{QStringLiteral("a.txt")}
                                      << QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt")}
                                      << QString() << QStringList{QStringLiteral("a_3.txt")};
    // A name without an extension gets the suffix at its end.
    QTest::newRow("no extension") << QStringList{QStringLiteral("README")}
                                  << QStringList{QStringLiteral("README")} << QString()
                                  << QStringList{QStringLiteral("README_2")};
    // The hidden-file row's expected name _2.bashrc places the number before the dot, leaving an
    // empty part in front of it.
    QTest::newRow("free plain name") << QStringList{QStringLiteral("new.txt")}
                                     << QStringList{QStringLiteral("a.txt")} << QString()
                                     << QStringList{QStringLiteral("new.txt")};
    // A hidden copy is a copy too: keeping revisions must never overwrite it.
    QTest::newRow("hidden destination file is kept")
        << QStringList{QStringLiteral(".bashrc")} << QStringList{QStringLiteral(".bashrc")} << QString()
        << QStringList{QStringLiteral("_2.bashrc")};
    // Names are told apart by letter case, as the file system does.
    QTest::newRow("other letter case is another name")
        << QStringList{QStringLiteral("a.txt")} << QStringList{QStringLiteral("A.txt")} << QString()
        << QStringList{QStringLiteral("a.txt")};
    // The inclusion lists a.txt twice. The second copy is expected at a_2.txt again, so the first
    // copy does not count as taking that name.
    QTest::newRow("the same name twice gets the same path")
        << QStringList{QStringLiteral("a.txt")} << QStringList{QStringLiteral("a.txt")}
        << QStringLiteral("*.txt;a*") << QStringList{QStringLiteral("a_2.txt"), QStringLiteral("a_2.txt")};
    // A new revision of a.txt passes by the name of the file a_2.txt, which keeps its own.
    QTest::newRow("two files never share a revision name")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt")}
        << QStringList{QStringLiteral("a.txt")} << QString()
        << QStringList{QStringLiteral("a_3.txt"), QStringLiteral("a_2.txt")};
}

void TestSynchronizerFilters::revisionNames()
{
    QFETCH(QStringList, sourceFiles);
    QFETCH(QStringList, existing);
    QFETCH(QString, inclusion);
    QFETCH(QStringList, destinations);

    SyncFolders dirs;
    for (const QString &name : sourceFiles)
        dirs.file(QStringLiteral("src/") + name, "new " + name.toUtf8());
    for (const QString &name : existing)
        dirs.file(QStringLiteral("dst/") + name, "old " + name.toUtf8());
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // A source folder of hidden files only would first ask whether to go on.
    SettingsRecord settings;
    settings.warnSourceNotFound = false;
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(dirs.folder(QStringLiteral("src")), destination, true, inclusion)}, settings, host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QStringList names;
    for (const QString &path : host.destinations)
        names.append(path.mid(destination.size()));
    QCOMPARE(names, destinations);
    for (const QString &name : existing)
        QCOMPARE(SyncFolders::read(destination + name), "old " + name.toUtf8());
}

// A single-file source with revisions on still overwrites: dst ends with only a.txt, now holding
// "new", and no a_2.txt.
void TestSynchronizerFilters::fileSourceWithRevisionsOverwrites()
{
    SyncFolders dirs;
    const QString source = dirs.file(QStringLiteral("a.txt"), "new");
    const QString destination = dirs.file(QStringLiteral("dst/a.txt"), "old");
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination, true)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::entries(dirs.folder(QStringLiteral("dst"))), QStringList{QStringLiteral("a.txt")});
    QCOMPARE(SyncFolders::read(destination), QByteArray("new"));
}

void TestSynchronizerFilters::spaceNeeded_data()
{
    QTest::addColumn<bool>("folderSource");
    QTest::addColumn<bool>("revisions");
    QTest::addColumn<QString>("existingName"); // of the 10-byte file already at the destination
    QTest::addColumn<qint64>("needed");

    // The source is a.txt of 4 bytes; b.txt of 6 bytes joins it in a folder source.
    QTest::newRow("file over 10 bytes") << false << false << QStringLiteral("a.txt") << qint64(-6);
    // A file alone over nothing needs its 4 bytes. The row above is 4 - 10 = -6, because the copy
    // replaces the 10-byte file.
    QTest::newRow("file, nothing there") << false << false << QString() << qint64(4);
    // With revisions the 10-byte a.txt stays beside the copy, so nothing is subtracted.
    QTest::newRow("file with revisions") << false << true << QStringLiteral("a.txt") << qint64(4);
    // a.txt (4) + b.txt (6) = 10, less the 10-byte a.txt the copy replaces, gives 0.
    QTest::newRow("folder over one of two") << true << false << QStringLiteral("a.txt") << qint64(0);
    // The same 10 bytes, with nothing subtracted because the old a.txt is kept as a revision.
    QTest::newRow("folder with revisions") << true << true << QStringLiteral("a.txt") << qint64(10);
    // Only files that are not hidden count as there.
    QTest::newRow("folder over a hidden file") << true << false << QStringLiteral(".a") << qint64(10);
}

// Checks the plan alone, so no copy is made and no host is involved.
void TestSynchronizerFilters::spaceNeeded()
{
    QFETCH(bool, folderSource);
    QFETCH(bool, revisions);
    QFETCH(QString, existingName);
    QFETCH(qint64, needed);

    SyncFolders dirs;
    const QString sourceFile = dirs.file(QStringLiteral("src/a.txt"), "1234");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    if (!existingName.isEmpty())
        dirs.file(QStringLiteral("dst/") + existingName, "0123456789");
    SetPlan plan;
    if (folderSource) {
        dirs.file(QStringLiteral("src/b.txt"), "123456");
        // The hidden 4-byte source file would raise the folder totals to 14 if it were not removed
        // below.
        dirs.file(QStringLiteral("src/.a"), "1234");
        const SyncSet set =
            makeSet(dirs.folder(QStringLiteral("src")), destination, revisions, QStringLiteral("*"));
        QList<ListedFile> files;
        QVERIFY(!listFolderFiles(set.source, files).isError());
        // The inclusion pattern leaves the hidden source file out.
        files.removeIf([](const ListedFile &f) { return f.hidden; });
        plan = planFolderSet(set, destination, files);
    } else {
        // For a file source the destination names the file itself, not its folder.
        const SyncSet set = makeSet(sourceFile, destination + QStringLiteral("a.txt"), revisions);
        QVERIFY(!planFileSet(set, plan).isError());
    }
    QCOMPARE(plan.spaceNeeded, needed);
}

void TestSynchronizerFilters::hundredThousandFilesWithFiveExclusionPatterns()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QStringList endings{QStringLiteral(".tmp"), QStringLiteral(".bak"), QStringLiteral(".log"),
                              QStringLiteral(".o"), QStringLiteral(".swp")};
    QStringList kept;
    // 100000 / 100 = 1000 files end in .TXT and are kept. All other files get one of the five
    // endings in turn by i % 5.
    for (int i = 0; i < 100000; ++i) {
        // One file in a hundred has no excluded ending; a few names differ only by case.
        const QString stem = QStringLiteral("f%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString name =
            i % 100 == 0 ? stem + QStringLiteral(".TXT") : stem + endings.at(i % endings.size());
        // Opening for writing creates an empty file; contents don't matter for filtering.
        QFile file(source + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (i % 100 == 0)
            kept.append(name);
    }
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    // *.BAK must still exclude the .bak files, because exclusion ignores letter case.
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(source, destination, false, QString(), QStringLiteral("*.tmp;*.BAK;*.log;*.o;*.swp"))},
        SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    // One copy for each kept file, 1000 in all.
    QCOMPARE(host.sources.size(), kept.size());
    QCOMPARE(SyncFolders::entries(destination), kept);
}

void TestSynchronizerFilters::fiveThousandRevisionsOfOneName()
{
    SyncFolders dirs;
    dirs.file(QStringLiteral("src/report.doc"), "newest");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // report.doc plus report_2 to report_5000 take every number up to 5000, so the next free
    // revision is report_5001.
    dirs.file(QStringLiteral("dst/report.doc"));
    for (int k = 2; k <= 5000; ++k) {
        QFile file(destination + QStringLiteral("report_%1.doc").arg(k));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(dirs.folder(QStringLiteral("src")), destination, true)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(host.destinations, QStringList{destination + QStringLiteral("report_5001.doc")});
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("report_5001.doc")), QByteArray("newest"));
    // 1 + 4999 existing files + the new report_5001.doc = 5001 entries; nothing was overwritten or
    // removed.
    QCOMPARE(SyncFolders::entries(destination).size(), 5001);
}

// QTEST_GUILESS_MAIN supplies main() without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSynchronizerFilters)
#include "test_synchronizer_filters.moc"
