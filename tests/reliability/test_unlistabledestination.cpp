#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "syncprogramrun.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QProcess>
#include <QTest>

namespace {

// The user the run is started as: root reads every folder, so the run must not be root's.
constexpr int OtherUser = 65534;

// The run as OtherUser, through setpriv.
FinishedSync runSyncAsOtherUser()
{
    const QString id = QString::number(OtherUser);
    return runSyncProgram({QStringLiteral("setpriv"), QStringLiteral("--reuid=") + id,
                           QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups")});
}

bool giveToOtherUser(const QString &path)
{
    const QString id = QString::number(OtherUser);
    return QProcess::execute(QStringLiteral("chown"),
                             {QStringLiteral("-R"), id + QLatin1Char(':') + id, path}) == 0;
}

} // namespace

// A destination folder the user may write and enter but not list: in a set that keeps
// revisions no name there can be known to be free, so nothing is copied, and each file is
// reported as not copied with the reason; the files there stay as they were.
class TestUnlistableDestination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_WITHOUT_SYNC_PROGRAM(); }

    void revisionsSetCopiesNothing()
    {
        SKIP_UNLESS_ROOT();
        TempConfig config;
        for (const char *warning : {"wars404", "ward404", "wardful"})
            QCOMPARE(saveSetting(QString::fromLatin1(warning), false), 0);
        const QString source = config.root() + QStringLiteral("/source/");
        const QString backup = config.root() + QStringLiteral("/backup/");
        config.writeFile(QStringLiteral("source/a.txt"), "new a");
        config.writeFile(QStringLiteral("source/b.txt"), "new b");
        config.writeFile(QStringLiteral("backup/a.txt"), "old a");
        SyncSet set = makeSet(source, backup, true);
        set.id = 1;
        QCOMPARE(saveSyncSets({set}), 0);
        QVERIFY(giveToOtherUser(config.root()));
        QVERIFY(QFile::setPermissions(config.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(backup, QFile::WriteOwner | QFile::ExeOwner));

        const FinishedSync run = runSyncAsOtherUser();

        QCOMPARE(run.exitCode, 4);
        for (const char *name : {"a.txt", "b.txt"}) {
            const QString line =
                QStringLiteral("Could not copy %1%3 to %2%3 - The destination folder cannot be "
                               "listed, so no free revision name can be chosen: ")
                    .arg(source, backup, QLatin1String(name));
            QVERIFY2(run.errors.contains(line), qPrintable(run.errors));
        }
        QCOMPARE(SyncFolders::entries(backup), QStringList{QStringLiteral("a.txt")});
        QCOMPARE(TempConfig::readFile(backup + QStringLiteral("a.txt")), QByteArray("old a"));
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestUnlistableDestination)
#include "test_unlistabledestination.moc"
