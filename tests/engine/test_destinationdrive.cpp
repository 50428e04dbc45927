#include "destinationdrive.h"
#include "synctestsupport.h"

#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString UuidA = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString UuidB = QStringLiteral("99999999-8888-7777-6666-555555555555");

// The least of an ext2 file system that blkid tells by its superblock: the magic number,
// a revision and the UUID. Enough to stand for a drive's image.
QByteArray ext2Image(const QString &uuid)
{
    QByteArray image(4096, '\0');
    constexpr int superblock = 1024;
    image[superblock + 0x38] = char(0x53); // EF53, little-endian
    image[superblock + 0x39] = char(0xEF);
    image[superblock + 0x4C] = 1;
    image.replace(superblock + 0x68, 16, QByteArray::fromHex(uuid.toLatin1().replace('-', "")));
    return image;
}

FileSystemIdentity identity(const QString &uuid, const QString &device, const QString &type = QString(),
                            const QString &mountPoint = QString(), const QString &source = QString(),
                            const QString &fsid = QString())
{
    return {uuid, fsid, device, type, mountPoint, source};
}

} // namespace

Q_DECLARE_METATYPE(FileSystemIdentity)

// Whether a destination lies on the drive its set was copied to. The same drive is found
// again on any loop device or device number; a reformatted one, or the empty mount point
// of one not plugged in, is not; and the reason names what differs.
class TestDestinationDrive : public QObject
{
    Q_OBJECT
private slots:
    void identitiesCompare_data();
    void identitiesCompare();
    void mountTablesCompare_data();
    void mountTablesCompare();
    void imageOfAFuseDriverThatNamesNone();
};

void TestDestinationDrive::identitiesCompare_data()
{
    QTest::addColumn<FileSystemIdentity>("then");
    QTest::addColumn<FileSystemIdentity>("now");
    QTest::addColumn<QString>("difference");
    const QString a = QStringLiteral("8427-02FF");
    const QString b = QStringLiteral("1A2B-3C4D");
    QTest::newRow("same UUID, other device") << identity(a, "7:1") << identity(a, "7:2") << QString();
    QTest::newRow("UUID in other letter case")
        << identity(a.toLower(), "7:1") << identity(a, "7:1") << QString();
    QTest::newRow("same UUID, other type and mount point")
        << identity(a, "7:1", "fuseblk", "/media/a") << identity(a, "0:50", "exfat", "/media/b") << QString();
    QTest::newRow("reformatted: other UUID, same device")
        << identity(a, "7:1", "fuseblk", "/media/stick") << identity(b, "7:1", "fuseblk", "/media/stick")
        << "UUID 8427-02FF then, 1A2B-3C4D now";
    // Records of older versions: the device number and statfs id change with every remount.
    QTest::newRow("older record: device only") << identity({}, "0:50") << identity(a, "0:51") << QString();
    QTest::newRow("older record: other statfs id")
        << identity({}, "8:1", {}, {}, {}, "f1") << identity({}, "8:1", {}, {}, {}, "f2") << QString();
    QTest::newRow("older record: UUID on one side, same statfs id")
        << identity({}, "0:50", {}, {}, {}, "f1") << identity("u2", "0:51", {}, {}, {}, "f1") << QString();
    QTest::newRow("older record: same mount point and type, other device")
        << identity({}, "0:40", "fuse.fusefat", "/media/stick")
        << identity("u2", "0:44", "fuse.fusefat", "/media/stick", "/srv/stick.img") << QString();
    QTest::newRow("older record: disk not mounted")
        << identity({}, "8:17", "vfat", "/media/stick") << identity({}, "8:1", "ext4", "/")
        << "mounted at /media/stick then, / now; vfat then, ext4 now";
    QTest::newRow("udev's UUID then, read now, reformatted")
        << identity(a, "8:17", "vfat", "/media/stick", "/dev/sdb1")
        << identity(b, "7:3", "vfat", "/media/stick", "/srv/stick.img")
        << "UUID 8427-02FF then, 1A2B-3C4D now";
    QTest::newRow("no UUID: another share") << identity({}, "0:50", "nfs4", "/mnt/backup", "nas:/backup")
                                            << identity({}, "0:50", "nfs4", "/mnt/backup", "nas2:/backup")
                                            << "mounted from nas:/backup then, nas2:/backup now";
    QTest::newRow("no UUID: device node renamed")
        << identity({}, "8:17", "vfat", "/media/stick", "/dev/sdb1")
        << identity({}, "8:33", "vfat", "/media/stick", "/dev/sdc1") << QString();
    QTest::newRow("UUID on one side: sources not compared")
        << identity(a, "0:40", "fuse.fusefat", "/media/stick", "/srv/stick.img")
        << identity({}, "0:45", "fuse.fusefat", "/media/stick", "fusefat") << QString();
}

