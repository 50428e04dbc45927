#include "nativepaths.h"
#include "runrecord.h"
#include "synchronizer.h"
#include "syncpreview.h"
#include "synctestsupport.h"
#include "tempconfig.h"

#include <QTest>

#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What a source holds that is not a file is named as not copied, with what it is, wherever a
// run's result is shown; it never fails the run. Names are shown on one line each.
class TestSynchronizerOmissions : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_config.emplace(); }
    void cleanup() { m_config.reset(); }

    void entriesThatAreNoFilesAreNamed_data();
    void entriesThatAreNoFilesAreNamed();
    void controlCharactersShowEscaped_data();
    void controlCharactersShowEscaped();

private:
    std::optional<TempConfig> m_config;
};

namespace {

// Makes an entry of the kind named at path.
void makeEntry(const QString &kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    bool made = false;
    if (kind == QStringLiteral("a named pipe")) {
        made = ::mkfifo(native.constData(), 0600) == 0;
    } else if (kind == QStringLiteral("a socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, native.constData(), sizeof address.sun_path);
        made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
    } else if (kind == QStringLiteral("a link to nothing")) {
        made = ::symlink("nowhere", native.constData()) == 0;
    } else if (kind == QStringLiteral("a link that leads back to itself")) {
        made = ::symlink(native.constData(), native.constData()) == 0;
    } else if (kind == QStringLiteral("a link to a named pipe")) {
        made = ::mkfifo((native + ".pipe").constData(), 0600) == 0 &&
               ::symlink((native + ".pipe").constData(), native.constData()) == 0;
    }
    if (!made)
        qFatal("cannot make %s at %s", qPrintable(kind), native.constData());
}

} // namespace

void TestSynchronizerOmissions::entriesThatAreNoFilesAreNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("dryRun");
    for (const bool tree : {false, true}) {
        const char *shape = tree ? "in a tree's subfolder" : "in a folder";
        for (const char *kind : {"a named pipe", "a socket", "a link to nothing",
                                 "a link that leads back to itself", "a link to a named pipe"})
            QTest::addRow("%s, %s", kind, shape) << QString::fromLatin1(kind) << tree << false;
        QTest::addRow("a named pipe, %s, dry run", shape) << QStringLiteral("a named pipe") << tree << true;
    }
}

void TestSynchronizerOmissions::entriesThatAreNoFilesAreNamed()
{
    QFETCH(QString, kind);
    QFETCH(bool, tree);
    QFETCH(bool, dryRun);
    SyncFolders dirs;
    const QString source = dirs.folder(QStringLiteral("src"));
    const QString folder = tree ? dirs.folder(QStringLiteral("src/sub")) : source;
    dirs.file(QStringLiteral("src/sub/b.txt"), "b");
    dirs.file(QStringLiteral("src/a.txt"), "a");
    const QString entry = folder + QStringLiteral("odd");
    makeEntry(kind, entry);
    const QString destination = dirs.folder(QStringLiteral("dst"));
    const SyncSet set = tree ? treeSet(source, destination) : makeSet(source, destination);

    ScriptedSyncHost host;
    const QString logFile = m_config->enableLogging();
    struct NoPreview : SyncPreview {
        void beginSet(int, const SyncSet &) override {}
        void showPlan(const SetPlan &, const QList<CopyResult> &) override {}
        void showRemovals(const QStringList &) override {}
    } preview;
    const SyncOutcome outcome =
        synchronizeSets({set}, settingsWithoutWarnings(), host, nullptr, dryRun ? &preview : nullptr);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.value(0).reason));
    QCOMPARE(outcome.end.outcome, Outcome::Success);
    const QString line = QStringLiteral("Not copied: ") + entry + QStringLiteral(" - ") + kind;
    QStringList told;
    for (const FolderLeftOut &file : outcome.filesLeftOut)
        told.append(fileLeftOutText(file));
    // A link's own pipe lies beside it and is told of too.
    QCOMPARE(told.filter(entry + QStringLiteral(" ")), QStringList{line});
    QVERIFY(outcomeDetails(outcome).contains(line));
    if (!dryRun) {
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(destination + (tree ? QStringLiteral("sub/odd") : QStringLiteral("odd"))));
        QVERIFY(runHistoryEntry(outcome, {}, {}, RunTrigger::Button).failedFiles.contains(line));
        logOutcome(outcome);
        QVERIFY(m_config->logLines().filter(line).size() == 1);
    }
}

void TestSynchronizerOmissions::controlCharactersShowEscaped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a newline") << QStringLiteral("two\nlines") << QStringLiteral("two\\nlines");
    QTest::newRow("a tab and a return") << QStringLiteral("a\tb\r") << QStringLiteral("a\\tb\\r");
    QTest::newRow("an escape") << QStringLiteral("\x1b[31mred") << QStringLiteral("\\x1b[31mred");
    QTest::newRow("a delete") << QStringLiteral("del\x7f") << QStringLiteral("del\\x7f");
    QTest::newRow("plain") << QStringLiteral("plain name") << QStringLiteral("plain name");
}

// A name is shown on one line, whatever it holds, in every list a run's result is told in.
void TestSynchronizerOmissions::controlCharactersShowEscaped()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(displayedPath(QStringLiteral("/d/") + name), QStringLiteral("/d/") + shown);
    const CopyResult failure{QStringLiteral("/s/") + name, QStringLiteral("/d/") + name,
                             QStringLiteral("why")};
    QCOMPARE(failedCopyLogText(failure), QStringLiteral("Could not copy /s/%1 to /d/%1 - why").arg(shown));
    QCOMPARE(fileLeftOutText({QStringLiteral("/s/") + name, QStringLiteral("a named pipe")}),
             QStringLiteral("Not copied: /s/%1 - a named pipe").arg(shown));
}

QTEST_GUILESS_MAIN(TestSynchronizerOmissions)
#include "test_synchronizer_omissions.moc"
