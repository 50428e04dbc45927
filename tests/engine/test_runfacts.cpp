/*
 * Checks the facts a run reports for each set it reaches, and how a destination now found on a
 * file system other than the one its history remembers is treated like a missing disk.
 * synchronizeSets is driven by a scripted host that records every question it is asked and replies
 * with the answers it was given, with a run history passed in where it matters. Separate tests
 * read an fstab and a mountinfo written to temporary files to find an unmounted mount point above
 * a path, and compare the file system identities of folders.
 */
#include "destinationdrive.h"
#include "synchronizer.h"
#include "syncpreview.h"
#include "synctestsupport.h"

#include <QTest>

namespace {

// A file system no destination of these tests lies on.
const FileSystemIdentity Elsewhere{QStringLiteral("not-this-disk"), QStringLiteral("00000000:00000001"),
                                   QStringLiteral("250:250"),       QStringLiteral("ext4"),
                                   QStringLiteral("/media/gone"),   QStringLiteral("/srv/gone.img")};

// Builds a history whose entry for the set's source and destination remembers the given file
// system, as if the set had last been copied there.
RunState historyWith(const SyncSet &set, const FileSystemIdentity &identity)
{
    RunState state;
    state.setFor(set.source, set.destination, QDateTime::currentDateTime()).fileSystem = identity;
    return state;
}

// A set with one file whose destination folder was last copied to on another file system.
struct MovedDestination {
    SyncFolders folders;
    // Members are set up in the order they are declared, so folders exists before set is made from
    // it, and set exists before history uses it.
    SyncSet set = makeSet(folders.folder("s"), folders.folder("mountpoint"));
    RunState history = historyWith(set, Elsewhere);
    MovedDestination() { folders.file("s/a.txt"); }
};

// A host that says Yes to everything by itself, as folvex-sync --yes does.
class AnsweringHost : public ScriptedSyncHost
{
public:
    // Stands for a run told to answer Yes in advance; the test below shows that such an answer
    // does not confirm a moved destination.
    bool answersYesByItself() const override { return true; }
};

} // namespace

class TestRunFacts : public QObject
{
    Q_OBJECT
private slots:
    void factsOfEachSetReached();
    void dryRunLearnsNothing();
    void otherFileSystemIsAMissingDisk_data();
    void otherFileSystemIsAMissingDisk();
    void yesInAdvanceDoesNotConfirmAMove();
    void unmountedFstabMountPoint_data();
    void unmountedFstabMountPoint();
    void identityOfAFolder();
};

void TestRunFacts::factsOfEachSetReached()
{
    SyncFolders f;
    const QString good = f.folder("good");
    f.file("good/a.txt");
    const QString into = f.folder("into");
    const QString intoAgain = f.folder("into again");
    const QString missing = f.path("missing/");
    f.file("bad/b.txt");
    // The middle set copies into a destination folder that was never made, so its file fails while
    // the sets on either side still run.
    const QList<SyncSet> sets{makeSet(good, into), makeSet(f.path("bad/"), missing),
                              makeSet(good, intoAgain)};
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets(sets, settingsWithoutWarnings(), host);
    // One failed set makes the whole run FilesFailed, yet the third set still runs and reports
    // itself complete.
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(outcome.sets.size(), 3);
    QVERIFY(outcome.sets[0].complete);
    QVERIFY(outcome.sets[0].failureReason.isEmpty());
    QVERIFY(outcome.sets[0].fileSystem.isKnown());
    QCOMPARE(fileSystemDifference(outcome.sets[0].fileSystem, fileSystemIdentityOf(into)), QString());
    QVERIFY(!outcome.sets[1].complete);
    // The reason names the count of files not copied, here one.
    QVERIFY(outcome.sets[1].failureReason.startsWith(QStringLiteral("1 file(s) not copied: ")));
    QCOMPARE(outcome.sets[1].source, f.path("bad/"));
    QVERIFY(outcome.sets[2].complete);

    // A declined warning ends the run at its set, which failed; the sets after it were not reached.
    SettingsRecord asking;
    ScriptedSyncHost no;
    // The first set's source does not exist, so the default settings ask about it, and the
    // declined answer stops the run before the second set.
    const SyncOutcome declined =
        synchronizeSets({makeSet(f.path("nothing/"), into), makeSet(good, into)}, asking, no);
    QCOMPARE(declined.end.outcome, Outcome::WarningDeclined);
    QCOMPARE(declined.sets.size(), 1);
    QVERIFY(!declined.sets[0].complete);
    QVERIFY(declined.sets[0].failureReason.contains(QStringLiteral("source file cannot be found")));
}

void TestRunFacts::dryRunLearnsNothing()
{
    SyncFolders f;
    const QString source = f.folder("s");
    f.file("s/a.txt");
    // Giving a preview makes the run a dry run; this preview shows nothing.
    class Silent : public SyncPreview
    {
    public:
        void beginSet(int, const SyncSet &) override {}
        void showPlan(const SetPlan &, const QList<CopyResult> &) override {}
    } preview;
    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({makeSet(source, f.folder("d"))}, settingsWithoutWarnings(), host, nullptr, &preview);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    // A dry run writes nothing and reports no facts for any set.
    QVERIFY(outcome.sets.isEmpty());
}

void TestRunFacts::otherFileSystemIsAMissingDisk_data()
{
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RunEnd>("code");
    QTest::addColumn<bool>("written");
    // With the warning on, a No ends the run as declined; a Yes accepts the new file system and
    // copies.
    QTest::newRow("warning on, No") << true << false << RunEnd(Outcome::WarningDeclined) << false;
    QTest::newRow("warning on, Yes: moved") << true << true << RunEnd(Outcome::Success) << true;
    // With the warning off, no question is asked and the set fails instead of writing to a file
    // system it does not know.
    QTest::newRow("warning off") << false << false << RunEnd(Outcome::FilesFailed) << false;
}

