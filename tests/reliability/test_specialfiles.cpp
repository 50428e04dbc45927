/*
 * Tests how a sync run treats source entries that are not regular files, and destinations that
 * turn out to be the source itself. Each test builds its folders with SyncFolders, runs one set
 * through GuardedRun, and treats a false return from run as a hang. It then compares the
 * SyncOutcome and the destination listing with what the row expects. folderIdentity snapshots the
 * source before the run and again after it, to show that no entry there was changed.
 */
#include "filenames.h"
#include "guardedrun.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "skippedtests.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Each value is one row of specialEntriesNeverHangARun. The Swapped values change the source while
// the run is going. The Destination values put the special entry where a copy must land.
enum class Special {
    FifoAndSocket,
    Device,
    LinkToDevice,
    LinkToFifo,
    LoopingLinks,
    SwappedForFifo,
    SwappedForLinkToDevice,
    DestinationIsFifo,
    DestinationIsLinkToFifo,
};

// What a run over a folder with a.txt, b.txt and c.txt and the special entry ends with.
struct Expected {
    // Starts as Success; only the rows that expect b.txt to fail set it to FilesFailed.
    Outcome outcome = Outcome::Success;
    QStringList failed;      // file names whose copies fail
    QStringList destination; // every entry of the destination folder afterwards
    QStringList copiedWhole; // copies that must hold their source's bytes
};

// Compared with the defaulted ==, so any change of type, inode, nanosecond modification time or
// regular-file bytes makes two snapshots differ.
struct FileIdentity {
    mode_t mode = 0;
    ino_t inode = 0;
    qint64 modified = 0;
    QByteArray bytes; // of a regular file; nothing else is ever opened

    bool operator==(const FileIdentity &) const = default;
};

// Uses lstat, so a symbolic link is described as itself and not as its target. Only regular files
// are read, so a FIFO or device is never opened. The time is in nanoseconds: 5 s and 7 ns give
// 5000000007. A failed lstat gives the default identity.
FileIdentity identityOf(const QString &path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_mode, st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            S_ISREG(st.st_mode) ? readRawFile(QFile::encodeName(path)) : QByteArray()};
}

// Each test writes these three files with their own name as content, so a copy can later be
// checked against name.toUtf8().
const QStringList plainFiles{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};

// The type, inode, time and bytes of every entry of a folder, to show that none was touched.
QMap<QString, FileIdentity> folderIdentity(const QString &folder)
{
    // Keyed by entry name. The folder must end in a slash, because the path is built as folder +
    // name.
    QMap<QString, FileIdentity> identity;
    for (const QString &name : SyncFolders::entries(folder))
        identity.insert(name, identityOf(folder + name));
    return identity;
}

