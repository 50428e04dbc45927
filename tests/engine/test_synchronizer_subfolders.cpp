/*
 * Builds a small source tree on disk, runs it through synchronizeSets as a set that includes
 * subfolders, and checks what lands in the destination. The checks cover which paths appear, file
 * contents, folder permission bits and times, filters, revisions, copy changed only, links,
 * unreadable folders, dry runs, progress and stopping. Each test makes a fresh SyncFolders, passes
 * one or more sets to a ScriptedSyncHost or TreeHost, then inspects the SyncOutcome and the
 * destination with treeOf, modificationOf and modeOf. Because treeOf sorts and marks folders with
 * a trailing slash, a whole destination compares as one QStringList.
 */
#include "ordinaryuser.h"
#include "outcome.h"
#include "recordingpreview.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QDirIterator>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every entry below folder by its path relative to it, folders ending with "/", sorted.
QStringList treeOf(const QString &folder)
{
    QStringList entries;
    // Hidden and System bring in dot-named entries and entries such as broken links, so nothing in
    // the tree escapes the comparison; NoDotAndDotDot drops the "." and ".." entries.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // filePath begins with folder itself, so cutting folder.size() characters leaves the
        // relative part; this relies on folder ending in "/", e.g. ".../dst/" followed by
        // "a/b/two.txt".
        const QString relative = it.filePath().mid(folder.size());
        // A symbolic link to a folder gets no trailing slash, so a link left in the destination
        // shows up apart from a real folder of the same name.
        entries.append(it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + QLatin1Char('/')
                                                                           : relative);
    }
    // Sorting removes any dependence on QDirIterator's order, so the expected lists in the tests
    // are written in sorted order.
    entries.sort();
    return entries;
}

// If stat fails, st stays zero-initialised and the returned time is zero.
struct timespec modificationOf(const QString &path)
{
    struct stat st {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    // st_mtim carries seconds and nanoseconds; the tests compare only tv_sec.
    return st.st_mtim;
}

void setModification(const QString &path, time_t seconds)
{
    // Access and modification time are both set to whole seconds, with nanoseconds zero.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A flags value of 0 makes utimensat follow a symbolic link at path rather than change the
    // link itself.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits, so a folder's mode compares equal to a plain value such as 0750.
    return st.st_mode & 07777;
}

// A host that also records the files progress of trees.
class TreeHost : public ScriptedSyncHost
{
public:
    // Each call appends one (done, total) pair in call order, so a test can check the first pair,
    // the last pair and that done never goes down.
    QList<QPair<int, int>> files;
    void setFilesProgress(int done, int total) override { files.append({done, total}); }
};

// A small tree: files at the top, two levels below it, an empty folder and a hidden one.
void makeTree(const SyncFolders &dirs)
{
    // Seven files in all: top.txt, two in a/, two in a/b/, x.js and c.bin; this is the 7 that the
    // change-only and progress tests expect.
    dirs.file(QStringLiteral("src/top.txt"), "top");
    dirs.file(QStringLiteral("src/a/one.txt"), "one");
    dirs.file(QStringLiteral("src/a/one.tmp"), "tmp");
    dirs.file(QStringLiteral("src/a/b/two.txt"), "two");
    dirs.file(QStringLiteral("src/a/b/two.doc"), "doc");
    dirs.file(QStringLiteral("src/node_modules/lib/x.js"), "js");
    dirs.file(QStringLiteral("src/.cache/c.bin"), "bin");
    dirs.folder(QStringLiteral("src/empty"));
}

} // namespace

// A set that includes subfolders copies the whole tree of its source.
class TestSynchronizerSubfolders : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data fills rows that the slot of the same name reads back through
    // QFETCH, running once per row.
    void treeIsCopiedToTheSamePaths_data();
    void treeIsCopiedToTheSamePaths();
    void withoutTheOptionOnlyTopFilesAreCopied();
    void foldersTakeTheSourceBitsAndTimes();
    void missingDestinationFolderIsNeverMade();
    void sourceWithFilesOnlyInSubfoldersIsThere_data();
    void sourceWithFilesOnlyInSubfoldersIsThere();
    void revisionsAreNumberedInEachFolder();
    void oldRevisionsAreRemovedInEachFolder();
    void changedOnlyCoversTheTree();
    void linksToFoldersAreNotEntered();
    void unreadableFolderFailsAndTheRestIsCopied();
    void fileWhereAFolderGoesFailsThatFolder();
    void dryRunShowsTheTreeAndWritesNothing();
    void progressCountsTheTreesFiles();
    void stopMidTreeLeavesNoTemporary();
};

