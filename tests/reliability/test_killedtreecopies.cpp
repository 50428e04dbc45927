#include "destinationkinds.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "syncprogramkills.h"
#include "syncprogramrun.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"
#include "treefaults.h"
#include "treegenerations.h"
#include "treesnapshot.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <chrono>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

// What the source holds, and what becomes of it while a run is killed.
enum class SourceShape {
    Plain,
    LinksAndLookAlikes,
    // The links and look-alikes, and t1/ swapped for a link to a folder outside the
    // source during the run that is killed.
    FolderSwappedForALink,
};

// Room for the revisions of a long series of kills; the ext4 kind stands for a plain ext4
// here, its inode size being of no matter to a tree.
bool mountTreeDestination(ScratchMount &mount, DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::Exfat: return mount.mountExfat(128);
    case DestinationKind::Ntfs: return mount.mountNtfs(128, QStringLiteral("ntfs-3g"));
    default: return mount.mountExt4(128, {QStringLiteral("-m"), QStringLiteral("0")});
    }
}

// Every entry at the top of the destination's file system and the bytes of each file
// there and in outside/: what a run of a set into backup/ must leave as it was.
QHash<QString, QByteArray> outsideTheTree(const QString &mountFolder)
{
    QHash<QString, QByteArray> seen;
    for (const QString &name :
         QDir(mountFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        seen.insert(name, fileHash(mountFolder + name));
    for (const QString &name :
         QDir(mountFolder + QStringLiteral("outside")).entryList(QDir::Files | QDir::Hidden))
        seen.insert(QStringLiteral("outside/") + name,
                    fileHash(mountFolder + QStringLiteral("outside/") + name));
    return seen;
}

// The lines of a run's output that name what it left out, sorted.
QStringList leftOutLinesIn(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Not copied: ")) ||
            line.startsWith(QStringLiteral("Not entered: ")))
            lines.append(line);
    }
    lines.sort();
    return lines;
}

// Tells when a run first opens a folder (inotify): the moment its walk reaches it.
class FirstOpening
{
public:
    explicit FirstOpening(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ONLYDIR);
    }
    ~FirstOpening()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FirstOpening(const FirstOpening &) = delete;
    FirstOpening &operator=(const FirstOpening &) = delete;

    // Waits until the folder or an entry of it is opened, or the run has ended.
    void wait(QProcess &process) const
    {
        struct pollfd ready {
            m_fd, POLLIN, 0
        };
        while (m_fd >= 0 && stillRunning(process)) {
            if (::poll(&ready, 1, 1) > 0)
                return;
        }
    }

private:
    int m_fd;
};

// The kernel functions a process waits in, thread by thread.
QString whereItWaits(const QProcess &process)
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(process.processId());
    QStringList waits;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks + task + QStringLiteral("/wchan"));
        QFile stack(tasks + task + QStringLiteral("/stack"));
        const QByteArray where = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray("?");
        const QByteArray calls = stack.open(QIODevice::ReadOnly) ? stack.readAll() : QByteArray();
        waits.append(task + QLatin1Char(' ') + QString::fromLatin1(where) + QLatin1Char('\n') +
                     QString::fromLatin1(calls));
    }
    return waits.join(QLatin1Char('\n'));
}

// The source's t1/ swapped for a link to a folder outside the source that holds files of
// the same names (and one more) with bytes of its own, and put back; the folder is kept
// aside outside the source meanwhile.
class SwappedFolder
{
public:
    SwappedFolder(const QString &source, const QString &scratch)
        : m_folder(source + QStringLiteral("t1")), m_aside(scratch + QStringLiteral("/t1-aside")),
          m_target(scratch + QStringLiteral("/elsewhere/"))
    {}

    // The link's target as the source's t1/ is now.
    void writeTarget(const TreeGenerations &tree)
    {
        QStringList names{QStringLiteral("t1/elsewhere.txt")};
        for (const QString &file : tree.files()) {
            if (file.startsWith(QStringLiteral("t1/")))
                names.append(file);
        }
        for (const QString &name : names) {
            const QString path = m_target + name.mid(3);
            const QByteArray bytes = "elsewhere: " + name.toUtf8();
            QDir().mkpath(QFileInfo(path).path());
            writeRawFile(QFile::encodeName(path), bytes);
            m_hashes.insert(bytesHash(bytes));
        }
    }
    bool swap() const
    {
        return QDir().rename(m_folder, m_aside) && ::symlink(QFile::encodeName(m_target).constData(),
                                                             QFile::encodeName(m_folder).constData()) == 0;
    }
    bool putBack() const
    {
        return ::unlink(QFile::encodeName(m_folder).constData()) == 0 && QDir().rename(m_aside, m_folder);
    }
    // A file of the destination that holds bytes of the link's target: empty when none does.
    QString arrivedFault(const DestinationTree &tree) const
    {
        for (auto it = tree.files.cbegin(); it != tree.files.cend(); ++it) {
            if (m_hashes.contains(it.value()))
                return it.key() + QStringLiteral(" was copied from the folder a link of the source leads to");
        }
        return QString();
    }
    QMap<QString, TreeEntry> target() const { return treeSnapshot(m_target); }
    // What a run names while t1/ is the link: not entered, nor anything below it.
    QStringList leftOutLines(const TreeGenerations &tree) const
    {
        QStringList lines{QStringLiteral("Not entered: ") + m_folder +
                          QStringLiteral("/ - a symbolic link to a folder is not entered")};
        for (const QString &line : tree.leftOutLines()) {
            if (!line.contains(m_folder + QLatin1Char('/')))
                lines.append(line);
        }
        lines.sort();
        return lines;
    }

private:
    QString m_folder;
    QString m_aside;
    QString m_target;
    QSet<QByteArray> m_hashes;
};

} // namespace

