#include "drivestatus.h"
#include "filecopier.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "testseams.h"

#include <QTest>

#include <cstring>
#include <sys/statvfs.h>

namespace {

enum class FileSystem { Tmpfs, Ext4 };
enum class Exhausted { Space, Inodes };

const QStringList names{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};
constexpr qsizetype FileBytes = 96 << 10;

QByteArray content(const QString &name, quint32 generation)
{
    return sampleBytes(FileBytes, quint32(name.at(0).unicode()) * 100 + generation);
}

void writeGeneration(const QString &folder, quint32 generation)
{
    for (const QString &name : names)
        writeRawFile(QFile::encodeName(folder + name), content(name, generation));
}

} // namespace

Q_DECLARE_METATYPE(FileSystem)
Q_DECLARE_METATYPE(Exhausted)
Q_DECLARE_METATYPE(CopyMethod)

// A destination that runs out of room or of inodes: every copy that cannot be made is
// reported by name, the run ends with outcome 3, the earlier copies stay whole and no
// temporary file is left; once there is room again the next run copies everything.
class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { limitCopyMethods(CopyMethod::Clone); }

    void fullDestinationKeepsEarlierCopies_data()
    {
        QTest::addColumn<FileSystem>("fileSystem");
        QTest::addColumn<Exhausted>("exhausted");
        QTest::addColumn<CopyMethod>("method");
        for (const auto method : {CopyMethod::Clone, CopyMethod::ReadWrite}) {
            const char *how = method == CopyMethod::Clone ? "fastest copy" : "read and write";
            QTest::addRow("tmpfs without space, %s", how) << FileSystem::Tmpfs << Exhausted::Space << method;
            QTest::addRow("tmpfs without inodes, %s", how)
                << FileSystem::Tmpfs << Exhausted::Inodes << method;
            QTest::addRow("ext4 without space, %s", how) << FileSystem::Ext4 << Exhausted::Space << method;
            QTest::addRow("ext4 without inodes, %s", how) << FileSystem::Ext4 << Exhausted::Inodes << method;
        }
    }
    void fullDestinationKeepsEarlierCopies()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(FileSystem, fileSystem);
        QFETCH(Exhausted, exhausted);
        QFETCH(CopyMethod, method);
        limitCopyMethods(method);
        ScratchMount mount;
        const bool mounted = fileSystem == FileSystem::Tmpfs
                                 ? mount.mountTmpfs(QStringLiteral("size=4m,nr_inodes=4096"))
                                 : mount.mountExt4(16, {QStringLiteral("-m"), QStringLiteral("0")});
        QVERIFY2(mounted, qPrintable(mount.lastError()));

        // The source lies on the same file system, so the fastest copy is an in-kernel one.
        const QString source = mount.folder() + QStringLiteral("source/");
        const QString destination = mount.folder() + QStringLiteral("backup/");
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(destination));
        writeGeneration(source, 1);
        const QList<SyncSet> sets{makeSet(source, destination)};
        ScriptedSyncHost first;
        QCOMPARE(synchronizeSets(sets, settingsWithoutWarnings(), first).code, Outcome::Success);

        writeGeneration(source, 2);
        if (exhausted == Exhausted::Space)
            fillFreeSpace(mount.folder());
        else
            QVERIFY(fillFreeInodes(mount.folder()) > 0);

        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets(sets, settingsWithoutWarnings(), host);
        QCOMPARE(outcome.code, Outcome::FilesFailed);
        QStringList failed;
        for (const FailedCopy &failure : outcome.failures) {
            failed.append(failure.destination);
            QVERIFY2(failure.reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                     qPrintable(failure.reason));
        }
        QCOMPARE(failed,
                 (QStringList{destination + names[0], destination + names[1], destination + names[2]}));
        QVERIFY(host.errors.isEmpty());
        for (const QString &name : names)
            QCOMPARE(SyncFolders::read(destination + name), content(name, 1));
        QCOMPARE(SyncFolders::entries(destination), names);

        // Room again: the next run finds nothing in its way.
        for (const QString &filler :
             QDir(mount.folder()).entryList({QStringLiteral("filler-*")}, QDir::Files))
            QVERIFY(QFile::remove(mount.folder() + filler));
        ScriptedSyncHost after;
        QCOMPARE(synchronizeSets(sets, settingsWithoutWarnings(), after).code, Outcome::Success);
        for (const QString &name : names)
            QCOMPARE(SyncFolders::read(destination + name), content(name, 2));
        QCOMPARE(SyncFolders::entries(destination), names);
    }

    // The room a set may fill is what the user may write: not the disk's whole free space,
    // which also holds the blocks kept for root (half the disk here). A source that fits
    // only into the whole free space asks the space question.
    void freeSpaceIsWhatTheUserMayWrite()
    {
        SKIP_UNLESS_ROOT();
        ScratchMount mount;
        QVERIFY2(mount.mountExt4(24, {QStringLiteral("-m"), QStringLiteral("50")}),
                 qPrintable(mount.lastError()));
        const QString destination = mount.folder() + QStringLiteral("backup/");
        QVERIFY(QDir().mkpath(destination));
        struct statvfs volume;
        QVERIFY(::statvfs(QFile::encodeName(destination).constData(), &volume) == 0);
        const qint64 available = qint64(volume.f_bavail) * qint64(volume.f_frsize);
        const qint64 free = qint64(volume.f_bfree) * qint64(volume.f_frsize);
        QVERIFY2(free - available > (8 << 20), "the reserved blocks are missing");

        QCOMPARE(freeDiskBytes(destination + QStringLiteral("a.bin")), available);

        SyncFolders dirs;
        const QString source =
            dirs.file(QStringLiteral("a.bin"), QByteArray(available + (free - available) / 2, 'a'));
        SettingsRecord settings;
        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(source, destination + QStringLiteral("a.bin"))}, settings, host);
        QCOMPARE(outcome.code, Outcome::WarningDeclined);
        QCOMPARE(host.questions, QStringList{spaceQuestionText(destination + QStringLiteral("a.bin"))});
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestFullDisk)
#include "test_fulldisk.moc"