void TestSynchronizerSubfolders::treeIsCopiedToTheSamePaths_data()
{
    // Inclusion and exclusion are ";"-separated pattern lists; an empty QString means no filter of
    // that kind.
    QTest::addColumn<QString>("inclusion");
    QTest::addColumn<QString>("exclusion");
    QTest::addColumn<QStringList>("tree");

    QTest::newRow("no filters") << QString() << QString()
                                << QStringList{".cache/",       ".cache/c.bin",      "a/",
                                               "a/b/",          "a/b/two.doc",       "a/b/two.txt",
                                               "a/one.tmp",     "a/one.txt",         "empty/",
                                               "node_modules/", "node_modules/lib/", "node_modules/lib/x.js",
                                               "top.txt"};
    // ".CACHE/" still leaves out ".cache/", so in this row a folder pattern matches without regard
    // to letter case and also hits hidden folders.
    QTest::newRow("folder patterns leave out whole folders, hidden ones too")
        << QString() << QStringLiteral("node_modules/;.CACHE/")
        << QStringList{"a/",        "a/b/",      "a/b/two.doc", "a/b/two.txt",
                       "a/one.tmp", "a/one.txt", "empty/",      "top.txt"};
    // The files left out sit at two depths, a/one.tmp and a/b/two.doc, while every folder is still
    // made.
    QTest::newRow("file patterns hold at every level") << QString() << QStringLiteral("*.tmp;*.doc")
                                                       << QStringList{".cache/",
                                                                      ".cache/c.bin",
                                                                      "a/",
                                                                      "a/b/",
                                                                      "a/b/two.txt",
                                                                      "a/one.txt",
                                                                      "empty/",
                                                                      "node_modules/",
                                                                      "node_modules/lib/",
                                                                      "node_modules/lib/x.js",
                                                                      "top.txt"};
    QTest::newRow("a folder pattern matches folders only")
        << QString() << QStringLiteral("top.txt/;one*/")
        << QStringList{".cache/",       ".cache/c.bin",      "a/",
                       "a/b/",          "a/b/two.doc",       "a/b/two.txt",
                       "a/one.tmp",     "a/one.txt",         "empty/",
                       "node_modules/", "node_modules/lib/", "node_modules/lib/x.js",
                       "top.txt"};
    // Folders that receive no file are not made: empty/, node_modules/ and .cache/ are missing
    // even though every folder is searched.
    QTest::newRow("inclusion enters every folder, makes only folders that get a copy")
        << QStringLiteral("*.txt") << QString()
        << QStringList{"a/", "a/b/", "a/b/two.txt", "a/one.txt", "top.txt"};
    // x.js sits two folders down, so an inclusion must be tried in every folder and not only at
    // the top.
    QTest::newRow("inclusion with a pattern on one deep file")
        << QStringLiteral("x.js") << QString()
        << QStringList{"node_modules/", "node_modules/lib/", "node_modules/lib/x.js"};
}

void TestSynchronizerSubfolders::treeIsCopiedToTheSamePaths()
{
    QFETCH(QString, inclusion);
    QFETCH(QString, exclusion);
    QFETCH(QStringList, tree);
    SyncFolders dirs;
    makeTree(dirs);
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    // treeSet is the helper for a set with subfolders; its last two arguments here are the row's
    // filters.
    const SyncOutcome outcome =
        synchronizeSets({treeSet(dirs.folder(QStringLiteral("src")), destination, inclusion, exclusion)},
                        settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(treeOf(destination), tree);
    // In rows that leave two.txt out, the test expects reading the missing file to give an empty
    // QByteArray.
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a/b/two.txt")),
             tree.contains(QStringLiteral("a/b/two.txt")) ? QByteArray("two") : QByteArray());
    // The copied count is the number of entries without a trailing slash in the expected tree,
    // e.g. 7 for "no filters" and 3 (top.txt, a/one.txt, a/b/two.txt) for the "*.txt" inclusion.
    QCOMPARE(outcome.files.copied, int(std::count_if(tree.cbegin(), tree.cend(), [](const QString &entry) {
                 return !entry.endsWith(QLatin1Char('/'));
             })));
}

