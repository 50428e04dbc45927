/*
 * Tests how DriveArrivals decides, from mount-table snapshots alone, which changes are a new
 * mounting of a drive a set was copied to. tableWith builds each table from a short string, and a
 * fake identity lookup gives the stick's vfat identity for its folder only. The watch is driven by
 * calling lookAtMountTable directly, once per entry in looks, and the driveConnected signals are
 * counted. A separate test checks that mountinfo lines with octal-escaped mount points are parsed.
 */
#include "drivearrivals.h"
#include "skippedtests.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString StickFolder = QStringLiteral("/media/a/STICK");

// A mount of the stick as "36" (the id alone, as older kernels give it) or "36/900" (id and
// mounting number); empty: not mounted.
QList<MountEntry> tableWith(const QString &stick)
{
    // The root mount is always present, so an empty stick string yields a table of one entry, not
    // an empty table.
    MountEntry root;
    root.id = 21;
    root.mountPoint = QStringLiteral("/");
    root.type = QStringLiteral("ext4");
    QList<MountEntry> table{root};
    if (stick.isEmpty())
        return table;
    const QStringList parts = stick.split(QLatin1Char('/'));
    MountEntry mount;
    mount.id = parts.at(0).toInt();
    // Without a second part the mounting number is 0. So "36/900" gives id 36 and mounting 900,
    // while "36" gives id 36 and mounting 0.
    mount.mounting = parts.size() > 1 ? parts.at(1).toULongLong() : 0;
    mount.mountPoint = StickFolder;
    mount.type = QStringLiteral("vfat");
    table.append(mount);
    return table;
}

FileSystemIdentity stickIdentity()
{
    FileSystemIdentity identity;
    identity.uuid = QStringLiteral("1A2B-3C4D");
    identity.type = QStringLiteral("vfat");
    return identity;
}

} // namespace

// Which changes of the mount table are a new mounting of a drive, told from the table alone.
class TestMountings : public QObject
{
    Q_OBJECT
private slots:
    void parsesEscapedMountPoints();
    void newMountings_data();
    void newMountings();
};

void TestMountings::parsesEscapedMountPoints()
{
    // The \040 in the mount-point field is the octal escape for a space. The type and the source
    // follow the " - " separator.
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

void TestMountings::newMountings_data()
{
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QStringList>("looks");
    QTest::addColumn<int>("arrivals");
    // A stick already mounted when the watch starts is known, not an arrival.
    QTest::newRow("mounted before the watch") << "36/900" << QStringList{"36/900"} << 0;
    QTest::newRow("a new mount") << "" << QStringList{"36/900"} << 1;
    QTest::newRow("looked at twice") << "" << QStringList{"36/900", "36/900"} << 1;
    // The same id 36 with a new mounting number counts as a remount, whether or not a look in
    // between saw the stick gone.
    QTest::newRow("unmount seen, freed id again") << "36/900" << QStringList{"", "36/901"} << 1;
    QTest::newRow("unmount unseen, freed id again") << "36/900" << QStringList{"36/901"} << 1;
    // Without numbers, only a look that sees the stick gone lets the same id count again.
    QTest::newRow("no numbers, unmount seen") << "36" << QStringList{"", "36"} << 1;
    QTest::newRow("no numbers, table unchanged") << "36" << QStringList{"36", "36"} << 0;
    // A number appearing or vanishing for the same id is not taken as a new mounting.
    QTest::newRow("number learnt later") << "36" << QStringList{"36/900"} << 0;
    QTest::newRow("number lost later") << "36/900" << QStringList{"36", "36/900"} << 0;
    // Each new mounting number counts once: 900, then 901 after the gap, then 902 with no gap.
    QTest::newRow("three mountings") << "" << QStringList{"36/900", "", "36/901", "36/902"} << 3;
}

void TestMountings::newMountings()
{
    QFETCH(QString, atStart);
    QFETCH(QStringList, looks);
    QFETCH(int, arrivals);

    QString stick = atStart;
    // The table lambda reads stick by reference, so assigning stick before each look changes what
    // the watch sees.
    DriveArrivals watch(
        nullptr, [&stick] { return tableWith(stick); },
        [](const QString &mountPoint) {
            return mountPoint == StickFolder ? stickIdentity() : FileSystemIdentity();
        });
    SyncSet set;
    set.source = QStringLiteral("/home/a/Documents/");
    set.destination = StickFolder + QStringLiteral("/Documents/");
    RunState history;
    const QDateTime then(QDate(2026, 5, 1), QTime(9, 0));
    SetHistory &kept = history.setFor(set.source, set.destination, then);
    kept.lastComplete = then;
    // A complete copy recorded under the stick's identity makes this set one to start when the
    // stick arrives.
    kept.fileSystem = stickIdentity();
    watch.setSetsReader([&](QList<SyncSet> &sets, RunState &state) {
        sets = {set};
        state = history;
    });
    watch.setSettleMilliseconds(0);
    QSignalSpy connected(&watch, &DriveArrivals::driveConnected);
    watch.start();
    for (const QString &look : looks) {
        stick = look;
        // The processEvents after each look lets the zero settle time pass before the next table
        // is set.
        watch.lookAtMountTable();
        // The settle time of 0 passes.
        QCoreApplication::processEvents();
    }
    QCOMPARE(connected.size(), arrivals);
    // Every arrival names the stick's folder as its second argument.
    for (const QList<QVariant> &arrival : connected)
        QCOMPARE(arrival.at(1).toString(), StickFolder);
}

FOLVEX_TEST_GUILESS_MAIN(TestMountings)
#include "test_mountings.moc"
