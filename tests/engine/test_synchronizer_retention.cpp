#include "clock.h"
#include "outcome.h"
#include "retentionstage.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "syncpreview.h"
#include "synctestsupport.h"

#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 Day = 24 * 60 * 60;
// Now, to the second: copies from the future would count as changed.
const QDateTime Today = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

// Gives path the modification time of days before Today.
void age(const QString &path, qint64 days)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {Today.toSecsSinceEpoch() - days * Day, 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", qPrintable(path));
}

SyncSet setWithRules(const QString &source, const QString &destination, qint32 keepAtMost,
                     qint32 olderThanDays)
{
    SyncSet set = makeSet(source, destination, true);
    set.keepRevisionsAtMost = keepAtMost;
    set.removeRevisionsOlderThanDays = olderThanDays;
    return set;
}

// Revisions of a.txt in dst/: the plain name and 2 up to count, oldest content first,
// each a day younger than the one before it.
void revisionsOfA(const SyncFolders &dirs, int count, qint64 oldestDays = 30)
{
    for (int k = 1; k <= count; ++k) {
        const QString name = k == 1 ? QStringLiteral("a.txt") : QStringLiteral("a_%1.txt").arg(k);
        age(dirs.file(QStringLiteral("dst/") + name, "a revision " + QByteArray::number(k)), oldestDays - k);
    }
}

class RecordingPreview : public SyncPreview
{
public:
    void beginSet(int, const SyncSet &) override {}
    void showPlan(const SetPlan &plan, const QList<CopyResult> &) override
    {
        for (const CopyJob &job : plan.jobs)
            copies.append(job.destination);
    }
    void showRemovals(const QStringList &paths) override { removals.append(paths); }
    QStringList copies;
    QStringList removals;
};

// Sets the immutable flag of path, which even root cannot remove; false where the file
// system has no such flag.
bool makeImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

} // namespace

// A set that keeps revisions lets old ones go by its rules, once the new copies are in
// place, and never anything else.
class TestSynchronizerRetention : public QObject
{
    Q_OBJECT

private slots:
    void init() { setClock(&m_clock); }
    void cleanup() { setClock(nullptr); }

