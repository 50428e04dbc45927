/*
 * Tests how a destination path is classed by drive. Drive-letter, network and relative forms, and
 * the empty path, name no drive on this platform, while absolute paths are judged from the nearest
 * folder that exists. Each data row gives the expected drive class and readiness status, with
 * <tmp> replaced by a fresh scratch folder holding a file named plain. Free space and the nearest
 * folder are checked against each other and against the volume's total. Other slots check that an
 * unreadable folder is not ready and that a memory file system is classed as a RAM disk.
 */
#include "drivestatus.h"
#include "rawfiles.h"
#include "skippedtests.h"

#include <QStorageInfo>
#include <QTest>

#include <sys/statfs.h>
#include <unistd.h>

class TestDriveStatus : public QObject
{
    Q_OBJECT

private slots:
    // In a path, "<tmp>" stands for a temporary folder that holds the file "plain".
    void pathsAndDrives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("namesNoDrive");
        QTest::addColumn<int>("status");
        // Status -1 goes with paths that name no drive, 0 with a ready path, and 1 with a path
        // whose folder is missing or names a file.
        QTest::newRow("empty") << "" << true << -1;
        QTest::newRow("relative") << "backup/" << true << -1;
        QTest::newRow("drive letter") << "C:\\Backup\\" << true << -1;
        QTest::newRow("drive letter, file") << "E:\\Backup\\file.txt" << true << -1;
        QTest::newRow("drive letter, forward slashes") << "E:/Backup/" << true << -1;
        QTest::newRow("network path") << "\\\\server\\share\\" << true << -1;
        QTest::newRow("root") << "/" << false << 0;
        QTest::newRow("existing folder") << "<tmp>/" << false << 0;
        QTest::newRow("file destination in existing folder") << "<tmp>/new.txt" << false << 0;
        QTest::newRow("existing file destination") << "<tmp>/plain" << false << 0;
        QTest::newRow("missing folder") << "<tmp>/unplugged/" << false << 1;
        QTest::newRow("missing folder deeper") << "<tmp>/unplugged/deeper/" << false << 1;
        QTest::newRow("file destination in missing folder") << "<tmp>/unplugged/file.txt" << false << 1;
        // A trailing slash after a file asks for a folder where a file stands, so the path is not
        // ready.
        QTest::newRow("folder path naming a file") << "<tmp>/plain/" << false << 1;
    }
    void pathsAndDrives()
    {
        QFETCH(QString, path);
        QFETCH(bool, namesNoDrive);
        QFETCH(int, status);
        ScratchFolder dir;
        writeRawFile(dir.raw("plain"), "x");
        // Each row gets its own scratch folder, so the placeholder is replaced only once that
        // folder exists.
        path.replace(QStringLiteral("<tmp>"), dir.path());

        QCOMPARE(driveTypeOf(path) == DriveType::NoDrive, namesNoDrive);
        QCOMPARE(getDiskDriveStatus(path), status);
        const qint64 free = freeDiskBytes(path);
        // With no drive, free space is -1 and there is no nearest folder, given as an empty
        // string.
        if (namesNoDrive) {
            QCOMPARE(free, -1);
            QCOMPARE(nearestExistingFolder(path), QString());
        } else {
            // The nearest existing folder answers, also for a missing one.
            QVERIFY(free >= 0);
            // Free bytes can't exceed the total of the volume that holds the nearest existing
            // folder.
            QVERIFY(free <= QStorageInfo(nearestExistingFolder(path)).bytesTotal());
            QVERIFY(QFileInfo(nearestExistingFolder(path)).isDir());
        }
        // No query about a missing folder may create it.
        QVERIFY(!QFile::exists(dir.folder() + "unplugged"));
    }

    void nearestExistingFolderOfPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "<tmp>/"
                                << "<tmp>/";
        // A folder path keeps its trailing slash, but the parent of a file or of missing folders
        // comes back without one.
        QTest::newRow("file in folder") << "<tmp>/plain"
                                        << "<tmp>";
        QTest::newRow("missing folders") << "<tmp>/a/b/c/"
                                         << "<tmp>";
        QTest::newRow("missing file") << "<tmp>/a/file.txt"
                                      << "<tmp>";
        QTest::newRow("root") << "/"
                              << "/";
        // Climbing stops at the root when no folder below it exists.
        QTest::newRow("missing top folder") << "/folvex-surely-missing-folder/x"
                                            << "/";
    }
    void nearestExistingFolderOfPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        ScratchFolder dir;
        writeRawFile(dir.raw("plain"), "x");
        path.replace(QStringLiteral("<tmp>"), dir.path());
        expected.replace(QStringLiteral("<tmp>"), dir.path());
        QCOMPARE(nearestExistingFolder(path), expected);
    }

    void unreadableFolderIsNotReady()
    {
        // Root gets past the mode-0 folder's permissions, so the check would prove nothing.
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        ScratchFolder dir;
        // Mode 0 lets no one list or enter the folder; the mode is given back afterwards.
        QVERIFY(::mkdir(dir.raw("locked").constData(), 0) == 0);
        QCOMPARE(getDiskDriveStatus(dir.folder() + "locked/"), 1);
        QCOMPARE(getDiskDriveStatus(dir.folder() + "locked/file.txt"), 1);
        ::chmod(dir.raw("locked").constData(), 0700);
    }

    void memoryFileSystemIsRamDisk()
    {
        struct statfs fs;
        // Skips unless statfs reports the expected file-system type for /dev/shm.
        if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != 0x01021994)
            QSKIP("no tmpfs at /dev/shm");
        QCOMPARE(driveTypeOf(QStringLiteral("/dev/shm/folvex/backup/")), DriveType::RamDisk);
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestDriveStatus)
#include "test_drivestatus.moc"
