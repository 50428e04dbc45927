#include "reliabilitysupport.h"
#include "runerror.h"
#include "scratchmount.h"
#include "scriptedmessageboxes.h"
#include "settingsstore.h"
#include "syncset.h"
#include "tempconfig.h"

#include <QTest>

namespace {

enum class FileSystem { Tmpfs, Ext4 };
enum class Exhausted { Space, Inodes };

SyncSet setOf(const QString &source, const QString &destination, bool revisions = false)
{
    SyncSet set;
    set.id = 1;
    set.source = source;
    set.destination = destination;
    set.saveRevisions = revisions;
    return set;
}

} // namespace

Q_DECLARE_METATYPE(FileSystem)
Q_DECLARE_METATYPE(Exhausted)

// The set file and the settings saved onto a full file system: the save fails and says
// so, and the previous file stays as it was, so nothing the user set up is lost.
class TestSaveFull : public QObject
{
    Q_OBJECT

private slots:
    void fullFileSystemKeepsThePreviousFiles_data()
    {
        QTest::addColumn<FileSystem>("fileSystem");
        QTest::addColumn<Exhausted>("exhausted");
        QTest::newRow("tmpfs without space") << FileSystem::Tmpfs << Exhausted::Space;
        QTest::newRow("tmpfs without inodes") << FileSystem::Tmpfs << Exhausted::Inodes;
        QTest::newRow("ext4 without space") << FileSystem::Ext4 << Exhausted::Space;
        QTest::newRow("ext4 without inodes") << FileSystem::Ext4 << Exhausted::Inodes;
    }
    void fullFileSystemKeepsThePreviousFiles()
    {
        SKIP_UNLESS_ROOT();
        QFETCH(FileSystem, fileSystem);
        QFETCH(Exhausted, exhausted);
        TempConfig config;
        ScriptedMessageBoxes boxes;
        ScratchMount mount;
        const bool mounted = fileSystem == FileSystem::Tmpfs
                                 ? mount.mountTmpfs(QStringLiteral("size=1m,nr_inodes=1024"))
                                 : mount.mountExt4(8, {QStringLiteral("-m"), QStringLiteral("0")});
        QVERIFY2(mounted, qPrintable(mount.lastError()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(mount.folder() + QStringLiteral("config")));

        const QList<SyncSet> previous{
            setOf(QStringLiteral("/home/a/Documents/"), QStringLiteral("/media/b/"))};
        QCOMPARE(saveSyncSets(previous), 0);
        QCOMPARE(saveSetting(QStringLiteral("timrecm"), qint32(20)), 0);
        QCOMPARE(saveSetting(QStringLiteral("advevfi"), QStringLiteral("/var/log/folvex.log")), 0);
        const QByteArray setFile = TempConfig::readFile(config.setFile());
        const QByteArray settingsFile = TempConfig::readFile(config.settingsFile());
        QVERIFY(!setFile.isEmpty() && !settingsFile.isEmpty());

        if (exhausted == Exhausted::Space)
            fillFreeSpace(mount.folder());
        else
            QVERIFY(fillFreeInodes(mount.folder()) > 0);

        // Longer texts than before, so that no save could fit in the blocks the old file frees.
        const QList<SyncSet> edited{
            setOf(QStringLiteral("/home/a/Documents/"), QStringLiteral("/media/b/"), true),
            setOf(QStringLiteral("/home/a/Pictures/"), QStringLiteral("/media/b/Pictures/"))};
        QCOMPARE(saveSyncSets(edited), qint32(ErrorNumber::DiskFull));
        QCOMPARE(saveSetting(QStringLiteral("timrecm"), qint32(45)), int(ErrorNumber::DiskFull));
        QCOMPARE(saveSetting(QStringLiteral("advevfi"), QStringLiteral("/var/log/a/much/longer/name.log")),
                 int(ErrorNumber::DiskFull));

        QCOMPARE(boxes.texts().size(), 1); // the set file's failure is shown; a setting's is returned
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("An unexpected error has occured. 61 - ")),
                 qPrintable(boxes.texts().first()));
        QCOMPARE(TempConfig::readFile(config.setFile()), setFile);
        QCOMPARE(TempConfig::readFile(config.settingsFile()), settingsFile);
        QList<SyncSet> loaded;
        QCOMPARE(loadSyncSets(loaded), 0);
        QCOMPARE(loaded, previous);
        QCOMPARE(getSetting(QStringLiteral("timrecm"), QStringLiteral("15")), QStringLiteral("20"));
        QCOMPARE(hiddenEntries(QFileInfo(config.setFile()).path()), QStringList());
        QCOMPARE(hiddenEntries(QFileInfo(config.settingsFile()).path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSaveFull)
#include "test_savefull.moc"
