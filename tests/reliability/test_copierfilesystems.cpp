#include "filecopier.h"
#include "foldertraits.h"
#include "nativepaths.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "testseams.h"

#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * KiB;

// The file systems a copy may land on, each as this machine mounts it.
enum class Disk { Tmpfs, Ext4, Xfs, Btrfs, Exfat, Ntfs, Fusefat };

const char *nameOf(Disk disk)
{
    switch (disk) {
    case Disk::Tmpfs: return "tmpfs";
    case Disk::Ext4: return "ext4";
    case Disk::Xfs: return "xfs";
    case Disk::Btrfs: return "btrfs";
    case Disk::Exfat: return "exFAT";
    case Disk::Ntfs: return "NTFS";
    case Disk::Fusefat: return "FAT (fusefat)";
    }
    return "";
}

// Small on purpose: a 200 MiB file written whole does not fit, and so shows.
bool mountDisk(ScratchMount &mount, Disk disk)
{
    switch (disk) {
    case Disk::Tmpfs: return mount.mountTmpfs(QStringLiteral("size=64m"));
    case Disk::Ext4: return mount.mountExt4(64, {QStringLiteral("-m"), QStringLiteral("0")});
    case Disk::Xfs: return mount.mountImageOfType(QStringLiteral("xfs"), 300);
    case Disk::Btrfs: return mount.mountImageOfType(QStringLiteral("btrfs"), 128);
    case Disk::Exfat: return mount.mountExfat(32);
    case Disk::Ntfs: return mount.mountNtfs(32, QStringLiteral("ntfs-3g"));
    case Disk::Fusefat: return mount.mountFusefat(32);
    }
    return false;
}

// Mounts disk or skips the test where this machine cannot make it.
#define MOUNT_OR_SKIP(mount, disk)                                                                           \
    do {                                                                                                     \
        SKIP_UNLESS_ROOT();                                                                                  \
        if (!mountDisk(mount, disk))                                                                         \
            QSKIP(qPrintable(QStringLiteral("cannot mount %1 here: %2")                                      \
                                 .arg(QLatin1String(nameOf(disk)), (mount).lastError())));                   \
    } while (false)

qint64 allocatedBytes(const QByteArray &path)
{
    struct stat st {
    };
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

qint64 sizeOf(const QByteArray &path)
{
    struct stat st {
    };
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// A 200 MiB file that holds 4 KiB of data at its start and 4 KiB in its middle.
const qint64 SparseSize = 200 * MiB;
const qint64 MiddleData = 100 * MiB;

void writeSparseFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const QByteArray data = sampleBytes(4 * KiB);
    const bool written =
        fd >= 0 && ::pwrite(fd, data.constData(), std::size_t(data.size()), 0) == data.size() &&
        ::pwrite(fd, data.constData(), std::size_t(data.size()), MiddleData) == data.size() &&
        ::ftruncate(fd, SparseSize) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!written)
        qFatal("cannot write the sparse file %s", path.constData());
}

QByteArray bytesAt(const QByteArray &path, qint64 offset, qint64 length)
{
    QByteArray data(length, '\0');
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::pread(fd, data.data(), std::size_t(length), offset) : -1;
    if (fd >= 0)
        ::close(fd);
    return got == length ? data : QByteArray("<unreadable>");
}

// Writes one byte into the middle of the file at path, in place; with keepTimes, its
// modification time is put back as it was, as some tools do.
void rewriteInPlace(const QByteArray &path, char byte, bool keepTimes)
{
    struct stat before {
    };
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::fstat(fd, &before) == 0 && ::pwrite(fd, &byte, 1, before.st_size / 2) == 1;
    if (written && keepTimes) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
    }
    if (fd >= 0)
        ::close(fd);
    if (!written)
        qFatal("cannot rewrite %s", path.constData());
}

} // namespace

Q_DECLARE_METATYPE(Disk)