void TestSynchronizerSubfolders::withoutTheOptionOnlyTopFilesAreCopied()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    // makeSet builds a set without the subfolder option, so the expected tree holds top.txt only.
    const SyncOutcome outcome = synchronizeSets({makeSet(dirs.folder(QStringLiteral("src")), destination)},
                                                settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(treeOf(destination), QStringList{QStringLiteral("top.txt")});
}

void TestSynchronizerSubfolders::foldersTakeTheSourceBitsAndTimes()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // An existing folder that receives a copy takes the source folder's time too.
    dirs.folder(QStringLiteral("dst/a"));
    // Modes 0750 and 0701 differ from each other and are unlikely as defaults, so matching modes
    // on the copies show they were taken from the source.
    QVERIFY(::chmod(QFile::encodeName(source + QStringLiteral("a/b")).constData(), 0750) == 0);
    QVERIFY(::chmod(QFile::encodeName(source + QStringLiteral("empty")).constData(), 0701) == 0);
    // Each folder gets its own second count, so a time applied to the wrong folder would fail one
    // of the checks below.
    setModification(source + QStringLiteral("a/b"), 1000000000);
    setModification(source + QStringLiteral("a"), 1100000000);
    setModification(source + QStringLiteral("empty"), 1200000000);
    // Read before the run, so the check at the end can only pass if the run does not set the root
    // back to an older source time.
    const struct timespec topBefore = modificationOf(destination);
    ScriptedSyncHost host;
    QCOMPARE(synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host).end.outcome,
             Outcome::Success);
    QCOMPARE(modeOf(destination + QStringLiteral("a/b")), mode_t(0750));
    QCOMPARE(modeOf(destination + QStringLiteral("empty")), mode_t(0701));
    // Creating a file inside a folder moves that folder's modification time, so these checks pass
    // only if the folder times are applied after each folder's files are written.
    QCOMPARE(modificationOf(destination + QStringLiteral("a/b")).tv_sec, time_t(1000000000));
    QCOMPARE(modificationOf(destination + QStringLiteral("a")).tv_sec, time_t(1100000000));
    QCOMPARE(modificationOf(destination + QStringLiteral("empty")).tv_sec, time_t(1200000000));
    // The destination folder is the user's own: it keeps its time as for any set.
    QVERIFY(modificationOf(destination).tv_sec >= topBefore.tv_sec);
}

void TestSynchronizerSubfolders::missingDestinationFolderIsNeverMade()
{
    SyncFolders dirs;
    makeTree(dirs);
    // dirs.path gives a path without creating anything; the parent "unplugged/" does not exist
    // either.
    const QString destination = dirs.path(QStringLiteral("unplugged/dst/"));
    ScriptedSyncHost host;
    // A default SettingsRecord keeps warnings on, so the missing destination raises a question;
    // the expected WarningDeclined shows that the scripted host declines it.
    const SyncOutcome outcome =
        synchronizeSets({treeSet(dirs.folder(QStringLiteral("src")), destination)}, SettingsRecord(), host);
    QCOMPARE(host.questions, QStringList{destinationQuestionText(destination)});
    QCOMPARE(outcome.end.outcome, Outcome::WarningDeclined);
    // Neither the destination nor its missing parent is created by the declined run.
    QVERIFY(!QFileInfo::exists(destination));
}

void TestSynchronizerSubfolders::sourceWithFilesOnlyInSubfoldersIsThere_data()
{
    QTest::addColumn<bool>("subfolder");
    QTest::addColumn<bool>("found");
    QTest::newRow("files only in a subfolder") << true << true;
    // An empty folder is what an unplugged disk's mount point looks like.
    QTest::newRow("an empty folder") << false << false;
}

