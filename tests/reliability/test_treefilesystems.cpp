#include "outcome.h"
#include "recordingpreview.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "treegenerations.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTest>

namespace {

// The file systems a tree is copied to, as this machine mounts them.
enum class TreeDestination { Ext4, Exfat, NtfsWindowsNames, NtfsIgnoringCase };

const char *treeDestinationName(TreeDestination kind)
{
    switch (kind) {
    case TreeDestination::Ext4: return "ext4";
    case TreeDestination::Exfat: return "exFAT through exfat-fuse";
    case TreeDestination::NtfsWindowsNames: return "NTFS through ntfs-3g with Windows names";
    case TreeDestination::NtfsIgnoringCase: return "NTFS through lowntfs-3g, ignoring case";
    }
    return "";
}

QString missingToolFor(TreeDestination kind)
{
    const char *tool = kind == TreeDestination::Ext4               ? "mkfs.ext4"
                       : kind == TreeDestination::Exfat            ? "mount.exfat-fuse"
                       : kind == TreeDestination::NtfsIgnoringCase ? "lowntfs-3g"
                                                                   : "ntfs-3g";
    const QStringList places{QStringLiteral("/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/bin"),
                             QStringLiteral("/usr/bin")};
    const QString name = QString::fromLatin1(tool);
    return QStandardPaths::findExecutable(name, places).isEmpty() ? name : QString();
}

bool mountTreeDestination(ScratchMount &mount, TreeDestination kind)
{
    switch (kind) {
    case TreeDestination::Ext4: return mount.mountExt4(16, {QStringLiteral("-m"), QStringLiteral("0")});
    case TreeDestination::Exfat: return mount.mountExfat(16);
    case TreeDestination::NtfsWindowsNames:
        return mount.mountNtfs(16, QStringLiteral("ntfs-3g"), QStringLiteral("windows_names"));
    case TreeDestination::NtfsIgnoringCase:
        return mount.mountNtfs(16, QStringLiteral("lowntfs-3g"), QStringLiteral("ignore_case"));
    }
    return false;
}

// The files below folder by their paths relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size()));
    files.sort();
    return files;
}

