/*
 * Runs synchronizeSets over scratch folders built with SyncFolders and injects each fault through
 * the ScriptedSyncHost hooks: onCurrentFile as a file's copy begins, onCopyProgress during a copy,
 * the host's cancel flag, or the stop flag passed as the fourth argument. Each test then checks
 * the SyncOutcome end code and failures list, the host's recorded sources, destinations and
 * values, and the bytes left in the destination.
 */
#include "filecopier.h"
#include "rawfiles.h"
#include "synchronizer.h"
#include "syncplan.h"
#include "synctestsupport.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Copies that fail, files that are no files, and a run told to stop at once.
class TestSynchronizerFaults : public QObject
{
    Q_OBJECT

private slots:
    void failedCopyIsReportedAndTheRunGoesOn_data();
    void failedCopyIsReportedAndTheRunGoesOn();
    void failuresAreKeptWhenTheRunIsCancelled();
    void nameThatIsNotUtf8IsCopiedUnderItsBytes_data();
    void nameThatIsNotUtf8IsCopiedUnderItsBytes();
    void fifoAndSocketAreNeverOpened();
    void fileSourceIntoFolderKeepsItsName();
    void folderSetDestinationWithoutSeparatorIsAFolder();
    void stopNowAbandonsTheCopyInProgress();
    void staleTemporariesAreRemoved();
};

void TestSynchronizerFaults::failedCopyIsReportedAndTheRunGoesOn_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("source vanished after the listing") << QStringLiteral("vanished");
    QTest::newRow("read-only destination file") << QStringLiteral("read-only");
    QTest::newRow("revision name too long") << QStringLiteral("long-name");
}

void TestSynchronizerFaults::failedCopyIsReportedAndTheRunGoesOn()
{
    QFETCH(QString, fault);
    SyncFolders dirs;
    // Here the name is 250 b's plus ".txt", 254 characters, so the source and the existing copy
    // fit, but a revision name such as bbb…b_2.txt would be 256, one more than the 255 bytes many
    // file systems allow for a name.
    const QString middle = fault == QLatin1String("long-name")
                               ? QString(250, QLatin1Char('b')) + QStringLiteral(".txt")
                               : QStringLiteral("b.txt");
    dirs.file(QStringLiteral("src/a.txt"), "a");
    const QString failing = dirs.file(QStringLiteral("src/") + middle, "new b");
    dirs.file(QStringLiteral("src/c.txt"), "c");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QString existing = dirs.file(QStringLiteral("dst/") + middle, "old b");
    // Read-only for everyone, so overwriting must fail and the old contents must survive, as the
    // check on existing below shows.
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(existing, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString second = dirs.file(QStringLiteral("second.txt"), "second");

    ScriptedSyncHost host;
    // Removing the source just as its copy is announced makes it vanish after the folder was
    // listed.
    host.onCurrentFile = [&](const QString &source) {
        if (fault == QLatin1String("vanished") && source == failing)
            QFile::remove(failing);
    };
    // Only the long-name case needs a revision, because only then is a new name made for b.
    const bool revisions = fault == QLatin1String("long-name");
    // The second set copies into the same folder, so both the rest of set 1 and a whole later set
    // must still run after the failure.
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(dirs.folder(QStringLiteral("src")), destination, revisions), makeSet(second, destination)},
        SettingsRecord(), host);

    QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
    QCOMPARE(outcome.failures.size(), 1);
    const CopyResult failure = outcome.failures.first();
    QCOMPARE(failure.source, failing);
    QVERIFY(failure.destination.startsWith(destination));
    QVERIFY(!failure.reason.isEmpty());
    // A single file's failure goes into outcome.failures, not into the host's error reports.
    QVERIFY(host.errors.isEmpty());
    // The host gets one value per finished set: both sets finished despite the failure.
    QCOMPARE(host.values, (QList<int>{1, 2}));
    QCOMPARE(SyncFolders::read(existing), QByteArray("old b"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("c.txt")), QByteArray("c"));
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("second.txt")), QByteArray("second"));
}

void TestSynchronizerFaults::failuresAreKeptWhenTheRunIsCancelled()
{
    SyncFolders dirs;
    const QString missing = dirs.file(QStringLiteral("a.txt"));
    ScriptedSyncHost host;
    // The first file is deleted as its copy starts and cancel is set, so that copy fails and the
    // run stops before set 2; the failure must still be reported.
    host.onCurrentFile = [&](const QString &) {
        QFile::remove(missing);
        host.cancel = true;
    };
    const SyncOutcome outcome =
        synchronizeSets({makeSet(missing, dirs.folder(QStringLiteral("dst"))),
                         makeSet(dirs.file(QStringLiteral("b.txt")), dirs.folder(QStringLiteral("dst")))},
                        SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Cancelled);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures.first().source, missing);
}

void TestSynchronizerFaults::nameThatIsNotUtf8IsCopiedUnderItsBytes_data()
{
    QTest::addColumn<bool>("revisions");
    QTest::addColumn<QList<QByteArray>>("expected"); // the destination's names after two runs
    // Without revisions the second run overwrites both copies; with revisions every run copies
    // both files, so the second run adds a _2 name for each, as copied == 2 on both runs shows.
    QTest::newRow("overwrite") << false << QList<QByteArray>{"bad\xff.txt", "good.txt"};
    QTest::newRow("revisions") << true
                               << QList<QByteArray>{"bad\xff.txt", "bad\xff_2.txt", "good.txt", "good_2.txt"};
}

