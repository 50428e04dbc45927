#include "destinationkinds.h"
#include "destinationprobe.h"
#include "recordingpreview.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "treesnapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

#include <optional>

#include <sys/stat.h>

namespace {

constexpr qint64 Second = 1000000000;
constexpr qint64 First32 = -2147483648LL; // 1901-12-13 20:45:52 UTC
constexpr qint64 Last32 = 2147483647LL;   // 2038-01-19 03:14:07 UTC
constexpr qint64 In2040 = 2208988800LL;   // 2040-01-01 00:00 UTC
constexpr qint64 In1850 = -3786825600LL;  // 1850-01-01 00:00 UTC
constexpr qint64 In1975 = 157766400LL;    // 1975-01-01 00:00 UTC

// The destinations whose ranges are measured, beside those of destinationkinds.h.
enum class Disk { Ext4SmallInodes, Ext4, Tmpfs, Exfat };

bool mountDisk(ScratchMount &mount, Disk disk)
{
    switch (disk) {
    case Disk::Ext4SmallInodes: return mountDestination(mount, DestinationKind::Ext4SmallInodes);
    case Disk::Ext4: return mount.mountExt4(16, {});
    case Disk::Tmpfs: return mount.mountTmpfs(QStringLiteral("size=4m"));
    case Disk::Exfat: return mountDestination(mount, DestinationKind::Exfat);
    }
    return false;
}

// The start of 1980 in local time, where FAT and exFAT drivers clamp earlier times to.
qint64 localStartOf1980()
{
    return QDateTime(QDate(1980, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
}

bool mayMount()
{
    return ::geteuid() == 0 && missingTool(DestinationKind::Ext4SmallInodes).isEmpty();
}

using Edge = std::optional<qint64>;

// The whole seconds of path's modification time (QDateTime rounds times before 1970 up).
qint64 modifiedSeconds(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) : 0;
}

// Writes 4096 times filler to path; returns path.
QString writeFile(const QString &path, char filler)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QByteArray(4096, filler)) != 4096)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

Q_DECLARE_METATYPE(Disk)
Q_DECLARE_METATYPE(Edge)

