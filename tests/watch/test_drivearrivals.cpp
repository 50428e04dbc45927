#include "clock.h"
#include "destinationdrive.h"
#include "drivearrivals.h"
#include "scratchmount.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

SyncSet setTo(int id, const QString &destination)
{
    SyncSet set;
    set.id = id;
    set.source = QStringLiteral("/home/a/Documents/%1/").arg(id);
    set.destination = destination;
    return set;
}

bool mountOfType(ScratchMount &mount, const QString &type)
{
    return type == QLatin1String("exfat") ? mount.mountExfat(8)
                                          : mount.mountExt4(8, {QStringLiteral("-m"), "0"});
}

} // namespace

// Drives mounted, unmounted and mounted again, as the running program sees them through the
// mount table: one start per mounting of a drive a set was copied to, none for another drive.
class TestDriveArrivals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SKIP_UNLESS_ROOT();
        QVERIFY(keepMountsPrivate());
    }
    void parsesEscapedMountPoints();
    void oneStartPerMounting_data();
    void oneStartPerMounting();
};

void TestDriveArrivals::parsesEscapedMountPoints()
{
    const QList<MountEntry> table =
        parseMountTable("36 35 98:0 / /mnt/my\\040stick rw,noatime master:1 - ext4 /dev/loop3 rw\n"
                        "37 35 0:42 / /run/user/0 rw shared:2 - tmpfs tmpfs rw\n");
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.at(0).id, 36);
    QCOMPARE(table.at(0).mountPoint, QStringLiteral("/mnt/my stick"));
    QCOMPARE(table.at(0).type, QStringLiteral("ext4"));
    QCOMPARE(table.at(0).source, QStringLiteral("/dev/loop3"));
    QCOMPARE(table.at(1).mountPoint, QStringLiteral("/run/user/0"));
}

void TestDriveArrivals::oneStartPerMounting_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("ext4") << "ext4";
    QTest::newRow("exFAT") << "exfat";
}

void TestDriveArrivals::oneStartPerMounting()
{
    QFETCH(QString, type);
    ScratchMount drive;
    if (!mountOfType(drive, type))
        QSKIP(qPrintable(QStringLiteral("cannot mount %1 here: ").arg(type) + drive.lastError()));
    ScratchMount other;
    QVERIFY2(mountOfType(other, type), qPrintable(other.lastError()));

    // Three sets: one copied completely to the drive, one on it that never was, and one on the
    // other drive that remembers the first drive's file system.
    const FileSystemIdentity identity = fileSystemIdentityOf(drive.folder());
    QVERIFY(identity.isKnown());
    const SyncSet copied = setTo(1, drive.folder() + QStringLiteral("dst/"));
    const SyncSet neverComplete = setTo(2, drive.folder() + QStringLiteral("other/"));
    const SyncSet onOtherDrive = setTo(3, other.folder() + QStringLiteral("dst/"));
    RunState history;
    const QDateTime then(QDate(2026, 5, 1), QTime(9, 0));
    for (const SyncSet &set : {copied, onOtherDrive}) {
        SetHistory &kept = history.setFor(set.source, set.destination, then);
        kept.lastComplete = then;
        kept.fileSystem = identity;
    }
    history.setFor(neverComplete.source, neverComplete.destination, then).lastFailure = then;

    DriveArrivals arrivals;
    arrivals.setSettleMilliseconds(0);
    arrivals.setSetsReader([&](QList<SyncSet> &sets, RunState &state) {
        sets = {copied, neverComplete, onOtherDrive};
        state = history;
    });
    QSignalSpy connected(&arrivals, &DriveArrivals::driveConnected);
    arrivals.start();
    QVERIFY(arrivals.isWatching());

    for (int mounting = 1; mounting <= 2; ++mounting) {
        QVERIFY2(drive.unmount(), qPrintable(drive.lastError()));
        QVERIFY2(drive.remount(), qPrintable(drive.lastError()));
        QVERIFY2(connected.wait(10000), "the mounting was not noticed");
        QCOMPARE(connected.size(), mounting);
        QCOMPARE(connected.last().at(0).value<QList<SyncSet>>(), QList<SyncSet>{copied});
        QCOMPARE(connected.last().at(1).toString() + QLatin1Char('/'), drive.folder());
    }
    // The other drive mounted again is no drive a set was copied to.
    QVERIFY2(other.unmount() && other.remount(), qPrintable(other.lastError()));
    QTest::qWait(1000);
    QCOMPARE(connected.size(), 2);
}

QTEST_GUILESS_MAIN(TestDriveArrivals)
#include "test_drivearrivals.moc"
