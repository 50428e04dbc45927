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
                QCOMPARE(outcome.code, Outcome::Success);
                QCOMPARE(outcome.files.copied + outcome.files.unchanged, 3);
                continue;
            }
            QCOMPARE(outcome.code, Outcome::FilesFailed);
            QCOMPARE(outcome.failures.size(), 2);
            for (const FailedCopy &failure : outcome.failures) {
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
};

FOLVEX_TEST_GUILESS_MAIN(TestCaseCollisions)
#include "test_casecollisions.moc"
