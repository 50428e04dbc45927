/*
 * Checks that a dry run predicts the real run, one obstacle per data row. Each row builds an
 * obstacle on an exFAT mount, a 1 MiB tmpfs or a local folder. It then runs synchronizeSets twice
 * on the same sets: first as a preview with a RecordingPreview, then for real. The preview must
 * come first, while the destination is still as built. It must leave the destination's entries
 * unchanged and must match the real run's outcome, sorted failed destinations and copied count.
 */
#include "destinationkinds.h"
#include "ordinaryuser.h"
#include "recordingpreview.h"
#include "reliabilitysupport.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

#include <optional>

namespace {

// What stands in the way of a run, seen by a dry run without writing.
enum class Obstacle {
    // With revisions on, the source report.doc meets three earlier copies whose names differ from
    // it and from each other only in letter case; the case expects the new revision as
    // report_4.doc.
    RevisionNamesInOtherCase, // Report.doc, REPORT_2.doc and report_3.doc held already
    RefusedName,              // a name with ":" in it
    FullDisk,                 // a file larger than the free space
    ReadOnlyCopy,             // the destination file has no write permission
    UnreadableSource,         // the source file may not be read
};

// Exfat and SmallTmpfs are mounted through ScratchMount; LocalFolder is a plain folder in the
// test's temporary folder.
enum class Place { Exfat, SmallTmpfs, LocalFolder };

} // namespace

Q_DECLARE_METATYPE(Obstacle)
Q_DECLARE_METATYPE(Place)