void TestSynchronizerSubfolders::sourceWithFilesOnlyInSubfoldersIsThere()
{
    QFETCH(bool, subfolder);
    QFETCH(bool, found);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    // The only file lies one folder down, so the source is non-empty only when the subfolders are
    // counted.
    if (subfolder)
        dirs.file(QStringLiteral("src/2024/tax.pdf"), "tax");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    // Default settings again, so a source that looks empty raises the source question, which the
    // host declines.
    const SyncOutcome outcome = synchronizeSets({treeSet(source, destination)}, SettingsRecord(), host);
    QCOMPARE(host.questions, found ? QStringList() : QStringList{sourceQuestionText(source)});
    QCOMPARE(outcome.end.outcome, found ? Outcome::Success : Outcome::WarningDeclined);
    QCOMPARE(QFileInfo::exists(destination + QStringLiteral("2024/tax.pdf")), found);
}

void TestSynchronizerSubfolders::revisionsAreNumberedInEachFolder()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    // Three runs with new content each time; the trailing true given to treeSet yields numbered
    // copies, as the expected tree shows.
    for (const QByteArray &content : {QByteArray("1"), QByteArray("2"), QByteArray("3")}) {
        dirs.file(QStringLiteral("src/r.txt"), content);
        dirs.file(QStringLiteral("src/a/r.txt"), "a" + content);
        dirs.file(QStringLiteral("src/a/b/r.txt"), "b" + content);
        QCOMPARE(
            synchronizeSets({treeSet(source, destination, {}, {}, true)}, settingsWithoutWarnings(), host)
                .end.outcome,
            Outcome::Success);
    }
    // Numbering restarts in each folder: the first copy keeps the plain name and later ones get _2
    // and _3 beside it, in a/ and a/b/ as at the top.
    QCOMPARE(treeOf(destination),
             (QStringList{"a/", "a/b/", "a/b/r.txt", "a/b/r_2.txt", "a/b/r_3.txt", "a/r.txt", "a/r_2.txt",
                          "a/r_3.txt", "r.txt", "r_2.txt", "r_3.txt"}));
    // r.txt still holds the first run's "b1" and r_3.txt the newest "b3", so a new revision never
    // overwrites an older one.
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a/b/r.txt")), QByteArray("b1"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a/b/r_3.txt")), QByteArray("b3"));
}

void TestSynchronizerSubfolders::oldRevisionsAreRemovedInEachFolder()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    SyncSet set = treeSet(source, destination, {}, {}, true);
    // At most two numbered copies per file are kept in each folder.
    set.keepRevisionsAtMost = 2;
    SettingsRecord settings = settingsWithoutWarnings();
    // With copy changed only, c/s.txt counts as unchanged after the first run and is not written
    // again.
    settings.copyChangedOnly = true;
    ScriptedSyncHost host;
    for (const QByteArray &content :
         {QByteArray("1"), QByteArray("22"), QByteArray("333"), QByteArray("4444")}) {
        dirs.file(QStringLiteral("src/a/r.txt"), "a" + content);
        dirs.file(QStringLiteral("src/a/b/r.txt"), "b" + content);
        // Only the first run copies this one: its folder gets nothing later, and keeps it.
        if (content == "1")
            dirs.file(QStringLiteral("src/c/s.txt"), "c");
        QCOMPARE(synchronizeSets({set}, settings, host).end.outcome, Outcome::Success);
    }
    // After four runs a/ and a/b/ would each hold r.txt, r_2, r_3 and r_4; with a limit of 2 the
    // two oldest go, the plain-named first copy included.
    QCOMPARE(treeOf(destination), (QStringList{"a/", "a/b/", "a/b/r_3.txt", "a/b/r_4.txt", "a/r_3.txt",
                                               "a/r_4.txt", "c/", "c/s.txt"}));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a/b/r_4.txt")), QByteArray("b4444"));
}

