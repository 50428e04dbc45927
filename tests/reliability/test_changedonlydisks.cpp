#include "scratchmount.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"
#include "treesnapshot.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <time.h>

namespace {

// 2023-05-06 07:08:08.5 UTC: half a second past an even second, so that FAT and exFAT
// keep it as the second before.
constexpr qint64 SourceSeconds = 1683356888;
constexpr long SourceNanoseconds = 500000000;
constexpr qint64 Second = 1000000000;

enum class AtDestination { SameKindFile, Nothing, Link, Folder };

// What is at a copy's name before a run that copies only new and changed files.
struct Case {
    qint64 sizeChange = 0;  // destination size minus source size
    qint64 timeShiftNs = 0; // destination time minus source time, as set
    qint64 sourceSeconds = SourceSeconds;
    bool inTheFuture = false; // source and destination a day ahead of now
    AtDestination kind = AtDestination::SameKindFile;
};

} // namespace
Q_DECLARE_METATYPE(Case)

// The rule that leaves unchanged files alone, on the file systems that keep times finely
// (ext4, to the nanosecond) and coarsely (exFAT through exfat-fuse, to the second).
class TestChangedOnlyDisks : public QObject
{
    Q_OBJECT

private slots:
    void onExt4_data() { cases(true); }
    void onExt4();
    // exFAT holds no links.
    void onExfat_data() { cases(false); }
    void onExfat();

private:
    void cases(bool holdsLinks);
    void check(const QString &destinationRoot, bool fine);

    SyncFolders m_sources;
    std::unique_ptr<ScratchMount> m_exfat;
    int m_row = 0;
};

void TestChangedOnlyDisks::cases(bool holdsLinks)
{
    QTest::addColumn<Case>("at");
    QTest::addColumn<bool>("unchangedOnFine");
    QTest::addColumn<bool>("unchangedOnCoarse");

    const qint64 ms = 1000000;
    QTest::newRow("same size and time") << Case{} << true << true;
    QTest::newRow("1 ns later") << Case{0, 1} << false << true;
    QTest::newRow("5 ms earlier") << Case{0, -5 * ms} << false << true;
    // exfat-fuse keeps whole seconds, as the run measures: 07.3 is kept as 07, 1.5 s
    // before the source's 08.5.
    QTest::newRow("0.4 s earlier") << Case{0, -400 * ms} << false << true;
    QTest::newRow("1.2 s earlier") << Case{0, -1200 * ms} << false << false;
    QTest::newRow("3 s earlier") << Case{0, -3 * Second} << false << false;
    QTest::newRow("one byte more, same time") << Case{1, 0} << false << false;
    QTest::newRow("one byte less, same time") << Case{-1, 0} << false << false;
    // A copy keeps the source's time, whatever the clock says.
    QTest::newRow("both in the future") << Case{0, 0, SourceSeconds, true} << true << true;
    QTest::newRow("one in the future, 2 s apart")
        << Case{0, 2 * Second, SourceSeconds, true} << false << false;
    // exfat-fuse reports the time it was given as long as it stays mounted.
    QTest::newRow("source from 1979") << Case{0, 0, 300000000} << true << true;
    QTest::newRow("nothing there") << Case{0, 0, SourceSeconds, false, AtDestination::Nothing} << false
                                   << false;
    QTest::newRow("a folder there") << Case{0, 0, SourceSeconds, false, AtDestination::Folder} << false
                                    << false;
    if (holdsLinks)
        QTest::newRow("a link to the same")
            << Case{0, 0, SourceSeconds, false, AtDestination::Link} << false << false;
}

void TestChangedOnlyDisks::check(const QString &destinationRoot, bool fine)
{
    QFETCH(Case, at);
    QFETCH(bool, unchangedOnFine);
    QFETCH(bool, unchangedOnCoarse);
    const bool unchanged = fine ? unchangedOnFine : unchangedOnCoarse;

    const QString row = QString::number(++m_row);
    const QString source = m_sources.folder(QStringLiteral("src-") + row);
    const QString destination = destinationRoot + QStringLiteral("dst-") + row + QLatin1Char('/');
    QVERIFY(QDir().mkpath(destination));
    const QString sourceFile = source + QStringLiteral("a.dat");
    const QString destinationFile = destination + QStringLiteral("a.dat");
    qint64 seconds = at.sourceSeconds;
    if (at.inTheFuture) {
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        seconds = (now.tv_sec + 86400) & ~qint64(1);
    }
    const QByteArray bytes(4096, 's');
    const QByteArray old(4096 + at.sizeChange, 'd');
    m_sources.file(QStringLiteral("src-") + row + QStringLiteral("/a.dat"), bytes);
    QVERIFY(setModified(sourceFile, seconds, SourceNanoseconds));
    const qint64 shifted = seconds * Second + SourceNanoseconds + at.timeShiftNs;
    switch (at.kind) {
    case AtDestination::SameKindFile:
    case AtDestination::Link: {
        const QString target =
            at.kind == AtDestination::Link ? destination + QStringLiteral("target") : destinationFile;
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        QVERIFY(setModified(target, shifted / Second, long(shifted % Second)));
        if (at.kind == AtDestination::Link)
            QVERIFY(QFile::link(target, destinationFile));
        break;
    }
    case AtDestination::Folder: QVERIFY(QDir().mkpath(destinationFile)); break;
    case AtDestination::Nothing: break;
    }

    SettingsRecord settings;
    settings.copyChangedOnly = true;
    ScriptedSyncHost host;
    const SyncOutcome outcome = synchronizeSets({makeSet(source, destination)}, settings, host);
    QCOMPARE(outcome.files.unchanged, unchanged ? 1 : 0);
    if (at.kind == AtDestination::Folder) {
        QCOMPARE(outcome.failures.size(), 1);
        return;
    }
    QCOMPARE(outcome.files.copied, unchanged ? 0 : 1);
    QCOMPARE(SyncFolders::read(destinationFile), unchanged ? old : bytes);
    QCOMPARE(QFileInfo(destinationFile).isSymLink(), unchanged && at.kind == AtDestination::Link);
}

void TestChangedOnlyDisks::onExt4()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    check(root.path() + QLatin1Char('/'), true);
}

void TestChangedOnlyDisks::onExfat()
{
    SKIP_UNLESS_ROOT();
    if (QStandardPaths::findExecutable(QStringLiteral("mount.exfat-fuse"),
                                       {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")})
            .isEmpty())
        QSKIP("exfat-fuse is not installed");
    if (!m_exfat) {
        m_exfat = std::make_unique<ScratchMount>();
        if (!m_exfat->mountExfat(32))
            QFAIL(qPrintable(m_exfat->lastError()));
    }
    check(m_exfat->folder(), false);
}

FOLVEX_TEST_GUILESS_MAIN(TestChangedOnlyDisks)
#include "test_changedonlydisks.moc"
