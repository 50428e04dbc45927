#include "destinationkinds.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "treesnapshot.h"

#include <QTest>

#include <time.h>

namespace {

constexpr qint64 Second = 1000000000;
// 2023-05-06 07:08:09.123456789 UTC: an odd second and a fraction.
constexpr qint64 OddSeconds = 1683356889;
constexpr long OddNanoseconds = 123456789;

// What happens between the first run, which copies the file, and the second.
enum class Between {
    Nothing,           // the second run finds the copy unchanged
    SourceRewritten,   // same size, new bytes, a time 1.5 s later: copied again
    OffsetChangedHour, // the driver reports the copy's time an hour later (daylight saving)
};

struct TimeCase {
    qint64 seconds = OddSeconds;
    long nanoseconds = OddNanoseconds;
    bool tomorrow = false; // the source time a day ahead of the clock
    Between between = Between::Nothing;
};

} // namespace

Q_DECLARE_METATYPE(TimeCase)

// Changed-only runs on file systems whose keeping of times their type does not tell:
// ext4 with 128-byte inodes keeps whole seconds, ntfs-3g and bindfs keep fine times and
// times before 1980, FAT and exFAT drivers keep local times. A run measures the keeping on
// the destination itself, so an unchanged file is left alone on the next run and a
// changed one is copied, whatever the file system.
class TestDestinationTimes : public QObject
{
    Q_OBJECT

private slots:
    void secondRunCopiesOnlyChanges_data();
    void secondRunCopiesOnlyChanges();
};

void TestDestinationTimes::secondRunCopiesOnlyChanges_data()
{
    QTest::addColumn<DestinationKind>("kind");
    QTest::addColumn<TimeCase>("at");
    QTest::addColumn<bool>("copiedAgain");

    const QList<DestinationKind> kinds{DestinationKind::Ext4SmallInodes, DestinationKind::Exfat,
                                       DestinationKind::Fat, DestinationKind::Ntfs, DestinationKind::Bindfs};
    for (const DestinationKind kind : kinds) {
        const char *name = destinationKindName(kind);
        QTest::addRow("%s, a time with a fraction", name) << kind << TimeCase{} << false;
        QTest::addRow("%s, a whole second", name) << kind << TimeCase{OddSeconds, 0} << false;
        QTest::addRow("%s, a time in the future", name) << kind << TimeCase{0, OddNanoseconds, true} << false;
        // fusefat cannot keep a year before 1980 and writes another one.
        QTest::addRow("%s, a time from 1975", name)
            << kind << TimeCase{157766400, 500000000} << (kind == DestinationKind::Fat);
        QTest::addRow("%s, rewritten 1.5 s later with the same size", name)
            << kind << TimeCase{OddSeconds, OddNanoseconds, false, Between::SourceRewritten} << true;
    }
    for (const DestinationKind kind : {DestinationKind::Exfat, DestinationKind::Fat})
        QTest::addRow("%s, the local-time offset moved by an hour", destinationKindName(kind))
            << kind << TimeCase{OddSeconds, OddNanoseconds, false, Between::OffsetChangedHour} << false;
    QTest::addRow("%s, an hour apart", destinationKindName(DestinationKind::Ntfs))
        << DestinationKind::Ntfs << TimeCase{OddSeconds, OddNanoseconds, false, Between::OffsetChangedHour}
        << true;
}

void TestDestinationTimes::secondRunCopiesOnlyChanges()
{
    QFETCH(DestinationKind, kind);
    QFETCH(TimeCase, at);
    QFETCH(bool, copiedAgain);
    ScratchMount mount;
    MOUNT_DESTINATION_OR_SKIP(mount, kind);
    SyncFolders dirs;
    const QString source = dirs.file(QStringLiteral("src/a.dat"), QByteArray(4096, 's'));
    qint64 seconds = at.seconds;
    if (at.tomorrow) {
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        seconds = now.tv_sec + 86400;
    }
    QVERIFY(setModified(source, seconds, at.nanoseconds));
    const QString destination = mount.folder();
    const QString copy = destination + QStringLiteral("a.dat");
    SettingsRecord settings = settingsWithoutWarnings();
    settings.copyChangedOnly = true;
    const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("src")), destination)};

    ScriptedSyncHost host;
    const SyncOutcome first = synchronizeSets(sets, settings, host);
    QCOMPARE(first.end.outcome, Outcome::Success);
    QCOMPARE(first.files.copied, 1);
    // The copy keeps the source's time as far as the file system can (FAT to two seconds),
    // also where putting it in place by a rename gave it another (fusefat does).
    if (!copiedAgain) {
        const qint64 kept = QFileInfo(copy).lastModified().toSecsSinceEpoch();
        QVERIFY2(qAbs(kept - seconds) <= 2, qPrintable(QString::number(kept - seconds)));
    }

    switch (at.between) {
    case Between::Nothing: break;
    case Between::SourceRewritten: {
        dirs.file(QStringLiteral("src/a.dat"), QByteArray(4096, 'n'));
        const qint64 later = seconds * Second + at.nanoseconds + 1500000000;
        QVERIFY(setModified(source, later / Second, long(later % Second)));
        break;
    }
    case Between::OffsetChangedHour: {
        const QFileInfo copied(copy);
        const qint64 shifted = copied.lastModified().toSecsSinceEpoch() + 3600;
        QVERIFY(setModified(copy, shifted, 0));
        break;
    }
    }
    const SyncOutcome second = synchronizeSets(sets, settings, host);
    QCOMPARE(second.end.outcome, Outcome::Success);
    QCOMPARE(second.files.copied, copiedAgain ? 1 : 0);
    QCOMPARE(second.files.unchanged, copiedAgain ? 0 : 1);
    QCOMPARE(SyncFolders::read(copy), SyncFolders::read(source));
}

FOLVEX_TEST_GUILESS_MAIN(TestDestinationTimes)
#include "test_destinationtimes.moc"