const CopyResult *failureAt(const SyncOutcome &outcome, const QString &destination)
{
    for (const CopyResult &failure : outcome.failures) {
        if (failure.destination == destination)
            return &failure;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(TreeDestination)

// Trees copied to the file systems users copy to: folder names they refuse, folders whose
// names differ only in letter case, mount points inside the source, and room for the
// whole tree.
class TestTreeFileSystems : public QObject
{
    Q_OBJECT

private slots:
    // A folder whose name the destination refuses, and "Photos" beside "photos" where the
    // destination ignores letter case, each fail with their reason, the dry run foreseeing
    // them; everything else is copied. Where letter case counts, both folders are copied.
    void refusedAndTwinFoldersFailAlone_data()
    {
        QTest::addColumn<TreeDestination>("kind");
        QTest::addColumn<QString>("refused"); // a folder name the destination refuses, or none
        QTest::addColumn<bool>("twinsFail");
        // Whether a dry run, which writes nothing, can tell the name is refused: exFAT
        // always refuses such names, while ntfs-3g's windows_names option is not shown.
        QTest::addColumn<bool>("refusalForeseen");
        QTest::addRow("%s", treeDestinationName(TreeDestination::Exfat))
            << TreeDestination::Exfat << QStringLiteral("a:b") << true << true;
        QTest::addRow("%s", treeDestinationName(TreeDestination::NtfsWindowsNames))
            << TreeDestination::NtfsWindowsNames << QStringLiteral("a|b") << false << false;
        QTest::addRow("%s", treeDestinationName(TreeDestination::NtfsIgnoringCase))
            << TreeDestination::NtfsIgnoringCase << QString() << true << false;
        QTest::addRow("%s", treeDestinationName(TreeDestination::Ext4))
            << TreeDestination::Ext4 << QString() << false << false;
    }
    void refusedAndTwinFoldersFailAlone()
    {
        QFETCH(TreeDestination, kind);
        QFETCH(QString, refused);
        QFETCH(bool, twinsFail);
        QFETCH(bool, refusalForeseen);
        SKIP_UNLESS_ROOT();
        if (const QString missing = missingToolFor(kind); !missing.isEmpty())
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
        ScratchMount mount;
        QVERIFY2(mountTreeDestination(mount, kind), qPrintable(mount.lastError()));
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("src"));
        QStringList copied{"plain/deep/y.txt", "plain/x.txt", "top.txt"};
        for (const QString &file : copied)
            dirs.file(QStringLiteral("src/") + file, file.toUtf8());
        dirs.file(QStringLiteral("src/Photos/p1.jpg"), "upper");
        dirs.file(QStringLiteral("src/photos/p2.jpg"), "lower");
        if (!refused.isEmpty())
            dirs.file(QStringLiteral("src/") + refused + QStringLiteral("/inside/z.txt"), "refused");
        if (!twinsFail)
            copied << QStringLiteral("Photos/p1.jpg") << QStringLiteral("photos/p2.jpg");
        copied.sort();
        const QString destination = mount.folder() + QStringLiteral("backup/");
        QVERIFY(QDir().mkpath(destination));
        // Nothing tells a dry run, which writes nothing, that an empty NTFS folder ignores
        // letter case (the driver's option is not shown); a file there does.
        QFile earlier(destination + QStringLiteral("Earlier.dat"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        const QList<SyncSet> sets{treeSet(source, destination)};

        ScriptedSyncHost previewHost;
        RecordingPreview preview;
        const SyncOutcome previewed =
            synchronizeSets(sets, settingsWithoutWarnings(), previewHost, nullptr, &preview);
        // lowntfs-3g ignoring case hands out its names in lower case.
        const auto asListed = [kind](QStringList files) {
            if (kind == TreeDestination::NtfsIgnoringCase)
                files = files.join(QLatin1Char('\n')).toLower().split(QLatin1Char('\n'));
            files.sort();
            return files;
        };
        QCOMPARE(filesBelow(destination), asListed({QStringLiteral("Earlier.dat")}));
        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets(sets, settingsWithoutWarnings(), host);

        const Outcome expectedCode =
            twinsFail || !refused.isEmpty() ? Outcome::FilesFailed : Outcome::Success;
        QCOMPARE(outcome.end.outcome, expectedCode);
        QCOMPARE(previewed.end.outcome,
                 twinsFail || refusalForeseen ? Outcome::FilesFailed : Outcome::Success);
        QCOMPARE(outcome.failures.size(), (twinsFail ? 2 : 0) + (refused.isEmpty() ? 0 : 1));
        if (!refused.isEmpty()) {
            const CopyResult *failure = failureAt(outcome, destination + refused + QLatin1Char('/'));
            QVERIFY2(failure, qPrintable(outcomeText(outcome)));
            QCOMPARE(failure->source, source + refused + QLatin1Char('/'));
            QVERIFY2(failure->reason.contains(QStringLiteral("does not accept this name")),
                     qPrintable(failure->reason));
        }
        if (refusalForeseen) {
            // The dry run names the file that the refused folder keeps from being copied.
            const CopyResult *foreseen =
                failureAt(previewed, destination + refused + QStringLiteral("/inside/z.txt"));
            QVERIFY2(foreseen, qPrintable(outcomeText(previewed)));
            QVERIFY2(foreseen->reason.contains(QStringLiteral("does not accept this name")) &&
                         foreseen->reason.contains(refused),
                     qPrintable(foreseen->reason));
        }
        for (const char *twin : {"Photos", "photos"}) {
            const QString folder = QString::fromLatin1(twin) + QLatin1Char('/');
            for (const SyncOutcome *run : {&outcome, &previewed}) {
                const CopyResult *failure = failureAt(*run, destination + folder);
                QCOMPARE(failure != nullptr, twinsFail);
                if (failure) {
                    QCOMPARE(failure->source, source + folder);
                    QVERIFY2(failure->reason.contains(QStringLiteral("only in letter case")),
                             qPrintable(failure->reason));
                }
            }
        }
        QCOMPARE(filesBelow(destination), asListed(copied + QStringList{QStringLiteral("Earlier.dat")}));
        for (const QString &file : copied) {
            const QByteArray content = file.startsWith(QStringLiteral("Photos"))   ? QByteArray("upper")
                                       : file.startsWith(QStringLiteral("photos")) ? QByteArray("lower")
                                                                                   : file.toUtf8();
            QCOMPARE(SyncFolders::read(destination + file), content);
        }
    }

    // A file system mounted on a folder of the source is another disk: the walk does not
    // enter it, names it in the outcome, and copies the rest.
    void mountPointInsideTheSourceIsNotEntered()
    {
        SKIP_UNLESS_ROOT();
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("src"));
        dirs.file(QStringLiteral("src/a/x.txt"), "x");
        const QString mounted = source + QStringLiteral("a/disk");
        const PrivateFolder disk(mounted, "size=1m");
        QVERIFY(disk.mounted());
        dirs.file(QStringLiteral("src/a/disk/on-the-disk.txt"), "another disk");
        const QString destination = dirs.folder(QStringLiteral("dst"));

        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({treeSet(source, destination)}, settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(filesBelow(destination), QStringList{QStringLiteral("a/x.txt")});
        QVERIFY(!QFileInfo::exists(destination + QStringLiteral("a/disk")));
        QCOMPARE(outcome.notEntered.size(), 1);
        QCOMPARE(outcome.notEntered.first().path, mounted + QLatin1Char('/'));
        QVERIFY2(outcome.notEntered.first().reason.contains(QStringLiteral("another file system")),
                 qPrintable(outcome.notEntered.first().reason));
        QVERIFY2(
            outcomeDetails(outcome).contains(QStringLiteral("Not entered: ") + mounted + QLatin1Char('/')),
            qPrintable(outcomeDetails(outcome)));
    }

    // The room check weighs the whole tree: files spread over folders that fit one folder
    // at a time but not together make the run ask once, before it writes anything.
    void roomIsCheckedForTheWholeTree_data()
    {
        QTest::addColumn<int>("kibEach");
        QTest::addColumn<bool>("asked");
        QTest::newRow("four folders of 400 KiB on 1 MiB") << 400 << true;
        QTest::newRow("four folders of 100 KiB on 1 MiB") << 100 << false;
    }
    void roomIsCheckedForTheWholeTree()
    {
        QFETCH(int, kibEach);
        QFETCH(bool, asked);
        SKIP_UNLESS_ROOT();
        ScratchMount mount;
        QVERIFY2(mount.mountTmpfs(QStringLiteral("size=1m")), qPrintable(mount.lastError()));
        SyncFolders dirs;
        const QString source = dirs.folder(QStringLiteral("src"));
        for (const char *folder : {"a", "b", "b/c", "d"})
            dirs.file(QStringLiteral("src/%1/file.bin").arg(QLatin1String(folder)),
                      QByteArray(qsizetype(kibEach) << 10, 'f'));
        const QString destination = mount.folder();
        SettingsRecord settings = settingsWithoutWarnings();
        settings.warnDestinationFull = true;

        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets({treeSet(source, destination)}, settings, host);

        if (!asked) {
            QCOMPARE(host.questions, QStringList());
            QCOMPARE(outcome.end.outcome, Outcome::Success);
            QCOMPARE(filesBelow(destination).size(), 4);
            return;
        }
        QCOMPARE(host.questions, QStringList{spaceQuestionText(destination)});
        QCOMPARE(outcome.end.outcome, Outcome::WarningDeclined);
        QCOMPARE(filesBelow(destination), QStringList());
    }

private:
    static QString outcomeText(const SyncOutcome &outcome)
    {
        QStringList lines;
        for (const CopyResult &failure : outcome.failures)
            lines.append(failure.source + QStringLiteral(" -> ") + failure.destination +
                         QStringLiteral(": ") + failure.reason);
        return lines.join(QLatin1Char('\n'));
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestTreeFileSystems)
#include "test_treefilesystems.moc"