// Such a name is a name like any other where the file system takes any bytes: the copy
// gets the same bytes, and the next run finds it again.
void TestSynchronizerFaults::nameThatIsNotUtf8IsCopiedUnderItsBytes()
{
    QFETCH(bool, revisions);
    QFETCH(QList<QByteArray>, expected);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/good.txt"), "good");
    // The name is built as bytes, since a QString could not hold the 0xFF byte unchanged.
    const QByteArray badName = QFile::encodeName(source) + QByteArray("bad\xff.txt");
    writeRawFile(badName, "bad name");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // QTemporaryDir cannot see such a name, so it cannot remove it either.
    const auto removeBadFiles = qScopeGuard([&] {
        // The guard also runs when a failed check returns early, so the odd names never stay
        // behind.
        for (const QString &folder : {source, destination}) {
            for (const QByteArray &name : rawNamesIn(folder))
                ::unlink(rawPath(folder, name).constData());
        }
    });
    for (int run = 0; run < 2; ++run) {
        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(source, destination, revisions)}, SettingsRecord(), host);
        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QVERIFY(outcome.failures.isEmpty());
        QCOMPARE(outcome.files.copied, 2);
    }
    QList<QByteArray> names = rawNamesIn(destination);
    std::sort(names.begin(), names.end());
    QCOMPARE(names, expected);
    // rawPath reaches the copy by its exact bytes, proving the name was not altered.
    QCOMPARE(readRawFile(rawPath(destination, "bad\xff.txt")), QByteArray("bad name"));
}

void TestSynchronizerFaults::fifoAndSocketAreNeverOpened()
{
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    dirs.file(QStringLiteral("src/a.txt"), "a");
    // Opening the FIFO for reading would wait for a writer for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(source + QStringLiteral("pipe")).constData(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(source + QStringLiteral("sock"));
    // A strictly shorter path leaves at least one zero byte of the zero-initialised address after
    // it, ending the name.
    QVERIFY(socketPath.size() < qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // bind creates the socket's file in the source folder, next to the FIFO and a.txt.
    QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, SettingsRecord(), host);
    ::close(sock);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    // Only a.txt reached the copier, and the destination holds nothing for the FIFO or the socket.
    QCOMPARE(host.sources, QStringList{source + QStringLiteral("a.txt")});
    QCOMPARE(SyncFolders::entries(destination), QStringList{QStringLiteral("a.txt")});
}

void TestSynchronizerFaults::fileSourceIntoFolderKeepsItsName()
{
    SyncFolders dirs;
    const QString source = dirs.file(QStringLiteral("src/report.doc"), "report");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    // The folder path ends with a separator, so the file's own name is appended to it.
    QCOMPARE(host.destinations, QStringList{destination + QStringLiteral("report.doc")});
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("report.doc")), QByteArray("report"));
}

void TestSynchronizerFaults::folderSetDestinationWithoutSeparatorIsAFolder()
{
    SyncFolders dirs;
    dirs.file(QStringLiteral("src/a.txt"), "a");
    const QString destination = dirs.folder(QStringLiteral("dst"));
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(dirs.folder(QStringLiteral("src")), destination.chopped(1))}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(dirs.path(QStringLiteral("dsta.txt"))));
}

void TestSynchronizerFaults::stopNowAbandonsTheCopyInProgress()
{
    SyncFolders dirs;
    // 64 << 20 bytes is 64 MiB, large enough that progress is reported before the copy ends.
    const QString big = dirs.file(QStringLiteral("src/big.bin"), QByteArray(64 << 20, 'x'));
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const QString old = dirs.file(QStringLiteral("dst/big.bin"), "old");
    std::atomic<bool> stopNow{false};
    ScriptedSyncHost host;
    int progressCalls = 0;
    // The first report with done below total sets the stop flag, so the copy is abandoned partway
    // through.
    host.onCopyProgress = [&](qint64 done, qint64 total) {
        ++progressCalls;
        if (done < total)
            stopNow = true;
    };
    const SyncOutcome outcome = synchronizeSets(
        {makeSet(big, destination), makeSet(dirs.file(QStringLiteral("next.txt")), destination)},
        SettingsRecord(), host, &stopNow);
    QCOMPARE(outcome.end.outcome, Outcome::Cancelled);
    QVERIFY(progressCalls >= 1);
    // An abandoned copy counts as neither a failure nor a finished set, so failures and values
    // stay empty.
    QVERIFY(outcome.failures.isEmpty());
    // The old file is untouched and no partial copy or temporary file is left beside it.
    QCOMPARE(SyncFolders::read(old), QByteArray("old"));
    QCOMPARE(SyncFolders::entries(destination), QStringList{QStringLiteral("big.bin")});
    QVERIFY(host.values.isEmpty());
}

void TestSynchronizerFaults::staleTemporariesAreRemoved()
{
    SyncFolders dirs;
    const QString destination = dirs.folder(QStringLiteral("dst"));
    // The name is checked with isCopierTemporaryName first, so the test rests on the copier
    // recognising it; the run must then delete it, leaving only a.txt.
    const QString stale = dirs.file(QStringLiteral("dst/.folvex-0123456789ab.tmp"), "half a copy");
    QVERIFY(isCopierTemporaryName(QFileInfo(stale).fileName()));
    ScriptedSyncHost host;
    const SyncOutcome outcome =
        synchronizeSets({makeSet(dirs.file(QStringLiteral("a.txt")), destination)}, SettingsRecord(), host);
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    QCOMPARE(SyncFolders::entries(destination), QStringList{QStringLiteral("a.txt")});
}

QTEST_GUILESS_MAIN(TestSynchronizerFaults)
#include "test_synchronizer_faults.moc"