void TestDestinationDrive::identitiesCompare()
{
    QFETCH(FileSystemIdentity, then);
    QFETCH(FileSystemIdentity, now);
    QFETCH(QString, difference);
    QCOMPARE(fileSystemDifference(then, now), difference);
    const QString mismatch =
        destinationDriveMismatch(QStringLiteral("/media/stick/backup/"), then, now, QString());
    if (difference.isEmpty())
        QCOMPARE(mismatch, QString());
    else
        QCOMPARE(mismatch, QStringLiteral("/media/stick/backup/ lies on another file system than at its last "
                                          "complete copy (%1)")
                               .arg(difference));
    // Nothing learnt then is never a difference.
    QCOMPARE(destinationDriveMismatch(QStringLiteral("/d/"), FileSystemIdentity(), now, QString()),
             QString());
}

// The destination folder is the mount point of the lines of two mount tables, one read at
// the last complete copy and one now; {dest}, {imageA} (an image with UUID A), {copyOfA}
// (another image with UUID A) and {imageB} stand for paths of the test, {parent} for the
// folder above {dest} and {device} for the device number the folder really has. With reformat the
// image of A is made again with UUID B between the two.
void TestDestinationDrive::mountTablesCompare_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("reformat");
    QTest::addColumn<QString>("difference");
    const QString image = QStringLiteral("40 22 %1 / {dest} rw,relatime - %2 %3 rw");
    const QString a = image.arg("7:0", "fuseblk", "{imageA}");
    QTest::newRow("image remounted on another device")
        << a << image.arg("7:5", "fuseblk", "{imageA}") << false << QString();
    QTest::newRow("image copied elsewhere")
        << a << image.arg("0:61", "fuse", "{copyOfA}") << false << QString();
    QTest::newRow("image reformatted")
        << a << a << true << QStringLiteral("UUID %1 then, %2 now").arg(UuidA, UuidB);
    QTest::newRow("another image on the same device")
        << a << image.arg("7:0", "fuseblk", "{imageB}") << false
        << QStringLiteral("UUID %1 then, %2 now").arg(UuidA, UuidB);
    QTest::newRow("sshfs on another device number")
        << image.arg("0:50", "fuse.sshfs", "me@host:/backup")
        << image.arg("0:77", "fuse.sshfs", "me@host:/backup") << false << QString();
    QTest::newRow("sshfs from another host") << image.arg("0:50", "fuse.sshfs", "me@host:/backup")
                                             << image.arg("0:50", "fuse.sshfs", "me@other:/backup") << false
                                             << "mounted from me@host:/backup then, me@other:/backup now";
    QTest::newRow("tmpfs mounted again") << image.arg("0:40", "tmpfs", "scratch")
                                         << image.arg("0:52", "tmpfs", "scratch") << false << QString();
    QTest::newRow("fusefat that cannot be asked")
        << image.arg("0:40", "fuse.fusefat", "fusefat") << image.arg("0:45", "fuse.fusefat", "fusefat")
        << false << QString();
    QTest::newRow("device node renamed, nothing readable")
        << image.arg("8:17", "vfat", "/dev/folvex-test-sdb1")
        << image.arg("8:33", "vfat", "/dev/folvex-test-sdc1") << false << QString();
    QTest::newRow("a mount over the parent folder hides the one below")
        << image.arg("{device}", "fuse", "{imageA}").replace("{dest}", "{parent}")
        << image.arg("7:9", "fuse", "{imageB}") + "\n" +
               image.arg("{device}", "fuse", "{imageA}")
                   .replace("{dest}", "{parent}")
                   .replace("40 22", "41 22")
        << false << QString();
    QTest::newRow("disk not mounted: the system disk")
        << image.arg("7:0", "ext2", "{imageA}") << QString() << false
        << "mounted at {dest} then, / now; ext2 then, overlay now";
}

