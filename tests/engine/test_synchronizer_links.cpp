#include "globals.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <unistd.h>

// A run reads and writes only inside the set's folders: a folder that is (or becomes during
// the run) a symbolic link is never followed below the folders the user chose, and a link
// anywhere in a folder never keeps the rest of it from being copied.
class TestSynchronizerLinks : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_config.emplace(); }
    void cleanup() { m_config.reset(); }

    void linksNeverHideTheirFolder_data();
    void linksNeverHideTheirFolder();
    void sourceFolderSwappedForALinkIsNotRead();
    void chosenSourceFolderSwappedForALinkIsNotRead();
    void destinationFolderThatIsALinkIsNotWrittenThrough_data();
    void destinationFolderThatIsALinkIsNotWrittenThrough();
    void oldRevisionsAreRemovedOnlyWhereTheCopiesWent_data();
    void oldRevisionsAreRemovedOnlyWhereTheCopiesWent();
    void chosenTopFoldersMayBeLinks();
    void cancelGivenBeforeTheRunIsHonoured();

private:
    std::optional<TempConfig> m_config;
};

namespace {

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

// Swaps the folder at path for a link to target, keeping the folder aside.
void swapForLink(const QString &path, const QString &target)
{
    QVERIFY(QDir().rename(path, path + QStringLiteral(".moved")));
    makeLink(target, path);
}

bool anyReasonNames(const QList<CopyResult> &failures, const QString &words, const QString &path)
{
    return std::any_of(failures.cbegin(), failures.cend(), [&](const CopyResult &failure) {
        return failure.reason.contains(words) && failure.reason.contains(path);
    });
}

} // namespace

void TestSynchronizerLinks::linksNeverHideTheirFolder_data()
{
    QTest::addColumn<QString>("target"); // of a link in the folder sub/, relative to it
    QTest::newRow("a link to nothing") << QStringLiteral("gone");
    QTest::newRow("a link to itself") << QStringLiteral("loop");
    QTest::newRow("a link to a folder") << QStringLiteral("deeper");
    QTest::newRow("a link to a file") << QStringLiteral("g.txt");
}

// A broken or looping link used to leave an error behind that failed the listing of every
// subfolder beside it, so that nothing below was ever copied.
void TestSynchronizerLinks::linksNeverHideTheirFolder()
{
    QFETCH(QString, target);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/sub/g.txt"), "g");
    dirs.file(QStringLiteral("src/sub/deeper/f.txt"), "f");
    dirs.file(QStringLiteral("src/sub/zz/h.txt"), "h");
    makeLink(target, source + QStringLiteral("sub/loop"));
    const QString destination = dirs.folder(QStringLiteral("dst"));

    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.value(0).reason));
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("sub/deeper/f.txt")), QByteArray("f"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("sub/zz/h.txt")), QByteArray("h"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("sub/g.txt")), QByteArray("g"));
}

// A source folder swapped for a link to a folder outside the set after the tree was
// listed: nothing is read through the link. The folder as listed is still held open, so
// its files are copied from it, or fail naming the link.
void TestSynchronizerLinks::sourceFolderSwappedForALinkIsNotRead()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/0.txt"), "first");
    dirs.file(QStringLiteral("src/b/x.txt"), "mine");
    dirs.file(QStringLiteral("src/b/y.txt"), "mine too");
    const QString outside = dirs.folder(QStringLiteral("outside"));
    dirs.file(QStringLiteral("outside/x.txt"), "secret");
    dirs.file(QStringLiteral("outside/y.txt"), "secret");
    const QString destination = dirs.folder(QStringLiteral("dst"));

    ScriptedSyncHost host;
    bool swapped = false;
    host.onCurrentFile = [&](const QString &current) {
        if (!swapped && current.endsWith(QStringLiteral("/0.txt"))) {
            swapped = true;
            swapForLink(source + QStringLiteral("b"), outside);
        }
    };
    const SyncOutcome outcome =
        synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host);
    QVERIFY(swapped);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("0.txt")), QByteArray("first"));
    for (const QString &name : {QStringLiteral("b/x.txt"), QStringLiteral("b/y.txt")}) {
        const QByteArray copied = SyncFolders::read(destination + name);
        QVERIFY2(copied.startsWith("mine") ||
                     (copied.isEmpty() && anyReasonNames(outcome.failures, QStringLiteral("symbolic link"),
                                                         source + QStringLiteral("b"))),
                 copied.constData());
    }
}

// The folder the user chose, swapped for a link once its run began: the files listed are
// read from the folder as it was when the set started.
void TestSynchronizerLinks::chosenSourceFolderSwappedForALinkIsNotRead()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/0.txt"), "first");
    dirs.file(QStringLiteral("src/x.txt"), "mine");
    const QString outside = dirs.folder(QStringLiteral("outside"));
    dirs.file(QStringLiteral("outside/0.txt"), "secret");
    dirs.file(QStringLiteral("outside/x.txt"), "secret");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    host.onCurrentFile = [&](const QString &current) {
        if (current.endsWith(QStringLiteral("/0.txt")))
            swapForLink(QDir::cleanPath(source), outside);
    };
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("0.txt")), QByteArray("first"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("x.txt")), QByteArray("mine"));
}

void TestSynchronizerLinks::destinationFolderThatIsALinkIsNotWrittenThrough_data()
{
    QTest::addColumn<bool>("duringTheRun"); // else a link from the start
    QTest::addColumn<bool>("revisions");
    QTest::newRow("a link from the start") << false << false;
    QTest::newRow("swapped for a link during the run") << true << false;
    QTest::newRow("swapped during a run that keeps revisions") << true << true;
}