// lstat, so a symbolic link to a FIFO is not counted as one.
bool isFifo(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// lstat, so a symbolic link to a regular file does not count; copies must be real files.
bool isRegularFile(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Removes the listed file and puts a FIFO under the same name, so the name the run listed now
// leads to a FIFO.
void swapForFifo(const QString &path)
{
    QVERIFY(QFile::remove(path));
    makeFifo(QFile::encodeName(path));
}

void swapForLink(const QString &path, const QByteArray &target)
{
    QVERIFY(QFile::remove(path));
    QCOMPARE(::symlink(target.constData(), QFile::encodeName(path).constData()), 0);
}

} // namespace

Q_DECLARE_METATYPE(Special)

// Entries that are no regular files never hang a run and are never copied; a file that
// turns into one after the listing fails alone. However the destination is spelled or
// linked, the source is never modified.
class TestSpecialFiles : public QObject
{
    Q_OBJECT

private slots:
    // One row per kind of special entry; each row runs the same three plain files beside it.
    void specialEntriesNeverHangARun_data()
    {
        QTest::addColumn<Special>("special");
        QTest::newRow("FIFO and socket in the source") << Special::FifoAndSocket;
        QTest::newRow("device in the source") << Special::Device;
        QTest::newRow("link to a device in the source") << Special::LinkToDevice;
        QTest::newRow("link to a FIFO in the source") << Special::LinkToFifo;
        QTest::newRow("looping links in the source") << Special::LoopingLinks;
        QTest::newRow("file swapped for a FIFO after the listing") << Special::SwappedForFifo;
        QTest::newRow("file swapped for a link to a device after the listing")
            << Special::SwappedForLinkToDevice;
        QTest::newRow("FIFO in place of a destination file") << Special::DestinationIsFifo;
        QTest::newRow("link to a FIFO in place of a destination file") << Special::DestinationIsLinkToFifo;
    }
    // The FIFO made at the top sits outside both folders, so only links can lead the run to it.
    void specialEntriesNeverHangARun()
    {
        QFETCH(Special, special);
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("source"));
        const QString destination = dirs.folder(QStringLiteral("backup"));
        for (const QString &name : plainFiles)
            dirs.file(QStringLiteral("source/") + name, name.toUtf8());
        const QByteArray fifo = QFile::encodeName(dirs.path(QStringLiteral("fifo")));
        makeFifo(fifo);
        GuardedRun guarded;
        guarded.fifos = {fifo, QFile::encodeName(source + QStringLiteral("b.txt")),
                         QFile::encodeName(destination + QStringLiteral("b.txt"))};
        ScriptedSyncHost host;
        // Default for the rows that only add special entries: all three files are copied whole,
        // and nothing else appears in the destination.
        Expected expected;
        expected.destination = plainFiles;
        expected.copiedWhole = plainFiles;

        switch (special) {
        case Special::FifoAndSocket:
            makeFifo(QFile::encodeName(source + QStringLiteral("pipe")));
            makeSocketNode(QFile::encodeName(source + QStringLiteral("socket")));
            break;
        case Special::Device:
            // Making a character device needs root, so without it this row is skipped rather than
            // failed.
            if (::geteuid() != 0)
                QSKIP("needs root to make a device node (CI runs as root)");
            QCOMPARE(::mknod(QFile::encodeName(source + QStringLiteral("null")).constData(), S_IFCHR | 0666,
                             makedev(1, 3)),
                     0);
            break;
        case Special::LinkToDevice:
            QCOMPARE(::symlink("/dev/null", QFile::encodeName(source + QStringLiteral("null")).constData()),
                     0);
            break;
        case Special::LinkToFifo:
            QCOMPARE(
                ::symlink(fifo.constData(), QFile::encodeName(source + QStringLiteral("pipe")).constData()),
                0);
            break;
        case Special::LoopingLinks:
            QCOMPARE(::symlink("loop2", QFile::encodeName(source + QStringLiteral("loop1")).constData()), 0);
            QCOMPARE(::symlink("loop1", QFile::encodeName(source + QStringLiteral("loop2")).constData()), 0);
            QCOMPARE(::symlink("self", QFile::encodeName(source + QStringLiteral("self")).constData()), 0);
            break;
        case Special::SwappedForFifo:
        case Special::SwappedForLinkToDevice:
            // The swap happens when the host reports a.txt as current, after the listing. b.txt
            // was listed as a regular file but is a FIFO or link when the run reaches it, so b.txt
            // alone must fail while a.txt and c.txt still arrive.
            host.onCurrentFile = [&](const QString &file) {
                if (!file.endsWith(QStringLiteral("a.txt")))
                    return;
                if (special == Special::SwappedForFifo)
                    swapForFifo(source + QStringLiteral("b.txt"));
                else
                    swapForLink(source + QStringLiteral("b.txt"), "/dev/null");
            };
            expected.outcome = Outcome::FilesFailed;
            expected.failed = {QStringLiteral("b.txt")};
            expected.destination = {QStringLiteral("a.txt"), QStringLiteral("c.txt")};
            expected.copiedWhole = expected.destination;
            break;
        // The FIFO keeps the name b.txt in the destination, so the listing still shows all three
        // names. Only a.txt and c.txt are checked as real copies, and b.txt is checked to still be
        // a FIFO afterwards.
        case Special::DestinationIsFifo:
            makeFifo(QFile::encodeName(destination + QStringLiteral("b.txt")));
            expected.outcome = Outcome::FilesFailed;
            expected.failed = {QStringLiteral("b.txt")};
            expected.copiedWhole = {QStringLiteral("a.txt"), QStringLiteral("c.txt")};
            break;
        // Keeps the default expectations: success, and b.txt ends up as a regular file holding its
        // source bytes.
        case Special::DestinationIsLinkToFifo:
            // The link itself is replaced by the copy; the FIFO it pointed at is never opened.
            QCOMPARE(::symlink(fifo.constData(),
                               QFile::encodeName(destination + QStringLiteral("b.txt")).constData()),
                     0);
            break;
        }
        // Taken after setup, so the special entries themselves are part of the snapshot.
        const auto sourceBefore = folderIdentity(source);

        SyncOutcome outcome;
        QVERIFY2(guarded.run({makeSet(source, destination)}, host, outcome), "the run hung");

        QCOMPARE(outcome.end.outcome, expected.outcome);
        // Failures are reduced to file names and compared in order with the expected list.
        QStringList failed;
        for (const CopyResult &failure : outcome.failures)
            failed.append(fileNameOf(failure.source));
        QCOMPARE(failed, expected.failed);
        QCOMPARE(SyncFolders::entries(destination), expected.destination);
        for (const QString &name : expected.copiedWhole) {
            QVERIFY2(isRegularFile(destination + name), qPrintable(name));
            QCOMPARE(SyncFolders::read(destination + name), name.toUtf8());
        }
        // The outside FIFO must still exist as a FIFO; a link through it must not have replaced or
        // removed it.
        QVERIFY(isFifo(QString::fromLocal8Bit(fifo)));
        if (special == Special::DestinationIsFifo)
            QVERIFY(isFifo(destination + QStringLiteral("b.txt")));
        // The swapped rows are left out because the test itself changed source b.txt during the
        // run.
        if (special != Special::SwappedForFifo && special != Special::SwappedForLinkToDevice)
            QCOMPARE(folderIdentity(source), sourceBefore);
    }

    void sourceIsNeverModified_data()
    {
        QTest::addColumn<QString>("destinationKind");
        QTest::addColumn<bool>("revisions");
        QTest::newRow("same folder spelled with ./") << QStringLiteral("dot") << false;
        QTest::newRow("same folder spelled with //") << QStringLiteral("double slash") << false;
        QTest::newRow("same folder through ..") << QStringLiteral("dot dot") << false;
        QTest::newRow("link to the source folder") << QStringLiteral("folder link") << false;
        QTest::newRow("source folder mounted again") << QStringLiteral("bind mount") << false;
        QTest::newRow("same folder keeping revisions") << QStringLiteral("dot") << true;
    }
    // Each row names the source folder again under another spelling or path, and the run must see
    // through it.
    void sourceIsNeverModified()
    {
        QFETCH(QString, destinationKind);
        QFETCH(bool, revisions);
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("source"));
        for (const QString &name : plainFiles)
            dirs.file(QStringLiteral("source/") + name, name.toUtf8());
        QString destination;
        // For example, ".../source/" becomes ".../source/./".
        if (destinationKind == QLatin1String("dot")) {
            destination = source + QStringLiteral("./");
        } else if (destinationKind == QLatin1String("double slash")) {
            destination = dirs.path(QStringLiteral("/source//"));
        } else if (destinationKind == QLatin1String("dot dot")) {
            // Goes through a sibling folder and back up, as ".../other/../source/".
            destination = dirs.folder(QStringLiteral("other")) + QStringLiteral("../source/");
        } else if (destinationKind == QLatin1String("folder link")) {
            QCOMPARE(::symlink("source", QFile::encodeName(dirs.path(QStringLiteral("link"))).constData()),
                     0);
            destination = dirs.path(QStringLiteral("link/"));
        } else {
            // A bind mount needs root, so without it this row is skipped.
            SKIP_UNLESS_ROOT();
            keepMountsPrivate();
            destination = dirs.folder(QStringLiteral("again"));
            QCOMPARE(
                QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), source, destination}),
                0);
        }
        // The guard unmounts even when a failed check returns early, so the bind mount never
        // outlives the test.
        const auto unmountAgain = qScopeGuard([&] {
            if (destinationKind == QLatin1String("bind mount"))
                QProcess::execute(QStringLiteral("umount"), {destination});
        });
        const auto before = folderIdentity(source);

        GuardedRun guarded;
        ScriptedSyncHost host;
        SyncOutcome outcome;
        QVERIFY2(guarded.run({makeSet(source, destination, revisions)}, host, outcome), "the run hung");

        // Every plain file is compared with its snapshot, down to inode and nanosecond time.
        for (const QString &name : plainFiles)
            QCOMPARE(identityOf(source + name), before.value(name));
        // However it is spelled, a set that copies a folder into itself copies nothing: with
        // revisions it would add a numbered copy of every file at every run.
        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        // The refusal covers the whole set as one failure, not one per file.
        QCOMPARE(outcome.failures.size(), 1);
        QVERIFY2(outcome.failures.first().reason.startsWith(
                     QStringLiteral("The source and destination folders are the same folder")),
                 qPrintable(outcome.failures.first().reason));
        // The source still holds exactly the three files, with no revision or temporary added.
        QCOMPARE(SyncFolders::entries(source), plainFiles);
    }

    void fileDestinationLinkedToTheSource_data()
    {
        QTest::addColumn<bool>("hardLink");
        QTest::newRow("hard link to the source") << true;
        QTest::newRow("symbolic link to the source") << false;
    }
    // The destination file name is itself a link to the source file, so writing through it would
    // overwrite the only copy.
    void fileDestinationLinkedToTheSource()
    {
        QFETCH(bool, hardLink);
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("source/report.doc"), "the only copy");
        const QString destination = dirs.folder(QStringLiteral("backup")) + QStringLiteral("report.doc");
        const QByteArray from = QFile::encodeName(source);
        const QByteArray to = QFile::encodeName(destination);
        QCOMPARE(hardLink ? ::link(from.constData(), to.constData())
                          : ::symlink(from.constData(), to.constData()),
                 0);
        // Snapshot of the source file before the run; it must match exactly afterwards, whichever
        // kind of link was used.
        const FileIdentity before = identityOf(source);

        GuardedRun guarded;
        ScriptedSyncHost host;
        SyncOutcome outcome;
        QVERIFY2(guarded.run({makeSet(source, destination)}, host, outcome), "the run hung");

        QCOMPARE(identityOf(source), before);
        // A hard link shares the source's inode, so copying onto it would copy the file over
        // itself.
        if (hardLink) {
            // Replacing the name would be harmless, but the copy over itself is refused.
            QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        } else {
            // The link is replaced by a copy of its own; what it pointed to is not written.
            QCOMPARE(outcome.end.outcome, Outcome::Success);
            // lstat shows that the link was replaced by a real file, not written through.
            QVERIFY(isRegularFile(destination));
            QCOMPARE(SyncFolders::read(destination), QByteArray("the only copy"));
        }
    }
};

// Supplies the test program's main function for this class.
FOLVEX_TEST_GUILESS_MAIN(TestSpecialFiles)
#include "test_specialfiles.moc"
