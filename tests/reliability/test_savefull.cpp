#include "previoussaves.h"
#include "runerror.h"
#include "scratchmount.h"
#include "skippedtests.h"

#include <QTest>

namespace {

enum class FileSystem { Tmpfs, Ext4 };
enum class Exhausted { Space, Inodes };

} // namespace

Q_DECLARE_METATYPE(FileSystem)
Q_DECLARE_METATYPE(Exhausted)

// The set file, the settings and the run history saved onto a full file system: each save
// fails and says so, and the previous file stays as it was, so nothing the user set up and
// no run the history told of is lost.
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
        qputenv("XDG_STATE_HOME", QFile::encodeName(mount.folder() + QStringLiteral("state")));

        PreviousSaves previous(config);
        previous.save();
        if (QTest::currentTestFailed())
            return;

        if (exhausted == Exhausted::Space)
            fillFreeSpace(mount.folder());
        else
            QVERIFY(fillFreeInodes(mount.folder()) > 0);

        previous.failToSaveChanges(ErrorNumber::DiskFull);
        previous.verifyKept(boxes, ErrorNumber::DiskFull);
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestSaveFull)
#include "test_savefull.moc"
