#include "rawfiles.h"
#include "scratchmount.h"
#include "skippedtests.h"
#include "syncprocess.h"

#include <QScopeGuard>
#include <QTest>

// File names that are not valid UTF-8, as folvex-sync shows them to a person.
class TestFolvexSyncNames : public QObject
{
    Q_OBJECT

private slots:
    void nameThatIsNotUtf8IsShownWithAReplacementCharacter();
};

// Copied to exFAT, which refuses such a name, beside one it takes: the dry run, the errors
// printed and the event log show the byte that is no text as a replacement character, and
// the run ends with 4.
void TestFolvexSyncNames::nameThatIsNotUtf8IsShownWithAReplacementCharacter()
{
    SKIP_UNLESS_ROOT();
    ScratchMount mount;
    if (!mount.mountExfat(16))
        QSKIP(qPrintable(QStringLiteral("cannot mount exFAT here: ") + mount.lastError()));
    TempConfig config;
    saveRunSettings(config, false);
    const QString source = config.root() + QStringLiteral("/src/");
    config.writeFile(QStringLiteral("src/good.txt"), "good");
    const QByteArray badPath = QFile::encodeName(source) + "bad\xff.txt";
    writeRawFile(badPath, "bad name");
    const auto removeBadFile = qScopeGuard([&] { ::unlink(badPath.constData()); });
    QCOMPARE(saveSyncSets({cliSet(source, mount.folder())}), 0);
    const QString shownSource = source + QStringLiteral("bad\uFFFD.txt");
    const QString shownDestination = mount.folder() + QStringLiteral("bad\uFFFD.txt");

    const SyncRun dryRun = runFolvexSync({QStringLiteral("--dry-run")});
    QVERIFY2(dryRun.out.contains(shownSource + QStringLiteral(" -> ") + shownDestination),
             qPrintable(dryRun.out));

    const SyncRun run = runFolvexSync();
    QCOMPARE(run.exitCode, 4);
    const QString failure = QStringLiteral("Could not copy ") + shownSource + QStringLiteral(" to ") +
                            shownDestination + QStringLiteral(" - ");
    QVERIFY2(run.err.contains(failure), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("valid UTF-8")), qPrintable(run.err));
    QVERIFY2(logTexts(config).filter(failure).size() == 1,
             qPrintable(logTexts(config).join(QLatin1Char('\n'))));
    QCOMPARE(TempConfig::readFile(mount.folder() + QStringLiteral("good.txt")), QByteArray("good"));
}

FOLVEX_TEST_GUILESS_MAIN(TestFolvexSyncNames)
#include "test_folvexsync_names.moc"
