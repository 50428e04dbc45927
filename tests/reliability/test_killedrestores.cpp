#include "copiertemporaries.h"
#include "destinationkinds.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "revisionnames.h"
#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "syncprogramkills.h"
#include "syncprogramrun.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

// Where the files of a restore go, and how a file standing there is kept first.
enum class RestoreWay { ToAFolder, BackKeptAsRevisions, BackRenamedBeside };

// 2,000 files in 20 folders.
constexpr int Folders = 20;
constexpr int FilesPerFolder = 100;
constexpr int Files = Folders * FilesPerFolder;

// The copies were made on the first day; every other source file was changed on the next
// (and kept as a revision of that day, where one is kept), every other one deleted. The
// restore asks for the files as they were between the two.
const QDateTime copiedAt(QDate(2024, 3, 1), QTime(10, 0));
const QDateTime changedAt(QDate(2024, 3, 2), QTime(10, 0));
const QString asOf = QStringLiteral("2024-03-01 12:00");

QString relativePathOf(int file)
{
    return QStringLiteral("d%1/f%2.txt")
        .arg(file / FilesPerFolder, 2, 10, QLatin1Char('0'))
        .arg(file % FilesPerFolder, 3, 10, QLatin1Char('0'));
}

bool changedInTheSource(int file)
{
    return file % 2 == 0;
}

// Bytes that tell which file and which state they are of, of sizes from 60 B to 4 KiB.
QByteArray contentOf(const char *state, int file)
{
    const QByteArray head = QByteArray(state) + ' ' + relativePathOf(file).toUtf8() + '\n';
    return head + QByteArray(40 + (file * 37) % 4000, char('a' + file % 26));
}
QByteArray copyOf(int file)
{
    return contentOf("copy", file);
}
QByteArray changedSourceOf(int file)
{
    return contentOf("changed", file);
}

void writeFileAt(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    writeRawFile(QFile::encodeName(path), bytes);
    const struct timespec times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", qPrintable(path));
}

// Every file below root (hidden ones too) by its path relative to root, with its bytes.
QHash<QString, QByteArray> filesBelow(const QString &root)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(root.size()), readRawFile(QFile::encodeName(path)));
    }
    return files;
}

// The file number of a relative path of the set ("d03/f042.txt"), or -1.
int fileNumberOf(const QString &relativePath)
{
    static const QHash<QString, int> numbers = [] {
        QHash<QString, int> all;
        for (int file = 0; file < Files; ++file)
            all.insert(relativePathOf(file), file);
        return all;
    }();
    return numbers.value(relativePath, -1);
}

// The layout on the scratch disk: the set's destination (backup/) with a copy of every
// file, the source folder with every other file changed since and the others deleted, and
// an empty folder to restore into.
class RestoreScene
{
public:
    RestoreScene(const QString &root, RestoreWay way)
        : m_root(root), m_way(way), m_target(way == RestoreWay::ToAFolder ? Chosen : Source)
    {}

    QString source() const { return m_root + Source; }
    QString backup() const { return m_root + Backup; }
    QString chosen() const { return m_root + Chosen; }
    bool keepsRevisions() const { return m_way == RestoreWay::BackKeptAsRevisions; }

