#include "destinationdrive.h"
#include "drivearrivals.h"
#include "scratchmount.h"
#include "skippedtests.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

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

QString withoutSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

} // namespace

// Drives mounted, unmounted and mounted again, as the running program sees them through the
// mount table: one start per mounting of a drive a set was copied to, of the sets on it only,
// none for another drive.
class TestDriveArrivals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SKIP_UNLESS_ROOT();
        QVERIFY(keepMountsPrivate());
    }
    void oneStartPerMounting_data();
    void oneStartPerMounting();
};

void TestDriveArrivals::oneStartPerMounting_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("ext4") << "ext4";
    QTest::newRow("exFAT") << "exfat";
}

void TestDriveArrivals::oneStartPerMounting()
{
    QFETCH(QString, type);
    // Before the drive, so that the drive is unmounted from it before it goes.
    QTemporaryDir elsewhere;
    ScratchMount drive;
    if (!mountOfType(drive, type))
        QSKIP(qPrintable(QStringLiteral("cannot mount %1 here: ").arg(type) + drive.lastError()));
    ScratchMount other;
    QVERIFY2(mountOfType(other, type), qPrintable(other.lastError()));
    const QString secondPlace = elsewhere.path() + QStringLiteral("/STICK");

    // The drive's sets: one copied completely to it where it is mounted first, one on it there
    // that never was, one where it is mounted later. Another drive holds a set that remembers
    // the first drive's file system.
    const FileSystemIdentity identity = fileSystemIdentityOf(drive.folder());
    QVERIFY(identity.isKnown());
    const SyncSet copied = setTo(1, drive.folder() + QStringLiteral("dst/"));
    const SyncSet neverComplete = setTo(2, drive.folder() + QStringLiteral("other/"));
    const SyncSet atSecondPlace = setTo(3, secondPlace + QStringLiteral("/dst/"));
    const SyncSet onOtherDrive = setTo(4, other.folder() + QStringLiteral("dst/"));
    RunState history;
    const QDateTime then(QDate(2026, 5, 1), QTime(9, 0));
    for (const SyncSet &set : {copied, atSecondPlace, onOtherDrive}) {
        SetHistory &kept = history.setFor(set.source, set.destination, then);
        kept.lastComplete = then;
        kept.fileSystem = identity;
    }
    // Failed on this drive, never complete: no run of its own when the drive comes.
    SetHistory &failed = history.setFor(neverComplete.source, neverComplete.destination, then);
    failed.lastFailure = then;
    failed.fileSystem = identity;

    DriveArrivals arrivals;
    arrivals.setSettleMilliseconds(0);
    arrivals.setSetsReader([&](QList<SyncSet> &sets, RunState &state) {
        sets = {copied, neverComplete, atSecondPlace, onOtherDrive};
        state = history;
    });
    QSignalSpy connected(&arrivals, &DriveArrivals::driveConnected);
    arrivals.start();
    QVERIFY(arrivals.isWatching());
    auto *watch = arrivals.findChild<MountTableWatch *>();
    QVERIFY(watch);
    QSignalSpy tableChanged(watch, &MountTableWatch::changed);
    // Nothing mounted in this test's own mount namespace, nothing to tell.
    QTest::qWait(300);
    QVERIFY(tableChanged.isEmpty());

    // Mounted again at once, before the program looks: the kernel may give the new mount the
    // freed id, but not the same mounting number.
    const QList<MountEntry> table = readMountTable();
    if (std::none_of(table.begin(), table.end(),
                     [](const MountEntry &mount) { return mount.mounting != 0; })) {
        qWarning("this kernel does not number its mountings: a drive mounted again before the "
                 "program looks at the table is not told from the drive unmounted");
    } else {
        QVERIFY2(drive.remount(), qPrintable(drive.lastError()));
        QVERIFY2(connected.wait(10000), "the mounting at once was not noticed");
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.last().at(0).value<QList<SyncSet>>(), QList<SyncSet>{copied});
        QCOMPARE(connected.last().at(1).toString(), withoutSlash(drive.folder()));
    }
    // Unmounted, the program looks, mounted again.
    qsizetype before = connected.size();
    tableChanged.clear();
    QVERIFY2(drive.unmount(), qPrintable(drive.lastError()));
    QVERIFY2(tableChanged.wait(10000), "the unmount was not noticed");
    QVERIFY2(drive.remount(), qPrintable(drive.lastError()));
    QVERIFY2(connected.wait(10000), "the mounting after the unmount was not noticed");
    QCOMPARE(connected.size(), before + 1);
    QCOMPARE(connected.last().at(0).value<QList<SyncSet>>(), QList<SyncSet>{copied});

    // Through another loop device on another mount point: the same file system, the sets
    // whose destination lies there.
    before = connected.size();
    QVERIFY2(drive.remountAt(secondPlace), qPrintable(drive.lastError()));
    QVERIFY2(connected.wait(10000), "the mounting elsewhere was not noticed");
    QCOMPARE(connected.size(), before + 1);
    QCOMPARE(connected.last().at(0).value<QList<SyncSet>>(), QList<SyncSet>{atSecondPlace});
    QCOMPARE(connected.last().at(1).toString(), secondPlace);

    // The other drive mounted again is no drive a set was copied to; the table's change is
    // looked at, and nothing follows.
    tableChanged.clear();
    QVERIFY2(other.remount(), qPrintable(other.lastError()));
    QTRY_VERIFY_WITH_TIMEOUT(!tableChanged.isEmpty(), 10000);
    QTest::qWait(200);
    QCOMPARE(connected.size(), before + 1);
}

FOLVEX_TEST_GUILESS_MAIN(TestDriveArrivals)
#include "test_drivearrivals.moc"
