#include "filecopier.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

#include <cstring>

namespace {

// The file systems of USB sticks and Windows disks, as this machine mounts them.
enum class StickFileSystem { Exfat, NtfsIgnoringCase, NtfsWindowsNames };

bool mountStick(ScratchMount &mount, StickFileSystem fileSystem)
{
    switch (fileSystem) {
    case StickFileSystem::Exfat: return mount.mountExfat(16);
    case StickFileSystem::NtfsIgnoringCase:
        return mount.mountNtfs(16, QStringLiteral("lowntfs-3g"), QStringLiteral("ignore_case"));
    case StickFileSystem::NtfsWindowsNames:
        return mount.mountNtfs(16, QStringLiteral("ntfs-3g"), QStringLiteral("windows_names"));
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(StickFileSystem)

// exFAT through exfat-fuse and NTFS through ntfs-3g: file systems that ignore letter case
// and refuse some names. A set that keeps revisions replaces nothing on them, and a name
// they refuse fails with a reason that says so.
class TestStickFileSystems : public QObject
{
    Q_OBJECT

private slots:
    // The destination holds "Report.txt" (and maybe its revision), the source "REPORT.TXT":
    // other names by their text, one name on these file systems.
    void nameInOtherLetterCaseIsKept_data()
    {
        QTest::addColumn<StickFileSystem>("fileSystem");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected"); // the name the new copy gets
        for (const auto &[name, fileSystem] :
             {std::pair{"exFAT", StickFileSystem::Exfat},
              std::pair{"NTFS ignoring case", StickFileSystem::NtfsIgnoringCase}}) {
            QTest::addRow("%s, plain name", name)
                << fileSystem << QStringList{QStringLiteral("Report.txt")} << QStringLiteral("REPORT_2.TXT");
            QTest::addRow("%s, plain name and revision 2", name)
                << fileSystem << QStringList{QStringLiteral("Report.txt"), QStringLiteral("report_2.txt")}
                << QStringLiteral("REPORT_3.TXT");
            // The listing shows the plain name as it is, so the plan names revision 2,
            // which the file system finds taken: the next name is still the file's own.
            QTest::addRow("%s, same plain name and revision 2", name)
                << fileSystem << QStringList{QStringLiteral("REPORT.TXT"), QStringLiteral("report_2.txt")}
                << QStringLiteral("REPORT_3.TXT");
        }
    }
    void nameInOtherLetterCaseIsKept()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(StickFileSystem, fileSystem);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        ScratchMount mount;
        QVERIFY2(mountStick(mount, fileSystem), qPrintable(mount.lastError()));
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/REPORT.TXT"), "newest");
        const QString destination = mount.folder();
        for (const QString &name : existing)
            writeFile(destination + name, "earlier " + name.toUtf8());
        const QStringList before = SyncFolders::entries(destination);

        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(dirs.folder(QStringLiteral("src")), destination, true)},
                            settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QVERIFY(outcome.failures.isEmpty());
        for (const QString &name : existing)
            QCOMPARE(SyncFolders::read(destination + name), "earlier " + name.toUtf8());
        QCOMPARE(SyncFolders::read(destination + expected), QByteArray("newest"));
        const QStringList after = SyncFolders::entries(destination);
        QCOMPARE(after.size(), before.size() + 1);
        QVERIFY2(after.contains(expected, Qt::CaseInsensitive), qPrintable(after.join(QLatin1Char(' '))));
    }

    // Old revisions are found as the file system finds names: where it ignores letter
    // case, REPORT_2.TXT is revision 2 of report.txt and goes by the rules; where it tells
    // case apart, it is another file and stays. The new copy takes the number after the
    // highest in any letter case, so the newest is always the highest.
    void oldRevisionsAsTheFileSystemComparesNames_data()
    {
        QTest::addColumn<StickFileSystem>("fileSystem");
        QTest::addColumn<QStringList>("left");
        const QStringList ignoringCase{"Other_2.txt", "report_3.txt", "report_4.txt"};
        QTest::newRow("exFAT") << StickFileSystem::Exfat << ignoringCase;
        QTest::newRow("NTFS ignoring case") << StickFileSystem::NtfsIgnoringCase << ignoringCase;
        QTest::newRow("NTFS telling case apart")
            << StickFileSystem::NtfsWindowsNames
            << QStringList{"Other_2.txt", "REPORT_2.TXT", "Report.txt", "report_3.txt", "report_4.txt"};
    }
    void oldRevisionsAsTheFileSystemComparesNames()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(StickFileSystem, fileSystem);
        QFETCH(QStringList, left);
        ScratchMount mount;
        QVERIFY2(mountStick(mount, fileSystem), qPrintable(mount.lastError()));
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/report.txt"), "newest");
        const QString destination = mount.folder();
        for (const char *name : {"Report.txt", "REPORT_2.TXT", "report_3.txt", "Other_2.txt"})
            writeFile(destination + QLatin1String(name), QByteArray("earlier ") + name);
        SyncSet set = makeSet(dirs.folder(QStringLiteral("src")), destination, true);
        set.keepRevisionsAtMost = 2;

        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QVERIFY(outcome.failures.isEmpty());
        QStringList entries = SyncFolders::entries(destination);
        entries.removeAll(QStringLiteral("lost+found"));
        // lowntfs-3g ignoring case hands out its names in lower case.
        if (fileSystem == StickFileSystem::NtfsIgnoringCase) {
            entries = entries.join(QLatin1Char('/')).toLower().split(QLatin1Char('/'));
            left = left.join(QLatin1Char('/')).toLower().split(QLatin1Char('/'));
        }
        entries.sort(Qt::CaseSensitive);
        left.sort(Qt::CaseSensitive);
        QCOMPARE(entries, left);
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("report_4.txt")), QByteArray("newest"));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("report_3.txt")),
                 QByteArray("earlier report_3.txt"));
    }

    // exFAT refuses : * ? " < > | and \ in names; ntfs-3g with windows_names refuses them
    // too, and names ending in a dot or a space. Each such copy fails as error 52 with a
    // reason that names the cause, whichever way the copy is put in place; the other
    // files of the set are copied.
    void refusedNameSaysSo_data()
    {
        QTest::addColumn<StickFileSystem>("fileSystem");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("revisions");
        for (const char *name :
             {"a:b.txt", "a*b.txt", "a?b.txt", "a\"b.txt", "a<b.txt", "a>b.txt", "a|b.txt", "a\\b.txt"}) {
            QTest::addRow("exFAT, %s", name) << StickFileSystem::Exfat << QString::fromLatin1(name) << false;
            QTest::addRow("NTFS, %s", name)
                << StickFileSystem::NtfsWindowsNames << QString::fromLatin1(name) << false;
        }
        QTest::newRow("NTFS, trailing dot")
            << StickFileSystem::NtfsWindowsNames << QStringLiteral("dot.") << false;
        QTest::newRow("NTFS, trailing space")
            << StickFileSystem::NtfsWindowsNames << QStringLiteral("space ") << false;
        QTest::newRow("exFAT, keeping revisions")
            << StickFileSystem::Exfat << QStringLiteral("a:b.txt") << true;
        QTest::newRow("NTFS, keeping revisions")
            << StickFileSystem::NtfsWindowsNames << QStringLiteral("a:b.txt") << true;
    }
    void refusedNameSaysSo()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(StickFileSystem, fileSystem);
        QFETCH(QString, name);
        QFETCH(bool, revisions);
        ScratchMount mount;
        QVERIFY2(mountStick(mount, fileSystem), qPrintable(mount.lastError()));
        SyncFolders dirs;
        const QString refused = dirs.file(QStringLiteral("src/") + name, "refused");
        dirs.file(QStringLiteral("src/plain.txt"), "plain");
        const QString destination = mount.folder();

        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(dirs.folder(QStringLiteral("src")), destination, revisions)},
                            settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), 1);
        const CopyResult failure = outcome.failures.first();
        QCOMPARE(failure.source, refused);
        QCOMPARE(failure.destination, destination + name);
        QVERIFY2(failure.reason.startsWith(QStringLiteral("Bad file name or number")),
                 qPrintable(failure.reason));
        QVERIFY2(failure.reason.contains(QStringLiteral("does not accept this name")),
                 qPrintable(failure.reason));
        QVERIFY2(!failure.reason.contains(QString::fromLocal8Bit(std::strerror(ENOENT))),
                 qPrintable(failure.reason));
        QCOMPARE(SyncFolders::entries(destination).filter(QStringLiteral("plain.txt")),
                 QStringList{QStringLiteral("plain.txt")});
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("plain.txt")), QByteArray("plain"));
        QCOMPARE(hiddenEntries(destination), QStringList());
        QCOMPARE(copyFile(refused, destination + name).number, int(ErrorNumber::BadFileName));
    }

private:
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestStickFileSystems)
#include "test_stickfilesystems.moc"
