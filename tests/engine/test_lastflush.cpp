#include "failingflush.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "tempconfig.h"
#include "unsettledcopies.h"

#include <QTest>

#include <algorithm>
#include <sys/resource.h>

namespace {

// More copies than a batch holds under a low limit of open files.
constexpr int Files = 40;
constexpr rlim_t FewOpenFiles = 100;

QString fileName(int i)
{
    return QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
}

// Every file of the set: with subfolders, every other one in sub/.
QStringList relativeNames(bool subfolders)
{
    QStringList names;
    for (int i = 0; i < Files; ++i)
        names.append(subfolders && i % 2 ? QStringLiteral("sub/") + fileName(i) : fileName(i));
    return names;
}

QByteArray earlierContent(const QString &name)
{
    return "earlier " + name.toUtf8();
}

// A source of new files, and at the destination an earlier revision of each under its
// plain name; the set keeps one revision at most, so a run that goes through lets every
// earlier revision go.
struct RevisionFolders {
    explicit RevisionFolders(bool subfolders) : names(relativeNames(subfolders))
    {
        for (const QString &name : names) {
            dirs.file(QStringLiteral("src/") + name, "new " + name.toUtf8());
            dirs.file(QStringLiteral("dst/") + name, earlierContent(name));
        }
        set = subfolders ? treeSet(source, destination, QString(), QString(), true)
                         : makeSet(source, destination, true);
        set.keepRevisionsAtMost = 1;
    }

    SyncFolders dirs;
    QStringList names;
    QString source = dirs.folder(QStringLiteral("src"));
    QString destination = dirs.folder(QStringLiteral("dst"));
    SyncSet set;
};

// Runs the set, under a limit of open files low enough that a batch holds far fewer copies
// than the set has when fewOpenFiles.
SyncOutcome runSet(const SyncSet &set, bool fewOpenFiles)
{
    struct rlimit before;
    if (::getrlimit(RLIMIT_NOFILE, &before) != 0)
        qFatal("cannot read the limit of open files");
    if (fewOpenFiles) {
        struct rlimit low = before;
        low.rlim_cur = std::min(before.rlim_cur, FewOpenFiles);
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            qFatal("cannot lower the limit of open files");
    }
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);
    ::setrlimit(RLIMIT_NOFILE, &before);
    return outcome;
}

} // namespace

// The set's copies are made durable by one flush per batch and a last one for the whole set.
// Where the batches' flushes went through and the last one fails, no copy of the set may
// be taken as made: nothing counts as copied, no earlier revision goes, and the copies are
// marked and recorded so that the next run makes them again.
class TestLastFlush : public QObject
{
    Q_OBJECT

private slots:
    void init() { FailingFlush::reset(); }
    void cleanup() { FailingFlush::reset(); }

    void failedLastFlushSettlesNothing_data()
    {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("batches"); // more than one batch before the last flush
        QTest::newRow("files, one batch") << false << false;
        QTest::newRow("files, several batches") << false << true;
        QTest::newRow("subfolders, one batch") << true << false;
        QTest::newRow("subfolders, several batches") << true << true;
    }
    void failedLastFlushSettlesNothing()
    {
        QFETCH(bool, subfolders);
        QFETCH(bool, batches);
        TempConfig config; // the record of unsettled copies goes there

        // The same set on a disk that works counts the flushes: the last of them is the
        // set's own, after every batch.
        const RevisionFolders healthy(subfolders);
        const SyncOutcome went = runSet(healthy.set, batches);
        QCOMPARE(went.end.outcome, Outcome::Success);
        QCOMPARE(went.files.copied, Files);
        QCOMPARE(went.removedRevisions.size(), Files);
        const int flushes = FailingFlush::calls();
        QVERIFY2(flushes >= (batches ? 3 : 2), qPrintable(QString::number(flushes)));

        const RevisionFolders folders(subfolders);
        FailingFlush::reset();
        FailingFlush::failFrom(flushes, EIO);
        const SyncOutcome outcome = runSet(folders.set, batches);

        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(outcome.files.copied, 0);
        QCOMPARE(outcome.removedRevisions, QStringList());
        for (const QString &name : folders.names)
            QCOMPARE(SyncFolders::read(folders.destination + name), earlierContent(name));
        // Every copy of the set failed, also those of the batches already in place; each
        // such copy looks older than its source and is recorded as unsettled.
        QCOMPARE(outcome.failures.size(), Files);
        const UnsettledCopies unsettled;
        for (const CopyResult &failure : outcome.failures) {
            QVERIFY2(failure.reason.contains(QStringLiteral("writing to the disk failed")),
                     qPrintable(failure.reason));
            QVERIFY2(unsettled.contains(failure.destination), qPrintable(failure.destination));
            const qint64 sourceTime = QFileInfo(failure.source).lastModified().toSecsSinceEpoch();
            QCOMPARE(QFileInfo(failure.destination).lastModified().toSecsSinceEpoch(), sourceTime - 86401);
        }
    }
};

QTEST_GUILESS_MAIN(TestLastFlush)
#include "test_lastflush.moc"