// A source time that the destination cannot keep: ext4 with 128-byte inodes clamps one
// after 2038-01-19 03:14:07 or before 1901-12-13 20:45:52 to that edge, exfat-fuse one
// before 1980 to its start (once it has written the copy out, so after a remount). A run
// learns the range from the destination; a copy that holds the edge its source's time was
// clamped to is the same as its source while the source is unchanged, so no run makes a
// copy of it again, nor a new revision.
class TestClampedTimes : public QObject
{
    Q_OBJECT

private slots:
    void probeLearnsTheRange_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<bool>("mayWrite");
        QTest::addColumn<Edge>("earliest");
        QTest::addColumn<Edge>("latest");
        const Edge none;
        QTest::newRow("ext4, 128-byte inodes")
            << Disk::Ext4SmallInodes << true << Edge(First32) << Edge(Last32);
        QTest::newRow("ext4, 128-byte inodes, without writing")
            << Disk::Ext4SmallInodes << false << Edge(First32) << Edge(Last32);
        QTest::newRow("ext4") << Disk::Ext4 << true << Edge(First32) << Edge(15032385535LL);
        QTest::newRow("tmpfs") << Disk::Tmpfs << true << none << none;
        // exfat-fuse shows the times given until it writes them out: its kind tells.
        QTest::newRow("exFAT") << Disk::Exfat << true << Edge(localStartOf1980())
                               << Edge(QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)).toSecsSinceEpoch());
    }
    void probeLearnsTheRange()
    {
        QFETCH(Disk, disk);
        QFETCH(bool, mayWrite);
        QFETCH(Edge, earliest);
        QFETCH(Edge, latest);
        SKIP_UNLESS_ROOT();
        ScratchMount mount;
        if (disk == Disk::Exfat && !missingTool(DestinationKind::Exfat).isEmpty())
            QSKIP("exfat-fuse is not installed");
        QVERIFY2(mountDisk(mount, disk), qPrintable(mount.lastError()));
        const TimeKeeping times = learnDestinationTraits(mount.folder(), mayWrite).times;
        QCOMPARE(times.earliest, earliest);
        QCOMPARE(times.latest, latest);
    }

    // Two changed-only runs: the first copies, the second finds the clamped copy unchanged,
    // and so does a dry run between them; a set that keeps revisions adds none.
    void clampedCopyIsUnchanged_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<qint64>("sourceSeconds");
        QTest::addColumn<qint64>("clampedTo");
        QTest::addColumn<bool>("revisions");
        for (const bool revisions : {false, true}) {
            const char *set = revisions ? "keeping revisions" : "overwriting";
            QTest::addRow("ext4 with 128-byte inodes, 2040, %s", set)
                << Disk::Ext4SmallInodes << In2040 << Last32 << revisions;
            QTest::addRow("ext4 with 128-byte inodes, 1850, %s", set)
                << Disk::Ext4SmallInodes << In1850 << First32 << revisions;
            QTest::addRow("exFAT through exfat-fuse, 1975, %s", set)
                << Disk::Exfat << In1975 << localStartOf1980() << revisions;
        }
    }
    void clampedCopyIsUnchanged()
    {
        QFETCH(Disk, disk);
        QFETCH(qint64, sourceSeconds);
        QFETCH(qint64, clampedTo);
        QFETCH(bool, revisions);
        SKIP_UNLESS_ROOT();
        if (disk == Disk::Exfat && !missingTool(DestinationKind::Exfat).isEmpty())
            QSKIP("exfat-fuse is not installed");
        ScratchMount mount;
        QVERIFY2(mountDisk(mount, disk), qPrintable(mount.lastError()));
        // The source on tmpfs, which keeps any time.
        ScratchMount sourceMount;
        QVERIFY2(sourceMount.mountTmpfs(QStringLiteral("size=4m")), qPrintable(sourceMount.lastError()));
        const QString source = writeFile(sourceMount.folder() + QStringLiteral("plan.dat"), 'p');
        QVERIFY(setModified(source, sourceSeconds, 500000000));
        QCOMPARE(modifiedSeconds(source), sourceSeconds);
        const QString destination = mount.folder();
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        const QList<SyncSet> sets{makeSet(sourceMount.folder(), destination, revisions)};
        ScriptedSyncHost host;

        const SyncOutcome first = synchronizeSets(sets, settings, host);
        QCOMPARE(first.end.outcome, Outcome::Success);
        QCOMPARE(first.files.copied, 1);
        // exfat-fuse writes the copy's time out when it is unmounted, as a stick pulled out.
        QVERIFY2(mount.remount(), qPrintable(mount.lastError()));
        const QString copy = destination + QStringLiteral("plan.dat");
        QCOMPARE(modifiedSeconds(copy), clampedTo);

        RecordingPreview preview;
        QCOMPARE(synchronizeSets(sets, settings, host, nullptr, &preview).end.outcome, Outcome::Success);
        QCOMPARE(preview.copies, QStringList());
        for (int run = 2; run <= 3; ++run) {
            const SyncOutcome again = synchronizeSets(sets, settings, host);
            QCOMPARE(again.end.outcome, Outcome::Success);
            QCOMPARE(again.files.copied, 0);
            QCOMPARE(again.files.unchanged, 1);
        }
        QCOMPARE(SyncFolders::entries(destination).filter(QStringLiteral(".dat")), QStringList{"plan.dat"});

        // A change is still copied: the same size, a time the destination keeps.
        writeFile(source, 'n');
        QVERIFY(setModified(source, 1683356888, 0));
        const SyncOutcome changed = synchronizeSets(sets, settings, host);
        QCOMPARE(changed.files.copied, 1);
        const QString latest = revisions ? QStringLiteral("plan_2.dat") : QStringLiteral("plan.dat");
        QCOMPARE(SyncFolders::read(destination + latest), QByteArray(4096, 'n'));
    }
};

// Where nothing can be mounted (not root, no mkfs.ext4), the test reports itself skipped
// to CTest.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestClampedTimes test;
    const int result = QTest::qExec(&test, argc, argv);
    return result == 0 && !mayMount() ? 77 : result;
}
#include "test_clampedtimes.moc"