// The destination's subfolder is (or becomes) a link to a folder outside the destination:
// no copy lands there, and the rest of the set is copied. A link from the start fails the
// folder's files naming it; a folder swapped during the run is still held open as listed.
void TestSynchronizerLinks::destinationFolderThatIsALinkIsNotWrittenThrough()
{
    QFETCH(bool, duringTheRun);
    QFETCH(bool, revisions);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/0.txt"), "first");
    dirs.file(QStringLiteral("src/b/x.txt"), "new");
    dirs.file(QStringLiteral("src/b/y.txt"), "new too");
    dirs.file(QStringLiteral("src/c/z.txt"), "z");
    const QString outside = dirs.folder(QStringLiteral("outside"));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const SyncSet set = treeSet(source, destination, {}, {}, revisions);
    ScriptedSyncHost host;
    if (duringTheRun) {
        QCOMPARE(synchronizeSets({set}, settingsWithoutWarnings(), host).end.outcome, Outcome::Success);
        dirs.file(QStringLiteral("src/0.txt"), "changed");
        dirs.file(QStringLiteral("src/b/x.txt"), "changed");
        host.onCurrentFile = [&](const QString &current) {
            if (current.endsWith(QStringLiteral("/0.txt")))
                swapForLink(destination + QStringLiteral("b"), outside);
        };
    } else {
        makeLink(outside, destination + QStringLiteral("b"));
    }
    const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);
    QCOMPARE(SyncFolders::entries(outside), QStringList());
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("c/z.txt")), QByteArray("z"));
    if (duringTheRun) {
        const QString copied =
            revisions ? QStringLiteral("b.moved/x_2.txt") : QStringLiteral("b.moved/x.txt");
        QCOMPARE(SyncFolders::read(destination + copied), QByteArray("changed"));
    } else {
        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QVERIFY(anyReasonNames(outcome.failures, QStringLiteral("symbolic link"),
                               destination + QStringLiteral("b")));
    }
}

void TestSynchronizerLinks::oldRevisionsAreRemovedOnlyWhereTheCopiesWent_data()
{
    QTest::addColumn<QString>("below"); // the folder of the set that is swapped
    QTest::newRow("the destination of a folder set") << QString();
    QTest::newRow("a subfolder of a tree set") << QStringLiteral("b/");
}

// A folder swapped for a link while its copies are made: the old revisions go from the folder
// the copies went to, never from the link's target, whose files of the same names stay.
void TestSynchronizerLinks::oldRevisionsAreRemovedOnlyWhereTheCopiesWent()
{
    QFETCH(QString, below);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/") + below + QStringLiteral("a.txt"), "first");
    const QString outside = dirs.folder(QStringLiteral("outside"));
    dirs.file(QStringLiteral("outside/a.txt"), "not the set's");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    SyncSet set =
        below.isEmpty() ? makeSet(source, destination, true) : treeSet(source, destination, {}, {}, true);
    set.keepRevisionsAtMost = 1;
    ScriptedSyncHost host;
    QCOMPARE(synchronizeSets({set}, settingsWithoutWarnings(), host).end.outcome, Outcome::Success);

    dirs.file(QStringLiteral("src/") + below + QStringLiteral("a.txt"), "second");
    const QString swapped = QDir::cleanPath(destination + below);
    host.onCurrentFile = [&](const QString &current) {
        if (current.endsWith(QStringLiteral("/a.txt")))
            swapForLink(swapped, outside);
    };
    const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);
    QCOMPARE(SyncFolders::read(outside + QStringLiteral("a.txt")), QByteArray("not the set's"));
    QCOMPARE(SyncFolders::entries(outside), QStringList{QStringLiteral("a.txt")});
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::entries(swapped + QStringLiteral(".moved")),
             QStringList{QStringLiteral("a_2.txt")});
}

// The folders the user chose may be reached through links: they are resolved as named.
void TestSynchronizerLinks::chosenTopFoldersMayBeLinks()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("real-src"));
    dirs.file(QStringLiteral("real-src/sub/a.txt"), "a");
    const QString destination = dirs.folder(QStringLiteral("real-dst"));
    makeLink(source, dirs.path(QStringLiteral("src")));
    makeLink(destination, dirs.path(QStringLiteral("dst")));

    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({treeSet(dirs.path(QStringLiteral("src/")), dirs.path(QStringLiteral("dst/")))},
                        settingsWithoutWarnings(), host);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.value(0).reason));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("sub/a.txt")), QByteArray("a"));
}

// The command clears the cancel request when it starts a run; the run itself must not, or a
// Yes to Cancel given before its thread started would be lost.
void TestSynchronizerLinks::cancelGivenBeforeTheRunIsHonoured()
{
    class CancelReadingHost : public ScriptedSyncHost
    {
    public:
        bool cancelRequested() override { return gCancelSync; }
    };
    SyncFolders dirs;
    gCancelSync = true;
    CancelReadingHost host;
    const SyncOutcome outcome =
        synchronizeSets({makeSet(dirs.file(QStringLiteral("a")), dirs.folder(QStringLiteral("dst")))},
                        SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Cancelled);
    QVERIFY(!QFileInfo::exists(dirs.path(QStringLiteral("dst/a"))));
    gCancelSync = false;
}

QTEST_GUILESS_MAIN(TestSynchronizerLinks)
#include "test_synchronizer_links.moc"