// A dry run ends with the outcome of the real run, and names the same copies and failures:
// it checks what it can without writing, on the destination itself.
class TestDryRunForesight : public QObject
{
    Q_OBJECT

private slots:
    void dryRunForeseesTheRun_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Obstacle>("obstacle");
        // Whether the real run must end with FilesFailed instead of Success; the preview must end
        // the same way in either case.
        QTest::addColumn<bool>("fails");
        QTest::newRow("exFAT, revision names in other letter case")
            << Place::Exfat << Obstacle::RevisionNamesInOtherCase << false;
        QTest::newRow("exFAT, a name it refuses") << Place::Exfat << Obstacle::RefusedName << true;
        // The tmpfs gets size=1m while the source file is 2 << 20 = 2,097,152 bytes, so it cannot
        // fit.
        QTest::newRow("a full tmpfs") << Place::SmallTmpfs << Obstacle::FullDisk << true;
        QTest::newRow("a read-only copy") << Place::LocalFolder << Obstacle::ReadOnlyCopy << true;
        QTest::newRow("an unreadable source") << Place::LocalFolder << Obstacle::UnreadableSource << true;
    }
    void dryRunForeseesTheRun()
    {
        QFETCH(Place, place);
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, fails);
        SKIP_UNLESS_ROOT();
        ScratchMount mount;
        if (place == Place::Exfat)
            MOUNT_DESTINATION_OR_SKIP(mount, DestinationKind::Exfat);
        else if (place == Place::SmallTmpfs)
            QVERIFY2(mount.mountTmpfs(QStringLiteral("size=1m")), qPrintable(mount.lastError()));
        SyncFolders dirs;
        // The temporary folder that holds everything of the test.
        const QString root = QFileInfo(dirs.path(QStringLiteral("root"))).path();
        const QString destination =
            place == Place::LocalFolder ? dirs.folder(QStringLiteral("root/dst")) : mount.folder();
        const QString sourceFolder = dirs.folder(QStringLiteral("root/src"));
        bool revisions = false;
        QString source;
        // Each case leaves source naming the file that meets the obstacle, which the revisions
        // case traces into the preview's copy list.
        switch (obstacle) {
        case Obstacle::RevisionNamesInOtherCase:
            revisions = true;
            source = dirs.file(QStringLiteral("root/src/report.doc"), "newest");
            for (const char *name : {"Report.doc", "REPORT_2.doc", "report_3.doc"})
                writeFile(destination + QString::fromLatin1(name), "earlier");
            break;
        case Obstacle::RefusedName: source = dirs.file(QStringLiteral("root/src/a:b.txt"), "refused"); break;
        case Obstacle::FullDisk:
            source = dirs.file(QStringLiteral("root/src/big.dat"), QByteArray(2 << 20, 'b'));
            break;
        case Obstacle::ReadOnlyCopy:
            source = dirs.file(QStringLiteral("root/src/a.txt"), "new");
            writeFile(destination + QStringLiteral("a.txt"), "kept");
            QVERIFY(QFile::setPermissions(destination + QStringLiteral("a.txt"), QFile::ReadOwner));
            break;
        case Obstacle::UnreadableSource:
            source = dirs.file(QStringLiteral("root/src/a.txt"), "secret");
            // The ordinary user is given the way into the destination and source folders;
            // WriteOwner then leaves no read bit on the source file, so that user may not read it.
            QVERIFY(AsOrdinaryUser::open(root, destination, true));
            QVERIFY(AsOrdinaryUser::open(root, sourceFolder, true));
            QVERIFY(QFile::setPermissions(source, QFile::WriteOwner));
            break;
        }
        // A file that meets no obstacle, so each case also checks that preview and run agree on a
        // copy beside the one that fails.
        dirs.file(QStringLiteral("root/src/plain.txt"), "plain");
        const QList<SyncSet> sets{makeSet(sourceFolder, destination, revisions)};
        // Taken before the preview and compared right after it, to show the dry run wrote nothing
        // to the destination.
        const QStringList before = SyncFolders::entries(destination);
        // Emplaced only for UnreadableSource, so both runs act as the ordinary user until the
        // function ends; if acting() is false the case fails instead of running as root.
        std::optional<AsOrdinaryUser> user;
        if (obstacle == Obstacle::UnreadableSource && !user.emplace().acting())
            QFAIL("cannot act as an ordinary user");

        ScriptedSyncHost previewHost;
        RecordingPreview preview;
        const SyncOutcome previewed =
            synchronizeSets(sets, settingsWithoutWarnings(), previewHost, nullptr, &preview);
        QCOMPARE(SyncFolders::entries(destination), before);
        // A separate host, so the errors checked below come from the real run alone.
        ScriptedSyncHost runHost;
        const SyncOutcome done = synchronizeSets(sets, settingsWithoutWarnings(), runHost);

        // Obstacles must show up as failures in the outcome, not as errors reported to the host.
        QVERIFY2(runHost.errors.isEmpty(), qPrintable(runHost.errors.value(0).description));
        QCOMPARE(done.end.outcome, fails ? Outcome::FilesFailed : Outcome::Success);
        QCOMPARE(previewed.end.outcome, done.end.outcome);
        QCOMPARE(failedDestinations(previewed), failedDestinations(done));
        QCOMPARE(previewed.files.copied, done.files.copied);
        if (obstacle == Obstacle::RevisionNamesInOtherCase) {
            // Copies are recorded as "source -> destination"; the number 4 follows the highest
            // number 3 among the held names, whatever their letter case.
            QVERIFY2(preview.copies.contains(source + QStringLiteral(" -> ") + destination +
                                             QStringLiteral("report_4.doc")),
                     qPrintable(preview.copies.join(QLatin1Char('\n'))));
            QCOMPARE(SyncFolders::read(destination + QStringLiteral("report_4.doc")), QByteArray("newest"));
        }
    }

private:
    // Sorted so that the comparison ignores the order in which failures were reported.
    static QStringList failedDestinations(const SyncOutcome &outcome)
    {
        QStringList destinations;
        for (const CopyResult &failure : outcome.failures)
            destinations.append(failure.destination);
        destinations.sort();
        return destinations;
    }
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestDryRunForesight)
#include "test_dryrunforesight.moc"
