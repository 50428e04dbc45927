#include "outcome.h"
#include "synchronizer.h"
#include "synctestsupport.h"

// A host that gives up waiting for answers: every question goes unanswered.
class UnansweringHost : public ScriptedSyncHost
{
public:
    WarningAnswer answerWarning(const QString &text) override
    {
        questions.append(text);
        return WarningAnswer::Unanswered;
    }
};

// A question nobody answered in time leaves out the set it is about, and only that set.
class TestUnansweredQuestion : public QObject
{
    Q_OBJECT
private slots:
    void skipsOnlyItsSet_data();
    void skipsOnlyItsSet();
};

void TestUnansweredQuestion::skipsOnlyItsSet_data()
{
    QTest::addColumn<QString>("missing"); // what set 1 lacks
    QTest::newRow("source file") << "source";
    QTest::newRow("destination folder") << "destination";
}

void TestUnansweredQuestion::skipsOnlyItsSet()
{
    QFETCH(QString, missing);
    SyncFolders dirs;
    const bool sourceMissing = missing == QLatin1String("source");
    const QString source =
        sourceMissing ? dirs.path(QStringLiteral("gone.txt")) : dirs.file(QStringLiteral("src/one.txt"), "1");
    const QString destination =
        sourceMissing ? dirs.folder(QStringLiteral("dst1")) : dirs.path(QStringLiteral("unplugged/"));
    const QString healthy = dirs.folder(QStringLiteral("dst2"));
    const QList<SyncSet> sets{makeSet(source, destination),
                              makeSet(dirs.file(QStringLiteral("src/two.txt"), "2"), healthy)};
    UnansweringHost host;

    const SyncOutcome outcome = synchronizeSets(sets, SettingsRecord(), host);
    QCOMPARE(host.questions.size(), 1);
    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(SyncFolders::entries(healthy), QStringList{QStringLiteral("two.txt")});
    QCOMPARE(host.values, (QList<int>{1, 2}));
    QCOMPARE(outcome.skippedSets.size(), 1);
    const SkippedSet &skipped = outcome.skippedSets.first();
    QCOMPARE(skipped.number, 1);
    QCOMPARE(skipped.source, source);
    QVERIFY(skipped.unanswered);
    // The log line names the set and the path the question was about.
    const QString line = skippedSetLogText(skipped);
    QVERIFY2(
        line.startsWith(QStringLiteral("Skipped set 1 (") + source + QStringLiteral("): nobody answered")),
        qPrintable(line));
    QVERIFY2(line.contains(QLatin1Char('[') + (sourceMissing ? source : destination) + QLatin1Char(']')),
             qPrintable(line));
    QVERIFY(!line.contains(QStringLiteral("Continue with synchronization?")));
    // The history tells why the set was not copied; the healthy set is complete.
    QCOMPARE(outcome.sets.size(), 2);
    QVERIFY2(outcome.sets[0].failureReason.startsWith(QStringLiteral("Skipped: nobody answered in time")),
             qPrintable(outcome.sets[0].failureReason));
    QVERIFY(!outcome.sets[0].complete);
    QVERIFY(outcome.sets[1].complete);
}

QTEST_GUILESS_MAIN(TestUnansweredQuestion)
#include "test_unansweredquestion.moc"