void TestRunFacts::otherFileSystemIsAMissingDisk()
{
    QFETCH(bool, warn);
    QFETCH(bool, answer);
    QFETCH(RunEnd, code);
    QFETCH(bool, written);
    const MovedDestination moved;
    const SyncSet &set = moved.set;
    const QString &destination = set.destination;
    const RunState &history = moved.history;
    SettingsRecord settings = settingsWithoutWarnings();
    settings.warnDestinationNotFound = warn;
    ScriptedSyncHost host;
    host.answers = {answer};
    // The history is the last argument; the host and preview slots before it are left null.
    const SyncOutcome outcome = synchronizeSets({set}, settings, host, nullptr, nullptr, &history);
    QCOMPARE(outcome.end, code);
    QCOMPARE(host.questions, warn ? QStringList{destinationQuestionText(destination)} : QStringList());
    // The destination stays empty unless the move was confirmed.
    QCOMPARE(SyncFolders::entries(destination).isEmpty(), !written);
    QCOMPARE(outcome.sets.size(), 1);
    QCOMPARE(outcome.sets[0].complete, written);
    if (written) // the new file system is what the history keeps from now on
        QCOMPARE(fileSystemDifference(outcome.sets[0].fileSystem, fileSystemIdentityOf(destination)),
                 QString());
    else
        QVERIFY(outcome.sets[0].failureReason.contains(QStringLiteral("another file system")));

    // The same file system as remembered: copied without a question.
    const RunState same = historyWith(set, fileSystemIdentityOf(destination));
    ScriptedSyncHost quiet;
    QCOMPARE(synchronizeSets({set}, settings, quiet, nullptr, nullptr, &same).end.outcome, Outcome::Success);
    QVERIFY(quiet.questions.isEmpty());
}

void TestRunFacts::yesInAdvanceDoesNotConfirmAMove()
{
    const MovedDestination moved;
    const SyncSet &set = moved.set;
    const QString &destination = set.destination;
    const RunState &history = moved.history;
    // Default settings keep the warning on, and this host also answers Yes by itself.
    AnsweringHost host;
    host.defaultAnswer = true;
    const SyncOutcome outcome = synchronizeSets({set}, SettingsRecord(), host, nullptr, nullptr, &history);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    // The question is still asked once, but only a real answer can confirm a move, so nothing is
    // copied and the set fails.
    QCOMPARE(host.questions.size(), 1);
    QVERIFY(SyncFolders::entries(destination).isEmpty());
    QVERIFY(outcome.failures.first().reason.contains(QStringLiteral("does not confirm a moved destination")));
}

void TestRunFacts::unmountedFstabMountPoint_data()
{
    QTest::addColumn<QByteArray>("fstab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");
    // Both /media mount points are noauto entries, and only / and /mnt/mounted appear in the
    // mountinfo below, so those two are the ones found unmounted.
    const QByteArray table = "# comment\n"
                             "UUID=1234 / ext4 defaults 0 1\n"
                             "UUID=5678 /media/backup ext4 noauto,user 0 2\n"
                             "/dev/sdc1 /media/my\\040disk vfat noauto 0 0\n"
                             "/swapfile none swap sw 0 0\n"
                             "tmpfs /mnt/mounted tmpfs defaults 0 0\n";
    QTest::newRow("under an unmounted one") << table << "/media/backup/photos/"
                                            << "/media/backup";
    QTest::newRow("the mount point itself") << table << "/media/backup/"
                                            << "/media/backup";
    // The fstab writes the space as \040, and the path is matched against the decoded name.
    QTest::newRow("escaped space") << table << "/media/my disk/x"
                                   << "/media/my disk";
    QTest::newRow("mounted") << table << "/mnt/mounted/x/"
                             << "";
    // Paths only under the mounted root, or under a mounted entry, give an empty result.
    QTest::newRow("only the root") << table << "/home/a/"
                                   << "";
    // Matching goes by whole folder names, so /media/backup does not cover /media/backup2.
    QTest::newRow("a name that only begins alike") << table << "/media/backup2/"
                                                   << "";
}

void TestRunFacts::unmountedFstabMountPoint()
{
    QFETCH(QByteArray, fstab);
    QFETCH(QString, path);
    QFETCH(QString, found);
    SyncFolders f;
    const QString fstabFile = f.file("fstab", fstab);
    const QString mountInfo =
        f.file("mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                            "40 22 0:40 / /mnt/mounted rw,nosuid shared:5 - tmpfs tmpfs rw\n");
    QCOMPARE(::unmountedFstabMountPoint(path, fstabFile, mountInfo), found);
}

void TestRunFacts::identityOfAFolder()
{
    SyncFolders f;
    const FileSystemIdentity here = fileSystemIdentityOf(f.folder("a"));
    QVERIFY(here.isKnown());
    QVERIFY(!here.device.isEmpty());
    QVERIFY(!here.mountPoint.isEmpty());
    // Two folders in the same temporary tree lie on one file system, so there is no difference
    // between them.
    QCOMPARE(fileSystemDifference(here, fileSystemIdentityOf(f.folder("b"))), QString());
    QVERIFY(!fileSystemDifference(Elsewhere, here).isEmpty());
    // A path that does not exist has no known file system.
    QVERIFY(!fileSystemIdentityOf(f.path("not-there/")).isKnown());
}

QTEST_GUILESS_MAIN(TestRunFacts)
#include "test_runfacts.moc"