void TestSynchronizerSubfolders::changedOnlyCoversTheTree()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    SettingsRecord settings = settingsWithoutWarnings();
    settings.copyChangedOnly = true;
    ScriptedSyncHost host;
    // The first run copies all 7 files of makeTree.
    QCOMPARE(synchronizeSets({treeSet(source, destination)}, settings, host).files.copied, 7);
    dirs.file(QStringLiteral("src/a/b/two.txt"), "changed");
    dirs.file(QStringLiteral("src/a/b/new/three.txt"), "new");
    // Clearing the recorded sources leaves only the files read by the second run.
    host.sources.clear();
    const SyncOutcome again = synchronizeSets({treeSet(source, destination)}, settings, host);
    QCOMPARE(again.end.outcome, Outcome::Success);
    // Only the changed file and the file in the new folder a/b/new/ are read, in that order.
    QCOMPARE(host.sources, (QStringList{source + QStringLiteral("a/b/two.txt"),
                                        source + QStringLiteral("a/b/new/three.txt")}));
    QCOMPARE(again.files.copied, 2);
    // Unchanged is 6: the 7 files copied before, minus two.txt, which changed.
    QCOMPARE(again.files.unchanged, 6);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a/b/two.txt")), QByteArray("changed"));
}

void TestSynchronizerSubfolders::linksToFoldersAreNotEntered()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    dirs.file(QStringLiteral("outside/secret.txt"), "outside");
    // A link back up would loop for ever; a link out leaves the tree.
    QVERIFY(QFile::link(source, source + QStringLiteral("a/loop")));
    QVERIFY(QFile::link(dirs.path(QStringLiteral("outside")), source + QStringLiteral("out")));
    // A link to a file inside the tree, unlike the two links to folders above.
    QVERIFY(QFile::link(source + QStringLiteral("top.txt"), source + QStringLiteral("a/b/linked.txt")));
    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    const QStringList tree = treeOf(destination);
    // Neither link to a folder reaches the destination, either as a folder or as a link entry.
    QVERIFY(!tree.contains(QStringLiteral("out/")));
    QVERIFY(!tree.contains(QStringLiteral("a/loop/")));
    QVERIFY(!tree.contains(QStringLiteral("a/loop")));
    // A link to a file is copied as the file.
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a/b/linked.txt")), QByteArray("top"));
    // Only the two links to folders count as not entered; the link to a file is copied and does
    // not count.
    QCOMPARE(outcome.notEntered.size(), 2);
    const QString details = outcomeDetails(outcome);
    // The folder link is reported with a trailing slash and, for a/loop, with the reason in the
    // details text.
    QVERIFY2(details.contains(QStringLiteral("Not entered: ") + source +
                              QStringLiteral("a/loop/ - a symbolic link to a folder is not entered")),
             qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("Not entered: ") + source + QStringLiteral("out/")),
             qPrintable(details));
}

void TestSynchronizerSubfolders::unreadableFolderFailsAndTheRestIsCopied()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    dirs.file(QStringLiteral("src/locked/inside.txt"), "hidden");
    QVERIFY(AsOrdinaryUser::open(dirs.path(QString()), source, true));
    QVERIFY(AsOrdinaryUser::open(dirs.path(QString()), destination, true));
    // Root ignores permission bits, so when the test runs as root every source entry is given to
    // the Nobody owner used by AsOrdinaryUser before the run.
    for (const QString &relative : treeOf(source)) {
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(source + relative).constData(), AsOrdinaryUser::Nobody,
                            AsOrdinaryUser::Nobody) == 0);
    }
    // Mode 0 makes locked/ unreadable to anyone but root.
    QVERIFY(::chmod(QFile::encodeName(source + QStringLiteral("locked")).constData(), 0) == 0);
    SyncOutcome outcome;
    {
        // The run is made under AsOrdinaryUser inside its own block, so it ends before the
        // folder's mode is set back.
        AsOrdinaryUser user;
        QVERIFY(user.acting());
        ScriptedSyncHost host;
        outcome = synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host);
    }
    ::chmod(QFile::encodeName(source + QStringLiteral("locked")).constData(), 0700);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(outcome.failures.size(), 1);
    // The failure is reported on the folder, written with a trailing slash, not on the file inside
    // it.
    QCOMPARE(outcome.failures.first().source, source + QStringLiteral("locked/"));
    QVERIFY2(outcome.failures.first().reason.contains(QStringLiteral("cannot be read")),
             qPrintable(outcome.failures.first().reason));
    // The rest of the tree is still copied after the failed folder.
    QVERIFY(treeOf(destination).contains(QStringLiteral("a/b/two.txt")));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("locked/inside.txt")));
}