    void layOut() const
    {
        for (const QString &folder : {source(), backup(), chosen()}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        for (int file = 0; file < Files; ++file) {
            writeFileAt(backup() + relativePathOf(file), copyOf(file), copiedAt);
            if (changedInTheSource(file))
                writeFileAt(source() + relativePathOf(file), changedSourceOf(file), changedAt);
        }
    }

    QStringList restoreArguments() const
    {
        QStringList arguments{QStringLiteral("--restore"),
                              QStringLiteral("--set"),
                              QStringLiteral("1"),
                              QStringLiteral("--as-of"),
                              asOf,
                              QStringLiteral("--quiet")};
        if (m_way == RestoreWay::ToAFolder)
            arguments += {QStringLiteral("--to"), chosen()};
        return arguments;
    }

    // What is wrong with the disk after a restore was killed (complete: after a whole
    // restore); empty when nothing is. temporaries receives the copier's temporary files.
    QString fault(bool complete, QStringList &temporaries) const
    {
        temporaries.clear();
        const QHash<QString, QByteArray> found = filesBelow(m_root);
        QHash<int, int> keptCopies; // the places a changed source file's bytes are found
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            const QString &path = it.key();
            if (isCopierTemporaryName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))) {
                temporaries.append(path);
                continue;
            }
            int file = -1;
            const QString fault = placeFault(path, it.value(), complete, file);
            if (!fault.isEmpty())
                return path + QStringLiteral(": ") + fault;
            if (file >= 0 && it.value() == changedSourceOf(file))
                ++keptCopies[file];
        }
        for (int file = 0; file < Files; ++file) {
            const QString relative = relativePathOf(file);
            if (found.value(Backup + relative) != copyOf(file))
                return Backup + relative + QStringLiteral(": the destination's copy changed or went");
            if (complete && found.value(m_target + relative) != copyOf(file))
                return m_target + relative + QStringLiteral(": not restored by a whole restore");
            if (changedInTheSource(file) && keptCopies.value(file) == 0)
                return relative + QStringLiteral(": the changed source file was lost");
        }
        temporaries.sort();
        return QString();
    }

private:
    // The folders on the scratch disk.
    static inline const QString Source = QStringLiteral("source/");
    static inline const QString Backup = QStringLiteral("backup/");
    static inline const QString Chosen = QStringLiteral("chosen/");

    // What is wrong with a file found at path (a path below the scratch disk): empty when it
    // may stand there. file receives the number of the set's file it belongs to.
    QString placeFault(const QString &path, const QByteArray &bytes, bool complete, int &file) const
    {
        const auto below = [&path](const QString &folder, QString &relative) {
            relative = path.mid(folder.size());
            return path.startsWith(folder);
        };
        QString relative;
        if (below(Backup, relative)) {
            if ((file = fileNumberOf(relative)) >= 0)
                return QString(); // compared with its copy by the caller
            QString plain;
            qint32 number = 0;
            const QString folder = relative.left(relative.lastIndexOf(QLatin1Char('/')) + 1);
            if (keepsRevisions() && parseRevisionName(relative.mid(folder.size()), plain, number) &&
                (file = fileNumberOf(folder + plain)) >= 0 && bytes == changedSourceOf(file))
                return QString();
            return QStringLiteral("a file the destination must not hold");
        }
        if (below(m_target, relative)) {
            if ((file = fileNumberOf(relative)) >= 0) {
                if (bytes == copyOf(file) ||
                    (!complete && m_target == Source && bytes == changedSourceOf(file)))
                    return QString();
                return QStringLiteral("neither the file as it was nor its restored copy");
            }
            if (m_way == RestoreWay::BackRenamedBeside) {
                const qsizetype cut = relative.indexOf(QStringLiteral(" (before restore "));
                if (cut > 0 && relative.endsWith(QStringLiteral(").txt")) &&
                    (file = fileNumberOf(relative.left(cut) + QStringLiteral(".txt"))) >= 0 &&
                    bytes == changedSourceOf(file))
                    return QString();
            }
            return QStringLiteral("a file the restore must not leave");
        }
        if (below(Source, relative) && (file = fileNumberOf(relative)) >= 0 && changedInTheSource(file) &&
            bytes == changedSourceOf(file))
            return QString(); // a restore to another folder leaves the source alone
        return QStringLiteral("a file nothing should have written");
    }

    QString m_root;
    RestoreWay m_way;
    QString m_target;
};

bool mountRestoreDisk(ScratchMount &mount, DestinationKind kind)
{
    return kind == DestinationKind::Exfat ? mount.mountExfat(128)
                                          : mount.mountExt4(128, {QStringLiteral("-m"), QStringLiteral("0")});
}

} // namespace

Q_DECLARE_METATYPE(RestoreWay)

// folvex-sync --restore killed at random moments, on the file systems users restore from.
class TestKilledRestores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_WITHOUT_SYNC_PROGRAM(); }
    void killedDuringARestore_data();
    void killedDuringARestore();
};