Q_DECLARE_METATYPE(SourceShape)

// folvex-sync killed at a random moment of a set that copies a changed tree over an
// earlier whole copy, on the file systems users copy to.
class TestKilledTreeCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_WITHOUT_SYNC_PROGRAM(); }
    void killedDuringATreeCopy_data();
    void killedDuringATreeCopy();
};

// Nothing the earlier copy held is lost (but the old revisions the rules let go of), every
// file holds its old or its new bytes whole, earlier revisions are untouched, a file
// named like a revision of another is never taken for one, and nothing beside the tree
// or in the source is touched; the next run ends well, completes the tree, leaves no
// temporary file in any folder and numbers the revisions without a gap. Links to files
// are copied as the files; links to folders, inside the source or out of it, are not
// entered, and entries that are no files are not copied: both are named in the output
// and never found in the destination. A source folder swapped for a link during the run
// is never read through: no file of the link's target arrives, neither then nor in a
// whole run while the link stands.
void TestKilledTreeCopies::killedDuringATreeCopy_data()
{
    QTest::addColumn<DestinationKind>("kind");
    QTest::addColumn<SourceShape>("shape");
    QTest::addColumn<bool>("revisions");
    QTest::addColumn<int>("keepAtMost");
    for (const DestinationKind kind :
         {DestinationKind::Ext4SmallInodes, DestinationKind::Exfat, DestinationKind::Ntfs}) {
        const char *name = kind == DestinationKind::Ext4SmallInodes ? "ext4" : destinationKindName(kind);
        QTest::addRow("%s, overwriting", name) << kind << SourceShape::Plain << false << 0;
        QTest::addRow("%s, keeping revisions", name) << kind << SourceShape::Plain << true << 0;
        QTest::addRow("%s, links and look-alikes, overwriting", name)
            << kind << SourceShape::LinksAndLookAlikes << false << 0;
        QTest::addRow("%s, links and look-alikes, keeping at most 2 revisions", name)
            << kind << SourceShape::LinksAndLookAlikes << true << 2;
    }
    QTest::newRow("ext4, a folder swapped for a link, overwriting")
        << DestinationKind::Ext4SmallInodes << SourceShape::FolderSwappedForALink << false << 0;
    QTest::newRow("ext4, a folder swapped for a link, keeping at most 2 revisions")
        << DestinationKind::Ext4SmallInodes << SourceShape::FolderSwappedForALink << true << 2;
}