// What the copier does where file systems differ: holes, permission bits that cannot be
// kept, names that are not valid UTF-8, and sources that change while they are copied.
class TestCopierFileSystems : public QObject
{
    Q_OBJECT

private slots:
    // A copy's handle is closed once more before it is staged where a close can tell of a
    // lost write (the FUSE drivers of sticks), and not where it never can (local disks);
    // only local disks are trusted to make a new copy with the bits asked for.
    void closesAreCheckedWhereTheyCanTell_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<bool>("checked");
        for (const Disk disk : {Disk::Tmpfs, Disk::Ext4, Disk::Xfs, Disk::Btrfs})
            QTest::addRow("%s", nameOf(disk)) << disk << false;
        for (const Disk disk : {Disk::Exfat, Disk::Ntfs, Disk::Fusefat})
            QTest::addRow("%s", nameOf(disk)) << disk << true;
    }
    void closesAreCheckedWhereTheyCanTell()
    {
        QFETCH(Disk, disk);
        QFETCH(bool, checked);
        ScratchMount mount;
        MOUNT_OR_SKIP(mount, disk);
        const mode_t maskBefore = ::umask(022);
        const auto restore = qScopeGuard([maskBefore] { ::umask(maskBefore); });
        FolderTraits checks;
        QCOMPARE(checks.mayReportLostWrites(nativePath(mount.folder())), checked);
        QCOMPARE(checks.givesNewFilesTheirMode(nativePath(mount.folder()), 0644), !checked);
        QVERIFY(checks.mayReportLostWrites(nativePath(mount.folder() + QStringLiteral("gone/"))));
        QVERIFY(!checks.givesNewFilesTheirMode(nativePath(mount.folder() + QStringLiteral("gone/")), 0644));
        checkEveryClose(true);
        const auto off = qScopeGuard([] { checkEveryClose(false); });
        QVERIFY(checks.mayReportLostWrites(nativePath(mount.folder())));
    }

    // A 200 MiB file with 8 KiB of data stays small where the destination keeps holes,
    // copied from this machine's disk and from the same file system.
    void holesStayHoles_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<bool>("sameFileSystem");
        for (const Disk disk : {Disk::Tmpfs, Disk::Ext4, Disk::Xfs, Disk::Btrfs, Disk::Ntfs}) {
            QTest::addRow("%s, from another file system", nameOf(disk)) << disk << false;
            if (disk != Disk::Ntfs)
                QTest::addRow("%s, on the same file system", nameOf(disk)) << disk << true;
        }
    }
    void holesStayHoles()
    {
        QFETCH(Disk, disk);
        QFETCH(bool, sameFileSystem);
        ScratchMount mount;
        MOUNT_OR_SKIP(mount, disk);
        SyncFolders dirs;
        const QString source = sameFileSystem ? mount.folder() + QStringLiteral("sparse.img")
                                              : dirs.path(QStringLiteral("sparse.img"));
        writeSparseFile(nativePath(source));
        const QString copy = mount.folder() + QStringLiteral("copy.img");

        const RunError error = copyFile(source, copy);

        QVERIFY2(!error.isError(), qPrintable(error.description));
        const QByteArray copyPath = nativePath(copy);
        QCOMPARE(sizeOf(copyPath), SparseSize);
        QVERIFY2(allocatedBytes(copyPath) <= 1 * MiB, qPrintable(QString::number(allocatedBytes(copyPath))));
        QCOMPARE(bytesAt(copyPath, 0, 8 * KiB), sampleBytes(4 * KiB) + QByteArray(4 * KiB, '\0'));
        QCOMPARE(bytesAt(copyPath, MiddleData - 4 * KiB, 12 * KiB),
                 QByteArray(4 * KiB, '\0') + sampleBytes(4 * KiB) + QByteArray(4 * KiB, '\0'));
        QCOMPARE(bytesAt(copyPath, SparseSize - 4 * KiB, 4 * KiB), QByteArray(4 * KiB, '\0'));
    }

    // A file system that keeps no permission bits (fusefat's chmod fails with ENOSYS) or
    // refuses them takes the copy all the same, and the next run finds it unchanged.
    void metadataTheDestinationCannotKeep_data()
    {
        QTest::addColumn<Disk>("disk");
        for (const Disk disk : {Disk::Fusefat, Disk::Exfat, Disk::Ntfs})
            QTest::addRow("%s", nameOf(disk)) << disk;
    }
    void metadataTheDestinationCannotKeep()
    {
        QFETCH(Disk, disk);
        ScratchMount mount;
        MOUNT_OR_SKIP(mount, disk);
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("src"));
        const QString file = dirs.file(QStringLiteral("src/report.txt"), "report");
        QVERIFY(::chmod(nativePath(file).constData(), 0640) == 0);
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        const QList<SyncSet> sets{makeSet(source, mount.folder())};

        ScriptedSyncHost firstHost;
        const SyncOutcome first = synchronizeSets(sets, settings, firstHost);
        QCOMPARE(first.code, Outcome::Success);
        QVERIFY(first.failures.isEmpty());
        QCOMPARE(first.files.copied, 1);
        QCOMPARE(SyncFolders::read(mount.folder() + QStringLiteral("report.txt")), QByteArray("report"));

        ScriptedSyncHost secondHost;
        const SyncOutcome second = synchronizeSets(sets, settings, secondHost);
        QCOMPARE(second.code, Outcome::Success);
        QCOMPARE(second.files.copied, 0);
        QCOMPARE(second.files.unchanged, 1);
    }

    // A name that is not valid UTF-8 is copied under its own bytes where the file system
    // takes any bytes, and refused with a reason where it needs valid names; the other
    // files of the set are copied either way.
    void nameThatIsNotUtf8_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("reason"); // what the reason of a refusal holds
        for (const Disk disk : {Disk::Tmpfs, Disk::Ext4, Disk::Xfs, Disk::Btrfs})
            QTest::addRow("%s", nameOf(disk)) << disk << true << QString();
        QTest::addRow("exFAT") << Disk::Exfat << false << QStringLiteral("valid UTF-8");
        QTest::addRow("NTFS") << Disk::Ntfs << false << QStringLiteral("valid UTF-8");
        // fusefat takes no name beyond ASCII at all.
        QTest::addRow("FAT (fusefat)")
            << Disk::Fusefat << false << QString::fromLocal8Bit(std::strerror(EPERM));
    }
    void nameThatIsNotUtf8()
    {
        QFETCH(Disk, disk);
        QFETCH(bool, taken);
        QFETCH(QString, reason);
        ScratchMount mount;
        MOUNT_OR_SKIP(mount, disk);
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("src"));
        dirs.file(QStringLiteral("src/good.txt"), "good");
        const QByteArray badName("bad\xff.txt");
        writeRawFile(rawPath(source, badName), "bad name");
        const auto removeBadFile = qScopeGuard([&] { ::unlink(rawPath(source, badName).constData()); });
        const QString destination = mount.folder();

        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host);

        QCOMPARE(readRawFile(nativePath(destination + QStringLiteral("good.txt"))), QByteArray("good"));
        if (taken) {
            QCOMPARE(outcome.code, Outcome::Success);
            QVERIFY(outcome.failures.isEmpty());
            QCOMPARE(readRawFile(nativePath(destination) + badName), QByteArray("bad name"));
            return;
        }
        QCOMPARE(outcome.code, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), 1);
        const FailedCopy &failure = outcome.failures.first();
        QCOMPARE(nativePath(failure.source), nativePath(source) + badName);
        QVERIFY2(failure.reason.contains(reason), qPrintable(failure.reason));
        // The reason shows the name as text, each undecodable byte as a replacement character.
        QVERIFY2(failure.reason.contains(QStringLiteral("bad\uFFFD.txt")), qPrintable(failure.reason));
        QCOMPARE(hiddenEntries(destination), QStringList());
    }

    // The source is rewritten in place while it is copied (its size stays, and with
    // keepTimes so does its time): a copy that may hold old and new bytes side by side is
    // never put in place. A source that settles is copied again as it now is; one that
    // keeps changing fails and leaves the old copy whole.
    void sourceChangedWhileCopied_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("keepTimes");
        for (const Disk disk : {Disk::Tmpfs, Disk::Ext4, Disk::Ntfs, Disk::Exfat, Disk::Fusefat}) {
            QTest::addRow("%s, changed once", nameOf(disk)) << disk << 1 << false;
            QTest::addRow("%s, changed once, time put back", nameOf(disk)) << disk << 1 << true;
            QTest::addRow("%s, changing all the time", nameOf(disk)) << disk << 1000 << false;
        }
    }
    void sourceChangedWhileCopied()
    {
        QFETCH(Disk, disk);
        QFETCH(int, changes);
        QFETCH(bool, keepTimes);
        ScratchMount mount;
        MOUNT_OR_SKIP(mount, disk);
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("big.bin"), sampleBytes(4 * MiB));
        const QString copy = mount.folder() + QStringLiteral("big.bin");
        writeRawFile(nativePath(copy), "earlier copy");
        int made = 0;
        CopyControl control;
        // At the end of each pass over the source, as a program that saves it in place would.
        control.progress = [&](qint64 done, qint64 total) {
            if (done == total && made < changes)
                rewriteInPlace(nativePath(source), char('a' + made++ % 26), keepTimes);
        };

        const RunError error = copyFile(source, copy, control);

        if (changes >= 3) {
            QVERIFY(error.isError());
            QVERIFY2(error.description.contains(QStringLiteral("changed while it was copied")),
                     qPrintable(error.description));
            QCOMPARE(SyncFolders::read(copy), QByteArray("earlier copy"));
        } else {
            QVERIFY2(!error.isError(), qPrintable(error.description));
            QCOMPARE(SyncFolders::read(copy), SyncFolders::read(source));
        }
        QCOMPARE(hiddenEntries(mount.folder()), QStringList());
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestCopierFileSystems)
#include "test_copierfilesystems.moc"
