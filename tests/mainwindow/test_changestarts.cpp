#include "autostarts.h"
#include "changestarts.h"
#include "form1testbase.h"
#include "quietperiod.h"
#include "sourcetreewatch.h"
#include "treesnapshot.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int QuietSeconds = 60;

// Ten folders, each holding four more: 50 folders below the top, a file in each.
void makeTree(const QString &top)
{
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 4; ++j) {
            const QString folder = top + QStringLiteral("f%1/s%2/").arg(i).arg(j);
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("a.txt"));
            if (!file.open(QIODevice::WriteOnly) || file.write(folder.toUtf8()) < 0)
                qFatal("cannot write in %s", qPrintable(folder));
        }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The files of the source whose copy is missing or differs.
QStringList uncopied(const QString &source, const QString &destination)
{
    QMap<QString, QByteArray> copies;
    const QMap<QString, TreeEntry> to = treeSnapshot(destination);
    for (auto it = to.cbegin(); it != to.cend(); ++it)
        copies.insert(QDir(destination).relativeFilePath(it.key()), it->bytes);
    QStringList missing;
    const QMap<QString, TreeEntry> from = treeSnapshot(source);
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        const QString relative = QDir(source).relativeFilePath(it.key());
        if (S_ISREG(it->mode) && (!copies.contains(relative) || copies.value(relative) != it->bytes))
            missing << relative;
    }
    return missing;
}

const QString LowLimitVariable = QStringLiteral("FOLVEX_TEST_WATCH_LIMIT");

} // namespace

// Sets copied soon after their files change, in the running program: a tree watched whole,
// changes in bursts, folders made and renamed while it is watched; a run once the source has
// been quiet, of the changed files only, never while the changes go on.
class TestChangeStarts : public Form1TestBase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { tearDownEach(); }

    void onlySetsAskingAreWatched();
    void burstsGiveOneRunEach();
    void tooFewWatchesWatchPartOfTheTree();

private:
    SyncSet watchedSet() const;
    // A change while the set is watched: then the watch takes it in, and the time moves on.
    void change(const std::function<void()> &step, int secondsAfter);

    QTemporaryDir m_dir;
    QString m_source;
    QString m_destination;
    ChangeStarts *m_changes = nullptr;
};

void TestChangeStarts::init()
{
    setUpEach();
    m_source = m_dir.path() + QStringLiteral("/source-%1/").arg(QTest::currentTestFunction());
    m_destination = m_dir.path() + QStringLiteral("/destination-%1/").arg(QTest::currentTestFunction());
    makeTree(m_source);
    QDir().mkpath(m_destination);
    gSettings.enabled = true;
    // No scheduled run comes while the test moves the clock on.
    gSettings.timing.recursiveMinutes = 24 * 60;
    gSettings.advanced.quietSeconds = QuietSeconds;
    gSettings.copyChangedOnly = false;
}

SyncSet TestChangeStarts::watchedSet() const
{
    return SyncSet{.id = 1,
                   .source = m_source,
                   .destination = m_destination,
                   .includeSubfolders = true,
                   .copySoonAfterChange = true};
}

void TestChangeStarts::change(const std::function<void()> &step, int secondsAfter)
{
    step();
    SourceTreeWatch *watch = m_changes->watchOf(watchedSet());
    QVERIFY(watch);
    watch->readChanges();
    clock->advanceSeconds(secondsAfter);
    m_changes->quietPeriodOf(watchedSet())->check();
}

void TestChangeStarts::onlySetsAskingAreWatched()
{
    SyncSet other = watchedSet();
    other.id = 2;
    other.copySoonAfterChange = false;
    other.destination = m_destination + QStringLiteral("other/");
    gSyncSets = {watchedSet(), other};
    Form1 &f = makeForm();
    m_changes = &f.autoStarts().changeStarts();
    QCOMPARE(m_changes->watchedSets(), QList<SyncSet>{watchedSet()});
    // The top and its 50 folders.
    QCOMPARE(m_changes->watchOf(watchedSet())->watchedFolders(), 51);

    // Automatic runs off: nothing is watched; on again: watched again.
    gSettings.enabled = false;
    f.autoStarts().applySettings();
    QVERIFY(m_changes->watchedSets().isEmpty());
    gSettings.enabled = true;
    f.autoStarts().applySettings();
    QCOMPARE(m_changes->watchedSets(), QList<SyncSet>{watchedSet()});
}

