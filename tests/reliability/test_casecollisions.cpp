#include "destinationkinds.h"
#include "recordingpreview.h"
#include "reliabilitysupport.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

// The source holds "Report.txt" and "report.txt": two files by their text, one name on a
// file system that ignores letter case. Copied one after the other, the later would
// silently replace the earlier and every later changed-only run would copy one of them
// again. So neither is copied there, each fails naming its twin; a set that keeps
// revisions gives each a name of its own; a file system that tells case apart takes both.
class TestCaseCollisions : public QObject
{
    Q_OBJECT

private slots:
    void twinsAreNeverCopiedOverEachOther_data()
    {
        QTest::addColumn<DestinationKind>("kind");
        QTest::addColumn<bool>("revisions");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<bool>("ignoresCase");
        for (const DestinationKind kind : {DestinationKind::Exfat, DestinationKind::NtfsIgnoringCase,
                                           DestinationKind::Fat, DestinationKind::Ext4SmallInodes}) {
            const bool ignoresCase = kind != DestinationKind::Ext4SmallInodes;
            for (const bool dryRun : {false, true}) {
                const char *run = dryRun ? "dry run" : "run";
                QTest::addRow("%s, overwriting, %s", destinationKindName(kind), run)
                    << kind << false << dryRun << ignoresCase;
                QTest::addRow("%s, keeping revisions, %s", destinationKindName(kind), run)
                    << kind << true << dryRun << ignoresCase;
            }
        }
    }
    void twinsAreNeverCopiedOverEachOther()
    {
        QFETCH(DestinationKind, kind);
        QFETCH(bool, revisions);
        QFETCH(bool, dryRun);
        QFETCH(bool, ignoresCase);
        ScratchMount mount;
        MOUNT_DESTINATION_OR_SKIP(mount, kind);
        SyncFolders dirs;
        const QString upper = dirs.file(QStringLiteral("src/Report.txt"), "UPPER");
        const QString lower = dirs.file(QStringLiteral("src/report.txt"), "lower");
        dirs.file(QStringLiteral("src/other.txt"), "other");
        const QString destination = mount.folder();
        // Nothing tells a dry run, which writes nothing, that an empty NTFS folder ignores
        // letter case (the driver's option is not shown); a file there does.
        if (kind == DestinationKind::NtfsIgnoringCase && dryRun) {
            QFile earlier(destination + QStringLiteral("Earlier.dat"));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
        }
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("src")), destination, revisions)};

        RecordingPreview preview;
        for (int run = 0; run < 2; ++run) {
            ScriptedSyncHost host;
            const SyncOutcome outcome =
                synchronizeSets(sets, settings, host, nullptr, dryRun ? &preview : nullptr);
            if (!ignoresCase || revisions) {
                QCOMPARE(outcome.end.outcome, Outcome::Success);
                QCOMPARE(outcome.files.copied + outcome.files.unchanged, 3);
                continue;
            }
            QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
            QCOMPARE(outcome.failures.size(), 2);
            for (const CopyResult &failure : outcome.failures) {
                const bool isUpper = failure.source == upper;
                QVERIFY(isUpper || failure.source == lower);
                const QString twin = isUpper ? QStringLiteral("report.txt") : QStringLiteral("Report.txt");
                QVERIFY2(failure.reason.contains(QStringLiteral(" and ") + twin +
                                                 QStringLiteral(" would be one file")),
                         qPrintable(failure.reason));
            }
        }
        const QStringList entries = SyncFolders::entries(destination).filter(QStringLiteral(".txt"));
        if (dryRun) {
            QCOMPARE(entries, QStringList());
            return;
        }
        QCOMPARE(hiddenEntries(destination), QStringList());
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("other.txt")), QByteArray("other"));
        if (ignoresCase && !revisions) {
            QCOMPARE(entries, QStringList{QStringLiteral("other.txt")});
            return;
        }
        // Both kept, each whole, under names of their own.
        QCOMPARE(entries.size(), 3);
        QStringList contents;
        for (const QString &name : entries)
            contents.append(QString::fromUtf8(SyncFolders::read(destination + name)));
        contents.sort();
        QCOMPARE(contents,
                 (QStringList{QStringLiteral("UPPER"), QStringLiteral("lower"), QStringLiteral("other")}));
    }

    // A file of the set is never a revision of another as the file system compares names:
    // where it ignores letter case, the source A_2.TXT is the file a_2.txt there, which is
    // then neither removed nor counted as a revision of a.txt; where it tells case apart,
    // a_2.txt is no file of the set and goes as a.txt's old revision. A dry run foresees
    // the same removals.
    void fileOfTheSetInOtherCaseIsNoRevision_data()
    {
        QTest::addColumn<DestinationKind>("kind");
        QTest::addColumn<bool>("ignoresCase");
        QTest::addRow("%s", destinationKindName(DestinationKind::Exfat)) << DestinationKind::Exfat << true;
        QTest::addRow("%s", destinationKindName(DestinationKind::NtfsIgnoringCase))
            << DestinationKind::NtfsIgnoringCase << true;
        QTest::addRow("%s", destinationKindName(DestinationKind::Ext4SmallInodes))
            << DestinationKind::Ext4SmallInodes << false;
    }
    void fileOfTheSetInOtherCaseIsNoRevision()
    {
        QFETCH(DestinationKind, kind);
        QFETCH(bool, ignoresCase);
        ScratchMount mount;
        MOUNT_DESTINATION_OR_SKIP(mount, kind);
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/a.txt"), "a");
        dirs.file(QStringLiteral("src/a_2.txt"), "a file of its own");
        const QString destination = mount.folder();
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        SyncSet set = makeSet(dirs.folder(QStringLiteral("src")), destination, true);
        set.keepRevisionsAtMost = 1;
        ScriptedSyncHost host;
        QCOMPARE(synchronizeSets({set}, settings, host).files.copied, 2);

        // The file of its own is renamed in the source; a.txt changes.
        QVERIFY(QFile::rename(dirs.path(QStringLiteral("src/a_2.txt")),
                              dirs.path(QStringLiteral("src/A_2.TXT"))));
        dirs.file(QStringLiteral("src/a.txt"), "a, changed");
        const QStringList removed = ignoresCase ? QStringList{destination + QStringLiteral("a.txt")}
                                                : QStringList{destination + QStringLiteral("a.txt"),
                                                              destination + QStringLiteral("a_2.txt")};
        RecordingPreview preview;
        QCOMPARE(synchronizeSets({set}, settings, host, nullptr, &preview).removedRevisions, removed);
        const SyncOutcome outcome = synchronizeSets({set}, settings, host);
        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(outcome.removedRevisions, removed);
        const QStringList entries =
            SyncFolders::entries(destination).filter(QStringLiteral(".t"), Qt::CaseInsensitive);
        if (ignoresCase) {
            QCOMPARE(entries, (QStringList{QStringLiteral("a_2.txt"), QStringLiteral("a_3.txt")}));
            QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")),
                     QByteArray("a file of its own"));
        } else {
            // The copy of A_2.TXT under a name of its own (numbers ignore letter case).
            QCOMPARE(entries.size(), 2);
            QCOMPARE(SyncFolders::read(destination + entries.first()), QByteArray("a file of its own"));
        }
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_3.txt")), QByteArray("a, changed"));
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestCaseCollisions)
#include "test_casecollisions.moc"