void TestKilledTreeCopies::killedDuringATreeCopy()
{
    QFETCH(DestinationKind, kind);
    QFETCH(SourceShape, shape);
    QFETCH(bool, revisions);
    QFETCH(int, keepAtMost);
    SKIP_UNLESS_ROOT();
    if (const QString missing = missingTool(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TempConfig config;
    for (const char *warning : {"wars404", "ward404", "wardful"})
        QCOMPARE(saveSetting(QString::fromLatin1(warning), false), 0);
    ScratchMount mount;
    QVERIFY2(mountTreeDestination(mount, kind), qPrintable(mount.lastError()));
    const QString destination = mount.folder() + QStringLiteral("backup/");
    QVERIFY(QDir().mkpath(destination) && QDir().mkpath(mount.folder() + QStringLiteral("outside")));
    writeRawFile(QFile::encodeName(mount.folder() + QStringLiteral("beside.txt")), "beside the tree");
    writeRawFile(QFile::encodeName(mount.folder() + QStringLiteral("outside/n00.txt")), "another tree");
    // 15 folders of 10 files, two levels deep, and one file of 1 MiB.
    TreeGenerations tree(config.root() + QStringLiteral("/source/"), 3, 10, 1,
                         shape == SourceShape::Plain ? TreeExtras::None : TreeExtras::LinksAndLookAlikes);
    tree.writeNext();
    SyncSet set = treeSet(tree.source(), destination, {}, {}, revisions);
    set.keepRevisionsAtMost = keepAtMost;
    QCOMPARE(saveSyncSets({set}), 0);
    const QHash<QString, QByteArray> outside = outsideTheTree(mount.folder());
    SwappedFolder swapped(tree.source(), config.root());
    const bool swapping = shape == SourceShape::FolderSwappedForALink;

    // A run left to its end: it ends well, names exactly the entries it left out and
    // writes nothing beside the tree nor in the source.
    qint64 runMicroseconds = 0; // of the last whole run, folvex-sync alone
    const auto wholeRun = [&](const QStringList &leftOutLines) {
        const QMap<QString, TreeEntry> sourceBefore = treeSnapshot(tree.source());
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(startSyncProgram(process, {}));
        // Well inside QtTest's limit of a row, so that a run that hangs fails the row
        // saying where it waits, and the destination is unmounted.
        if (!process.waitForFinished(120000)) {
            const QString waiting = whereItWaits(process);
            killIfRunning(process);
            QFAIL(qPrintable(QStringLiteral("folvex-sync did not end within two minutes; it waits in ") +
                             waiting));
        }
        runMicroseconds = qMax<qint64>(clock.nsecsElapsed() / 1000, 1000);
        const QString output = QString::fromLocal8Bit(process.readAll());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(output));
        QCOMPARE(leftOutLinesIn(output), leftOutLines);
        QCOMPARE(outsideTheTree(mount.folder()), outside);
        QVERIFY2(treeSnapshot(tree.source()) == sourceBefore, "the run changed the source");
        const QString fault = leftOutFault(tree, destination);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    };
    const auto runToTheEnd = [&] {
        QStringList lines = tree.leftOutLines();
        lines.sort();
        wholeRun(lines);
        if (QTest::currentTestFailed())
            return;
        const QString fault =
            completeTreeFault(tree, DestinationTree::read(destination), revisions, keepAtMost);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    };
    // While t1/ is a link, the run leaves it out and no file of its target arrives.
    const auto runWhileSwapped = [&] {
        const QMap<QString, TreeEntry> target = swapped.target();
        wholeRun(swapped.leftOutLines(tree));
        if (QTest::currentTestFailed())
            return;
        // The killed run's temporary files in t1/ wait for the run that enters it again.
        const DestinationTree now = DestinationTree::read(destination);
        QStringList temporaries = now.temporaries;
        temporaries.removeIf([](const QString &path) { return path.startsWith(QStringLiteral("t1/")); });
        QCOMPARE(temporaries, QStringList());
        const QString fault = swapped.arrivedFault(now);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(swapped.target() == target, "the run wrote into the folder a link of the source leads to");
    };
    runToTheEnd();
    if (QTest::currentTestFailed())
        return;

    // A swap lands in that short stretch of the run only in about half of the trials.
    const int trials = environmentNumber("FOLVEX_TREE_KILL_TRIALS", swapping ? 6 : 2);
    const quint32 seed = quint32(
        environmentNumber("FOLVEX_TREE_KILL_SEED", int(QRandomGenerator::system()->bounded(1 << 30))));
    qInfo(
        "kills during tree copies: seed %u (FOLVEX_TREE_KILL_SEED), %d trial(s) (FOLVEX_TREE_KILL_TRIALS), a "
        "whole run took %lld us",
        seed, trials, runMicroseconds);
    QRandomGenerator random(seed);
    int killed = 0;
    int partlyCopied = 0;
    int swappedWhileRunning = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        const DestinationTree earlier = DestinationTree::read(destination);
        tree.writeNext();
        if (swapping)
            swapped.writeTarget(tree);
        const QMap<QString, TreeEntry> sourceBefore = treeSnapshot(tree.source());
        QProcess process;
        const FirstOpening walkReached(tree.source() + QStringLiteral("t1"));
        QVERIFY(startSyncProgram(process, {QStringLiteral("--quiet")}));
        if (swapping) {
            // The swap comes a random moment after the run's walk has reached t1/, most
            // often while the run has it listed and is still to open it again to copy
            // from it; the kill at a random moment after the swap.
            walkReached.wait(process);
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(runMicroseconds / 10 + 1)));
            swappedWhileRunning += stillRunning(process) ? 1 : 0;
            QVERIFY(swapped.swap());
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(runMicroseconds / 2 + 1)));
        } else {
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.bounded(runMicroseconds + runMicroseconds / 10)));
        }
        killed += killIfRunning(process) ? 1 : 0;
        QCOMPARE(process.state(), QProcess::NotRunning);
        const DestinationTree afterKill = DestinationTree::read(destination);
        QString fault = swapped.arrivedFault(afterKill);
        if (fault.isEmpty())
            fault = interruptedTreeFault(tree, earlier, afterKill, revisions, keepAtMost);
        if (fault.isEmpty())
            fault = leftOutFault(tree, destination);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(fault)));
        QCOMPARE(outsideTheTree(mount.folder()), outside);
        partlyCopied += !completeTreeFault(tree, afterKill, revisions, keepAtMost).isEmpty() ? 1 : 0;
        if (swapping) {
            runWhileSwapped();
            QVERIFY(swapped.putBack());
        }
        QVERIFY2(treeSnapshot(tree.source()) == sourceBefore, "the killed run changed the source");
        runToTheEnd();
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d of %d kill(s) came while the run went on, %d left the tree partly copied%s", killed, trials,
          partlyCopied,
          swapping ? qPrintable(QStringLiteral(", %1 swap(s) came while it went on").arg(swappedWhileRunning))
                   : "");
}

FOLVEX_TEST_GUILESS_MAIN(TestKilledTreeCopies)
#include "test_killedtreecopies.moc"