// After each kill every target file is absent, as it was or restored whole; the
// destination's copies are untouched and it gains nothing but revisions holding the files
// a restore replaced; no replaced file is lost (it stands at its place, as a revision or
// beside itself). The next restore ends well, restores every file and leaves no temporary
// file anywhere.
void TestKilledRestores::killedDuringARestore_data()
{
    QTest::addColumn<DestinationKind>("kind");
    QTest::addColumn<RestoreWay>("way");
    for (const DestinationKind kind : {DestinationKind::Ext4SmallInodes, DestinationKind::Exfat}) {
        const char *name = kind == DestinationKind::Exfat ? "exFAT" : "ext4";
        QTest::addRow("%s, to a folder", name) << kind << RestoreWay::ToAFolder;
        QTest::addRow("%s, back over changed files kept as revisions", name)
            << kind << RestoreWay::BackKeptAsRevisions;
        QTest::addRow("%s, back over changed files renamed beside themselves", name)
            << kind << RestoreWay::BackRenamedBeside;
    }
}

void TestKilledRestores::killedDuringARestore()
{
    QFETCH(DestinationKind, kind);
    QFETCH(RestoreWay, way);
    SKIP_UNLESS_ROOT();
    if (const QString missing = missingTool(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    TempConfig config;
    ScratchMount mount;
    QVERIFY2(mountRestoreDisk(mount, kind), qPrintable(mount.lastError()));
    const RestoreScene scene(mount.folder(), way);
    QCOMPARE(saveSyncSets({treeSet(scene.source(), scene.backup(), {}, {}, scene.keepsRevisions())}), 0);

    QStringList temporaries;
    qint64 restoreMicroseconds = 0; // of the last whole restore
    const auto restoreToTheEnd = [&] {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(startSyncProgram(process, scene.restoreArguments()));
        if (!process.waitForFinished(120000)) {
            killIfRunning(process);
            QFAIL("folvex-sync --restore did not end within two minutes");
        }
        restoreMicroseconds = qMax<qint64>(clock.nsecsElapsed() / 1000, 1000);
        const QString output = QString::fromLocal8Bit(process.readAll());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(output));
        const QString fault = scene.fault(true, temporaries);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(temporaries.isEmpty(),
                 qPrintable(QStringLiteral("left behind: ") + temporaries.join(QStringLiteral(", "))));
    };
    scene.layOut();
    restoreToTheEnd();
    if (QTest::currentTestFailed())
        return;

    // A restore through exFAT's FUSE driver takes ten times as long as one on ext4.
    const int trials =
        environmentNumber("FOLVEX_RESTORE_KILL_TRIALS", kind == DestinationKind::Exfat ? 3 : 8);
    const quint32 seed = quint32(
        environmentNumber("FOLVEX_RESTORE_KILL_SEED", int(QRandomGenerator::system()->bounded(1 << 30))));
    qInfo("kills during restores: seed %u (FOLVEX_RESTORE_KILL_SEED), %d trial(s) "
          "(FOLVEX_RESTORE_KILL_TRIALS), "
          "a whole restore took %lld us",
          seed, trials, restoreMicroseconds);
    QRandomGenerator random(seed);
    int killed = 0;
    int leftTemporaries = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        scene.layOut();
        QProcess process;
        QVERIFY(startSyncProgram(process, scene.restoreArguments()));
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(restoreMicroseconds + restoreMicroseconds / 10)));
        killed += killIfRunning(process) ? 1 : 0;
        QCOMPARE(process.state(), QProcess::NotRunning);
        const QString fault = scene.fault(false, temporaries);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(fault)));
        leftTemporaries += temporaries.isEmpty() ? 0 : 1;
        restoreToTheEnd();
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d of %d kill(s) came while the restore went on, %d left temporary files for the next restore",
          killed, trials, leftTemporaries);
}

FOLVEX_TEST_GUILESS_MAIN(TestKilledRestores)
#include "test_killedrestores.moc"