void TestDestinationDrive::mountTablesCompare()
{
    QFETCH(QString, then);
    QFETCH(QString, now);
    QFETCH(bool, reformat);
    QFETCH(QString, difference);
    SyncFolders f;
    const QString dest = QFileInfo(f.folder("dest")).canonicalFilePath();
    const QString imageA = f.file("a.img", ext2Image(UuidA));
    const QString copyOfA = f.file("copy of a.img", ext2Image(UuidA));
    const QString imageB = f.file("b.img", ext2Image(UuidB));
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(dest).constData(), &st), 0);
    const auto filledIn = [&](QString text) {
        return text.replace(QStringLiteral("{dest}"), dest)
            .replace(QStringLiteral("{parent}"), QFileInfo(dest).path())
            .replace(QStringLiteral("{device}"),
                     QStringLiteral("%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev)))
            .replace(QStringLiteral("{imageA}"), imageA)
            .replace(QStringLiteral("{copyOfA}"),
                     QString(copyOfA).replace(QLatin1Char(' '), QStringLiteral("\\040")))
            .replace(QStringLiteral("{imageB}"), imageB);
    };
    const auto table = [&](const QString &name, const QString &line) {
        return f.file(name, "22 1 259:999 / / rw - overlay overlay rw\n" + filledIn(line).toUtf8() + '\n');
    };
    const FileSystemIdentity before = fileSystemIdentityOf(dest, table("then", then));
    if (reformat)
        f.file("a.img", ext2Image(UuidB));
    const FileSystemIdentity after = fileSystemIdentityOf(dest, table("now", now));
    QVERIFY(before.isKnown() && after.isKnown());
    QCOMPARE(fileSystemDifference(before, after), filledIn(difference));
}

// fusefat names no image in the mount table: the image is the one its driver holds open to
// read. A shell under the driver's name stands for it, holding besides the image a log it
// only writes (as one handed down by whoever started it) and a plain file it reads.
void TestDestinationDrive::imageOfAFuseDriverThatNamesNone()
{
    SyncFolders f;
    const QString dest = QFileInfo(f.folder("dest")).canonicalFilePath();
    const QString image = f.file("stick.img", ext2Image(UuidA));
    const QString log = f.file("driver.log", ext2Image(UuidB));
    const QString plain = f.file("settings.txt", "plain");
    const QString table = f.file("mountinfo", "22 1 259:999 / / rw - overlay overlay rw\n40 22 0:40 / " +
                                                  dest.toUtf8() + " rw - fuse.fusefat fusefat rw\n");
    QProcess driver;
    driver.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 3<\"$1\" 4>>\"$3\" 5<\"$4\"; exec -a fusefat bash -c 'read line' "
                                 "fusefat -o rw+ \"$1\" \"$2\""),
                  QStringLiteral("driver"), image, dest, log, plain});
    QVERIFY(driver.waitForStarted());
    // The driver is ready once its command line is its own.
    for (int i = 0; i < 500 && fileSystemIdentityOf(dest, table).uuid.isEmpty(); ++i)
        QTest::qWait(10);
    const FileSystemIdentity found = fileSystemIdentityOf(dest, table);
    driver.closeWriteChannel();
    QVERIFY(driver.waitForFinished());
    QCOMPARE(found.uuid, UuidA);
    QCOMPARE(found.source, QFileInfo(image).canonicalFilePath());
    QCOMPARE(found.type, QStringLiteral("fuse.fusefat"));
}

QTEST_GUILESS_MAIN(TestDestinationDrive)
#include "test_destinationdrive.moc"