void TestChangeStarts::burstsGiveOneRunEach()
{
    gSyncSets = {watchedSet()};
    Form1 &f = makeForm(realSyncRunner());
    m_changes = &f.autoStarts().changeStarts();
    QSignalSpy started(&f.syncCommand(), &SyncCommand::started);
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);
    int runs = 0;
    const auto quietPeriodEnds = [&] {
        // A second short of the quiet time after the burst's last change: no run yet.
        clock->advanceSeconds(QuietSeconds - 11);
        m_changes->quietPeriodOf(watchedSet())->check();
        QCOMPARE(started.size(), runs);
        clock->advanceSeconds(1);
        m_changes->quietPeriodOf(watchedSet())->check();
        QCOMPARE(started.size(), ++runs);
        QVERIFY(waitForRunEnd(finished));
        finished.clear();
        QCOMPARE(uncopied(m_source, m_destination), QStringList());
        QCOMPARE(f.syncCommand().lastTrigger(), SyncTrigger::SourceChanged);
        // The run's reading is no change.
        m_changes->watchOf(watchedSet())->readChanges();
        QVERIFY(!m_changes->quietPeriodOf(watchedSet())->isWaiting());
    };

    // Burst 1: files in three folders, a folder made with a file in it, then a file in it once
    // it is watched. Each change comes 10 s after the one before.
    change([&] { writeFile(m_source + "f0/s0/a.txt", "changed"); }, 10);
    change([&] { writeFile(m_source + "f5/s3/new.txt", "new"); }, 10);
    change([&] { QVERIFY(QDir().mkpath(m_source + "f9/made/deeper")); }, 10);
    change([&] { writeFile(m_source + "f9/made/deeper/b.txt", "in a new folder"); }, 10);
    change([&] { writeFile(m_source + "top.txt", "at the top"); }, 10);
    quietPeriodEnds();

    // Burst 2: a folder renamed, a folder made inside the renamed one.
    change([&] { QVERIFY(QDir().rename(m_source + "f3", m_source + "f3-renamed")); }, 10);
    change([&] { QVERIFY(QDir().mkpath(m_source + "f3-renamed/s1/inner")); }, 10);
    quietPeriodEnds();

    // Burst 3: files in folders the watch took in during the bursts before: under the renamed
    // folder's new folder, and under the folder made in burst 1.
    change([&] { writeFile(m_source + "f3-renamed/s1/inner/c.txt", "under the renamed folder"); }, 10);
    change([&] { writeFile(m_source + "f9/made/deeper/b.txt", "again"); }, 10);
    quietPeriodEnds();

    // Burst 4: a folder moved out of the source; a file written in it afterwards is no change.
    change([&] { QVERIFY(QDir().rename(m_source + "f7", m_dir.path() + "/f7-out")); }, 10);
    quietPeriodEnds();
    change([&] { writeFile(m_dir.path() + "/f7-out/s0/x.txt", "outside"); }, QuietSeconds * 3);
    QCOMPARE(started.size(), runs);
    QVERIFY(!m_changes->quietPeriodOf(watchedSet())->isWaiting());
    // Each run of a source changed copies only what changed: the whole tree into the empty
    // destination first, then the renamed folder's four files, then the two files written.
    QStringList copied;
    for (const QString &line : config->logLines().filter(QStringLiteral(" file(s) unchanged")))
        copied << line.section(QStringLiteral(" - "), -1).section(QLatin1Char(' '), 0, 0);
    QCOMPARE(copied, (QStringList{"43", "4", "2", "0"}));
}

void TestChangeStarts::tooFewWatchesWatchPartOfTheTree()
{
    // The limit is a user namespace's own: the test runs itself again in one of its own.
    const QByteArray limit = qgetenv(qPrintable(LowLimitVariable));
    if (limit.isEmpty()) {
        QProcess inside;
        inside.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(LowLimitVariable, QStringLiteral("20"));
        inside.setProcessEnvironment(environment);
        inside.start(QStringLiteral("unshare"),
                     {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("sh"),
                      QStringLiteral("-c"),
                      QStringLiteral("echo 20 >/proc/sys/user/max_inotify_watches || exit 77; exec \"$0\" "
                                     "tooFewWatchesWatchPartOfTheTree"),
                      QCoreApplication::applicationFilePath()});
        if (!inside.waitForFinished(120000))
            QFAIL("the test in a user namespace did not end");
        if (inside.exitCode() == 77 || inside.error() == QProcess::FailedToStart)
            QSKIP("no user namespace of its own here (unshare --user), or its watch limit cannot be set");
        QCOMPARE(inside.exitCode(), 0);
        return;
    }

    gSyncSets = {watchedSet()};
    Form1 &f = makeForm();
    m_changes = &f.autoStarts().changeStarts();
    SourceTreeWatch *watch = m_changes->watchOf(watchedSet());
    QVERIFY(watch);
    QVERIFY(watch->isPartial());
    // Parents first: the top and the ten folders below it are watched, some of theirs not.
    // (The program may hold a watch or two of its own.)
    const int watched = watch->watchedFolders();
    QVERIFY2(watched >= 11 && watched <= limit.toInt(), qPrintable(QString::number(watched)));
    QStringList parentsFirst{m_source};
    for (int i = 0; i < 10; ++i)
        parentsFirst << m_source + QStringLiteral("f%1/").arg(i);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 4; ++j)
            parentsFirst << m_source + QStringLiteral("f%1/s%2/").arg(i).arg(j);
    const QString notice = ChangeStarts::partialWatchText(watchedSet(), watched, parentsFirst.at(watched));
    QCOMPARE(notifications, (QList<QPair<QString, QString>>{{ChangeStarts::partialWatchSummary(), notice}}));
    QCOMPARE(config->logLines().filter(notice).size(), 1);

    // A change in a watched folder counts, one in a folder left out does not.
    QuietPeriod *quiet = m_changes->quietPeriodOf(watchedSet());
    writeFile(m_source + "f9/s3/b.txt", "left out");
    watch->readChanges();
    QVERIFY(!quiet->isWaiting());
    writeFile(m_source + "f9/b.txt", "watched");
    watch->readChanges();
    QVERIFY(quiet->isWaiting());
    // More folders made find no watch either: no second notice.
    QVERIFY(QDir().mkpath(m_source + "f0/more"));
    watch->readChanges();
    QCOMPARE(notifications.size(), 1);
    QCOMPARE(config->logLines().filter(notice).size(), 1);
}

QTEST_MAIN(TestChangeStarts)
#include "test_changestarts.moc"