    // The count rule keeps the newest revisions, the new copy among them; the new copy
    // takes the number after the highest, not a gap. Nothing else in the folder goes.
    void countRuleKeepsTheNewest()
    {
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/a.txt"), "newest a");
        revisionsOfA(dirs, 4);
        QVERIFY(QFile::remove(dirs.path(QStringLiteral("dst/a_2.txt"))));
        dirs.file(QStringLiteral("dst/c_2.txt"), "no file of the set");
        dirs.folder(QStringLiteral("dst/a_9.txt"));
        QVERIFY(
            QFile::link(dirs.path(QStringLiteral("dst/c_2.txt")), dirs.path(QStringLiteral("dst/a_7.txt"))));
        const QString destination = dirs.folder(QStringLiteral("dst"));

        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({setWithRules(dirs.folder(QStringLiteral("src")), destination, 2, 0)},
                            settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QVERIFY(outcome.revisionRules);
        QCOMPARE(outcome.removedRevisions, (QStringList{destination + QStringLiteral("a.txt"),
                                                        destination + QStringLiteral("a_3.txt")}));
        QCOMPARE(SyncFolders::entries(destination),
                 (QStringList{QStringLiteral("a_4.txt"), QStringLiteral("a_7.txt"), QStringLiteral("a_8.txt"),
                              QStringLiteral("a_9.txt"), QStringLiteral("c_2.txt")}));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_8.txt")), QByteArray("newest a"));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_4.txt")), QByteArray("a revision 4"));
    }

    // The age rule looks at the time of the content a revision holds, also for a file that
    // is unchanged; such a file loses nothing by count.
    void ageRuleAlsoForUnchangedFiles_data()
    {
        QTest::addColumn<int>("keepAtMost");
        QTest::addColumn<int>("olderThanDays");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("age") << 0 << 27 << QStringList{"a_3.txt", "a_4.txt"};
        QTest::newRow("count only") << 1 << 0 << QStringList{"a.txt", "a_2.txt", "a_3.txt", "a_4.txt"};
        QTest::newRow("all too old") << 0 << 1 << QStringList{"a_4.txt"};
    }
    void ageRuleAlsoForUnchangedFiles()
    {
        QFETCH(int, keepAtMost);
        QFETCH(int, olderThanDays);
        QFETCH(QStringList, left);
        SyncFolders dirs;
        revisionsOfA(dirs, 4);
        const QString source = dirs.file(QStringLiteral("src/a.txt"), "a revision 4");
        age(source, 30 - 4);
        const QString destination = dirs.folder(QStringLiteral("dst"));
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;

        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets(
            {setWithRules(dirs.folder(QStringLiteral("src")), destination, keepAtMost, olderThanDays)},
            settings, host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(outcome.files.unchanged, 1);
        QCOMPARE(SyncFolders::entries(destination), left);
    }

    // A file whose copy failed keeps every revision; the others of the set are trimmed.
    void failedCopyRemovesNothing()
    {
        SyncFolders dirs;
        revisionsOfA(dirs, 3);
        dirs.file(QStringLiteral("dst/b.txt"), "old b");
        const QString sourceOfA = dirs.file(QStringLiteral("src/a.txt"), "newest a");
        dirs.file(QStringLiteral("src/b.txt"), "newest b");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        ScriptedSyncHost host;
        host.onCurrentFile = [&](const QString &file) {
            if (file == sourceOfA)
                QFile::remove(sourceOfA);
        };
        const SyncOutcome outcome =
            synchronizeSets({setWithRules(dirs.folder(QStringLiteral("src")), destination, 1, 0)},
                            settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), 1);
        QCOMPARE(outcome.failures.first().source, sourceOfA);
        QCOMPARE(outcome.removedRevisions, QStringList{destination + QStringLiteral("b.txt")});
        QCOMPARE(SyncFolders::entries(destination),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("a_3.txt"),
                              QStringLiteral("b_2.txt")}));
    }

    // A source file named like a revision of another (a_2.txt beside a.txt) is a file of its
    // own, in a flat set and in each folder of a tree: it is never removed, nor counted
    // as a revision of a.txt, nor taken as its newest; a dry run foresees the same.
    void fileNamedLikeARevisionIsNoRevision_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<int>("keepAtMost");
        QTest::addColumn<int>("olderThanDays");
        QTest::newRow("flat, count") << false << 1 << 0;
        QTest::newRow("flat, age") << false << 0 << 7;
        QTest::newRow("tree, count") << true << 1 << 0;
        QTest::newRow("tree, age") << true << 0 << 7;
    }
    void fileNamedLikeARevisionIsNoRevision()
    {
        QFETCH(bool, tree);
        QFETCH(int, keepAtMost);
        QFETCH(int, olderThanDays);
        SyncFolders dirs;
        const QString below = tree ? QStringLiteral("sub/") : QString();
        age(dirs.file(QStringLiteral("src/") + below + QStringLiteral("a.txt"), "a"), 20);
        age(dirs.file(QStringLiteral("src/") + below + QStringLiteral("a_2.txt"), "a file of its own"), 1);
        const QString destination = dirs.folder(QStringLiteral("dst"));
        SyncSet set = tree ? treeSet(dirs.folder(QStringLiteral("src")), destination, {}, {}, true)
                           : makeSet(dirs.folder(QStringLiteral("src")), destination, true);
        set.keepRevisionsAtMost = keepAtMost;
        set.removeRevisionsOlderThanDays = olderThanDays;
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        ScriptedSyncHost host;
        RecordingPreview preview;

        const SyncOutcome foreseen = synchronizeSets({set}, settings, host, nullptr, &preview);
        QCOMPARE(foreseen.removedRevisions, QStringList());
        for (int run = 1; run <= 2; ++run) {
            const SyncOutcome outcome = synchronizeSets({set}, settings, host);
            QCOMPARE(outcome.end.outcome, Outcome::Success);
            QCOMPARE(outcome.removedRevisions, QStringList());
            QCOMPARE(outcome.files.copied, run == 1 ? 2 : 0);
            QCOMPARE(SyncFolders::entries(destination + below),
                     (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt")}));
        }
        // A new revision of a.txt passes by the name of the other file.
        age(dirs.file(QStringLiteral("src/") + below + QStringLiteral("a.txt"), "a, changed"), 0);
        const SyncOutcome changed = synchronizeSets({set}, settings, host);
        QCOMPARE(changed.end.outcome, Outcome::Success);
        QCOMPARE(SyncFolders::read(destination + below + QStringLiteral("a_2.txt")),
                 QByteArray("a file of its own"));
        QCOMPARE(SyncFolders::read(destination + below + QStringLiteral("a_3.txt")),
                 QByteArray("a, changed"));
        QCOMPARE(changed.removedRevisions, QStringList{destination + below + QStringLiteral("a.txt")});
        QCOMPARE(SyncFolders::entries(destination + below),
                 (QStringList{QStringLiteral("a_2.txt"), QStringLiteral("a_3.txt")}));
    }

    // Also where the copy of that file fails, its name stays its own: its earlier copy is
    // not taken for a revision of a.txt.
    void fileNamedLikeARevisionStaysWhenItsCopyFails()
    {
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/a.txt"), "a");
        const QString other = dirs.file(QStringLiteral("src/a_2.txt"), "a file of its own");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        const QList<SyncSet> sets{setWithRules(dirs.folder(QStringLiteral("src")), destination, 1, 0)};
        ScriptedSyncHost host;
        QCOMPARE(synchronizeSets(sets, settings, host).files.copied, 2);

        age(dirs.file(QStringLiteral("src/a.txt"), "a, changed"), 0);
        age(dirs.file(QStringLiteral("src/a_2.txt"), "changed too"), 0);
        host.onCurrentFile = [&](const QString &file) {
            if (file == other)
                QFile::remove(other);
        };
        const SyncOutcome outcome = synchronizeSets(sets, settings, host);
        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), 1);
        QCOMPARE(outcome.removedRevisions, QStringList{destination + QStringLiteral("a.txt")});
        QCOMPARE(SyncFolders::entries(destination),
                 (QStringList{QStringLiteral("a_2.txt"), QStringLiteral("a_3.txt")}));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")), QByteArray("a file of its own"));
    }

    // A revision that cannot be removed is told with its reason, apart from the copies: it is
    // no file not copied, and the set's copy is complete. The others go.
    void failedRemovalIsToldApart()
    {
        SyncFolders dirs;
        revisionsOfA(dirs, 3);
        dirs.file(QStringLiteral("src/a.txt"), "newest a");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        const QString stuck = destination + QStringLiteral("a_2.txt");
        if (!makeImmutable(stuck, true))
            QSKIP("this file system cannot make a file immutable here (needs root)");
        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({setWithRules(dirs.folder(QStringLiteral("src")), destination, 1, 0)},
                            settingsWithoutWarnings(), host);
        makeImmutable(stuck, false);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(outcome.failures.size(), 0);
        QCOMPARE(outcome.sets.size(), 1);
        QVERIFY(outcome.sets.first().complete);
        QCOMPARE(outcome.failedRemovals.size(), 1);
        const CopyResult failure = outcome.failedRemovals.first();
        QCOMPARE(failure.kind, CopyResult::Kind::RemovalFailed);
        QCOMPARE(failure.destination, stuck);
        QVERIFY2(failure.reason.contains(QStringLiteral("not permitted")), qPrintable(failure.reason));
        QCOMPARE(failedCopyLogText(failure).left(35), QStringLiteral("Could not remove the old revision /"));
        QCOMPARE(outcome.removedRevisions, (QStringList{destination + QStringLiteral("a.txt"),
                                                        destination + QStringLiteral("a_3.txt")}));
        QCOMPARE(SyncFolders::entries(destination),
                 (QStringList{QStringLiteral("a_2.txt"), QStringLiteral("a_4.txt")}));
    }

    // A dry run shows the removals the run would make, with its copies counted as made,
    // and removes nothing.
    void dryRunForeseesTheSameRemovals()
    {
        SyncFolders dirs;
        revisionsOfA(dirs, 3);
        dirs.file(QStringLiteral("src/a.txt"), "newest a");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        const QStringList before = SyncFolders::entries(destination);
        const QList<SyncSet> sets{setWithRules(dirs.folder(QStringLiteral("src")), destination, 2, 0)};
        ScriptedSyncHost host;
        RecordingPreview preview;

        const SyncOutcome foreseen =
            synchronizeSets(sets, settingsWithoutWarnings(), host, nullptr, &preview);
        QCOMPARE(SyncFolders::entries(destination), before);
        QCOMPARE(preview.copies, QStringList{destination + QStringLiteral("a_4.txt")});
        const QStringList expected{destination + QStringLiteral("a.txt"),
                                   destination + QStringLiteral("a_2.txt")};
        QCOMPARE(preview.removals, expected);
        QCOMPARE(foreseen.removedRevisions, expected);

        QCOMPARE(synchronizeSets(sets, settingsWithoutWarnings(), host).removedRevisions, expected);
    }

    // Without rules nothing is removed and the numbers fill the first gap, as ever.
    void withoutRulesNothingChanges()
    {
        SyncFolders dirs;
        revisionsOfA(dirs, 3);
        QVERIFY(QFile::remove(dirs.path(QStringLiteral("dst/a_2.txt"))));
        dirs.file(QStringLiteral("src/a.txt"), "newest a");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(dirs.folder(QStringLiteral("src")), destination, true)},
                            settingsWithoutWarnings(), host);
        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QVERIFY(!outcome.revisionRules);
        QVERIFY(outcome.removedRevisions.isEmpty());
        QCOMPARE(
            SyncFolders::entries(destination),
            (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("a_3.txt")}));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")), QByteArray("newest a"));
    }

    // A run told to stop (the program is ending) removes no further revision.
    void stopRemovesNothingMore()
    {
        SyncFolders dirs;
        revisionsOfA(dirs, 3);
        const QString destination = dirs.folder(QStringLiteral("dst"));
        const std::atomic<bool> stop = true;
        const RetentionResult result = retireOldRevisions({{destination + QStringLiteral("a.txt"), true}},
                                                          {1, 0}, RetentionMode::Remove, {}, &stop);
        QVERIFY(result.removed.isEmpty());
        QVERIFY(result.failures.isEmpty());
        QCOMPARE(SyncFolders::entries(destination).size(), 3);
        QCOMPARE(
            retireOldRevisions({{destination + QStringLiteral("a.txt"), true}}, {1, 0}, RetentionMode::Remove)
                .removed.size(),
            2);
    }

    // The log line and the details of the outcome box.
    void reportedInTheLogAndTheDetails()
    {
        SyncOutcome outcome;
        QCOMPARE(removedRevisionsLogText(outcome), QString());
        outcome.revisionRules = true;
        QCOMPARE(removedRevisionsLogText(outcome), QStringLiteral("0 old revision(s) removed"));
        outcome.removedRevisions = {QStringLiteral("/d/a.txt"), QStringLiteral("/d/a_2.txt"),
                                    QStringLiteral("/d/a_3.txt")};
        QCOMPARE(removedRevisionsLogText(outcome), QStringLiteral("3 old revision(s) removed"));
        QCOMPARE(removedRevisionsDetails(outcome.removedRevisions, 2),
                 QStringLiteral("Removed the old revision /d/a.txt\nRemoved the old revision /d/a_2.txt\n"
                                "... and 1 more old revision(s) removed."));
        outcome.failures = {{QStringLiteral("/s/b.txt"), QStringLiteral("/d/b.txt"), QStringLiteral("gone")}};
        // The count of failed copies, an empty line, the failure, then the three removals.
        const QStringList details = outcomeDetails(outcome).split(QLatin1Char('\n'));
        QCOMPARE(details.size(), 6);
        QCOMPARE(details.first(), QStringLiteral("1 file could not be copied"));
        QCOMPARE(details.last(), QStringLiteral("Removed the old revision /d/a_3.txt"));
    }

private:
    MockClock m_clock{Today};
};

FOLVEX_TEST_GUILESS_MAIN(TestSynchronizerRetention)
#include "test_synchronizer_retention.moc"