void TestSynchronizerSubfolders::fileWhereAFolderGoesFailsThatFolder()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // A user's file named "a" sits where the folder a/ would go.
    dirs.file(QStringLiteral("dst/a"), "a file of the user's");
    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(outcome.failures.size(), 1);
    // The failure names the folder destination with a trailing slash.
    QCOMPARE(outcome.failures.first().destination, destination + QStringLiteral("a/"));
    // The user's file is left with its content.
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a")), QByteArray("a file of the user's"));
    // Other folders are still copied after the failed one.
    QVERIFY(treeOf(destination).contains(QStringLiteral("node_modules/lib/x.js")));
}

void TestSynchronizerSubfolders::dryRunShowsTheTreeAndWritesNothing()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // An existing file, so the check at the end can show the dry run did not write.
    dirs.file(QStringLiteral("dst/a/one.txt"), "old");
    ScriptedSyncHost host;
    RecordingPreview preview;
    const SyncOutcome outcome = synchronizeSets({treeSet(source, destination, {}, QStringLiteral("*.tmp"))},
                                                settingsWithoutWarnings(), host, nullptr, &preview);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(preview.failing, QStringList());
    // 6 is the 7 files of makeTree minus a/one.tmp, which "*.tmp" leaves out.
    QCOMPARE(preview.copies.size(), 6);
    QVERIFY(preview.copies.contains(source + QStringLiteral("a/b/two.txt -> ") + destination +
                                    QStringLiteral("a/b/two.txt")));
    // The outcome counts the 6 files as copied even though the dry run writes none of them.
    QCOMPARE(outcome.files.copied, 6);
    // The destination holds only what was there before: no folders were made and a/one.txt is
    // still the old file.
    QCOMPARE(treeOf(destination), (QStringList{"a/", "a/one.txt"}));
}

void TestSynchronizerSubfolders::progressCountsTheTreesFiles()
{
    SyncFolders dirs;
    makeTree(dirs);
    TreeHost host;
    const SyncOutcome outcome =
        synchronizeSets({treeSet(dirs.folder(QStringLiteral("src")), dirs.folder(QStringLiteral("dst")))},
                        settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QVERIFY(!host.files.isEmpty());
    // The total of 7 is known from the first report, before any file is done, so the whole tree is
    // counted before copying starts.
    QCOMPARE(host.files.first(), qMakePair(0, 7));
    QCOMPARE(host.files.last(), qMakePair(7, 7));
    // Reports may repeat a count but never step back.
    for (qsizetype i = 1; i < host.files.size(); ++i)
        QVERIFY(host.files.at(i).first >= host.files.at(i - 1).first);
}

void TestSynchronizerSubfolders::stopMidTreeLeavesNoTemporary()
{
    SyncFolders dirs;
    makeTree(dirs);
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    std::atomic<bool> stop{false};
    ScriptedSyncHost host;
    // The host calls this for each file it is told about; the stop is raised at the first path
    // inside a "b" folder, which here is a/b/.
    host.onCurrentFile = [&](const QString &file) {
        if (file.contains(QStringLiteral("/b/")))
            stop = true;
    };
    const SyncOutcome outcome =
        synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host, &stop);
    QCOMPARE(outcome.end.outcome, Outcome::Cancelled);
    // Entries whose last part starts with a dot are taken as temporaries; makeTree's own ".cache"
    // entries are the only ones allowed.
    for (const QString &entry : treeOf(destination)) {
        QVERIFY2(!entry.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')) ||
                     entry.startsWith(QStringLiteral(".cache")),
                 qPrintable(entry));
    }
    // Neither two.txt, whose copy was under way when stop was raised, nor x.js is in the
    // destination.
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("a/b/two.txt")));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("node_modules/lib/x.js")));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSynchronizerSubfolders)
#include "test_synchronizer_subfolders.moc"
