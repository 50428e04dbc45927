#include "synchronizer.h"
#include "syncpreview.h"
#include "synctestsupport.h"
#include "treesnapshot.h"

#include <QTest>

#include <utility>

// A set that keeps revisions never replaces a file, whatever appears at a name after the
// names were chosen; and a copy that an earlier run made read-only stays the program's to
// replace.
class TestSynchronizerRevisions : public QObject
{
    Q_OBJECT

private slots:
    // Something takes the chosen name between the listing of the destination and the copy
    // (another program, or a file system that ignores letter case): it keeps it, and the
    // copy takes the next revision name.
    void nameTakenAfterTheListingIsKept_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a link") << QStringLiteral("link");
    }
    void nameTakenAfterTheListingIsKept()
    {
        QFETCH(QString, inTheWay);
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("src/a.txt"), "new a");
        dirs.file(QStringLiteral("src/b.txt"), "new b");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        const QString elsewhere = dirs.file(QStringLiteral("elsewhere.txt"), "elsewhere");
        dirs.file(QStringLiteral("dst/b.txt"), "old b");
        ScriptedSyncHost host;
        host.onCurrentFile = [&](const QString &file) {
            if (file != source)
                return;
            if (inTheWay == QLatin1String("file"))
                dirs.file(QStringLiteral("dst/a.txt"), "someone else's");
            else if (inTheWay == QLatin1String("folder"))
                dirs.folder(QStringLiteral("dst/a.txt"));
            else
                QFile::link(elsewhere, destination + QStringLiteral("a.txt"));
        };
        const SyncOutcome outcome =
            synchronizeSets({makeSet(dirs.folder(QStringLiteral("src")), destination, true)},
                            settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(host.destinations, (QStringList{destination + QStringLiteral("a.txt"),
                                                 destination + QStringLiteral("b_2.txt")}));
        QCOMPARE(SyncFolders::entries(destination),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("b.txt"),
                              QStringLiteral("b_2.txt")}));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")), QByteArray("new a"));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("b_2.txt")), QByteArray("new b"));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("b.txt")), QByteArray("old b"));
        if (inTheWay == QLatin1String("file"))
            QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("someone else's"));
        else if (inTheWay == QLatin1String("folder"))
            QVERIFY(QFileInfo(destination + QStringLiteral("a.txt")).isDir());
        else
            QCOMPARE(QFileInfo(destination + QStringLiteral("a.txt")).symLinkTarget(), elsewhere);
        QCOMPARE(SyncFolders::read(elsewhere), QByteArray("elsewhere"));
    }

    // A source file named like a revision (a_2.txt beside a.txt) is a file of its own: a
    // change to a.txt that makes it look like the copy of a_2.txt (the same size and time,
    // as files unpacked together have) is still copied, as a revision that passes by that
    // name; nothing is copied where nothing changed.
    void fileNamedLikeARevisionIsNoCopyOfAnother()
    {
        SyncFolders dirs;
        const QString a = dirs.file(QStringLiteral("src/a.txt"), "old a");
        const QString other = dirs.file(QStringLiteral("src/a_2.txt"), "other");
        QVERIFY(setModified(a, 1683356000, 0));
        QVERIFY(setModified(other, 1683356889, 0));
        const QString destination = dirs.folder(QStringLiteral("dst"));
        SettingsRecord settings = settingsWithoutWarnings();
        settings.copyChangedOnly = true;
        const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("src")), destination, true)};
        ScriptedSyncHost host;
        QCOMPARE(synchronizeSets(sets, settings, host).files.copied, 2);
        QCOMPARE(synchronizeSets(sets, settings, host).files.copied, 0);

        dirs.file(QStringLiteral("src/a.txt"), "new a");
        QVERIFY(setModified(a, 1683356889, 0));
        const SyncOutcome outcome = synchronizeSets(sets, settings, host);
        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(outcome.files.copied, 1);
        QCOMPARE(
            SyncFolders::entries(destination),
            (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt"), QStringLiteral("a_3.txt")}));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")), QByteArray("other"));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_3.txt")), QByteArray("new a"));
    }

    // A file listed twice (it matches two inclusion patterns) is copied twice to the same
    // place: also when its name was taken after the listing and the copy went elsewhere.
    void fileListedTwiceFollowsItsFirstCopy()
    {
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("src/a.txt"), "new a");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        ScriptedSyncHost host;
        bool first = true;
        host.onCurrentFile = [&](const QString &) {
            if (std::exchange(first, false))
                dirs.file(QStringLiteral("dst/a.txt"), "someone else's");
        };
        const SyncOutcome outcome = synchronizeSets(
            {makeSet(dirs.folder(QStringLiteral("src")), destination, true, QStringLiteral("*.txt;a*"))},
            settingsWithoutWarnings(), host);

        QCOMPARE(outcome.end.outcome, Outcome::Success);
        QCOMPARE(host.sources, (QStringList{source, source}));
        QCOMPARE(SyncFolders::entries(destination),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("a_2.txt")}));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a.txt")), QByteArray("someone else's"));
        QCOMPARE(SyncFolders::read(destination + QStringLiteral("a_2.txt")), QByteArray("new a"));
    }

    // The copy of a read-only source keeps its bits and is read-only too; the next run
    // still brings it up to date, through a folder set and a file set alike.
    void readOnlySourceIsCopiedOnEveryRun_data()
    {
        QTest::addColumn<bool>("folderSet");
        QTest::newRow("folder set") << true;
        QTest::newRow("file set") << false;
    }
    void readOnlySourceIsCopiedOnEveryRun()
    {
        QFETCH(bool, folderSet);
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("src/a.txt"), "first");
        const QString destination = dirs.folder(QStringLiteral("dst"));
        const QString copy = destination + QStringLiteral("a.txt");
        const QList<SyncSet> sets{folderSet ? makeSet(dirs.folder(QStringLiteral("src")), destination)
                                            : makeSet(source, copy)};
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        for (const QByteArray &content : {QByteArray("first"), QByteArray("second"), QByteArray("third")}) {
            QVERIFY(QFile::setPermissions(source, readOnly | QFile::WriteOwner));
            dirs.file(QStringLiteral("src/a.txt"), content);
            QVERIFY(QFile::setPermissions(source, readOnly));
            ScriptedSyncHost host;
            const SyncOutcome outcome = synchronizeSets(sets, settingsWithoutWarnings(), host);
            QCOMPARE(outcome.end.outcome, Outcome::Success);
            QCOMPARE(SyncFolders::read(copy), content);
            QCOMPARE(QFile::permissions(copy) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     readOnly);
        }
    }

    // A set whose destination folder is its source folder, under any name, would copy its
    // own copies on every run (with revisions the files double each time): it copies
    // nothing, fails with a reason, and the next set still runs.
    void sourceFolderAsDestinationCopiesNothing_data()
    {
        QTest::addColumn<QString>("destination"); // relative to the temporary folder
        QTest::addColumn<bool>("revisions");
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("the same text, revisions") << "src/" << true << false;
        QTest::newRow("the same text, overwriting") << "src/" << false << false;
        QTest::newRow("without the slash") << "src" << true << false;
        QTest::newRow("through a dot") << "src/./" << true << false;
        QTest::newRow("through a link") << "link/" << true << false;
        QTest::newRow("dry run") << "src/" << true << true;
    }
    void sourceFolderAsDestinationCopiesNothing()
    {
        QFETCH(QString, destination);
        QFETCH(bool, revisions);
        QFETCH(bool, dryRun);
        SyncFolders dirs;
        dirs.file(QStringLiteral("src/a.txt"), "a");
        dirs.file(QStringLiteral("src/b.txt"), "b");
        dirs.file(QStringLiteral("other/c.txt"), "c");
        const QString source = dirs.folder(QStringLiteral("src"));
        QVERIFY(QFile::link(dirs.path(QStringLiteral("src")), dirs.path(QStringLiteral("link"))));
        const QList<SyncSet> sets{
            makeSet(source, dirs.path(destination), revisions),
            makeSet(dirs.folder(QStringLiteral("other")), dirs.folder(QStringLiteral("dst")))};
        SyncPreviewStub preview;
        for (int run = 0; run < 3; ++run) {
            ScriptedSyncHost host;
            const SyncOutcome outcome =
                synchronizeSets(sets, settingsWithoutWarnings(), host, nullptr, dryRun ? &preview : nullptr);
            QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
            QCOMPARE(outcome.failures.size(), 1);
            QCOMPARE(outcome.failures.first().source, source);
            QVERIFY2(outcome.failures.first().reason.contains(QStringLiteral("the same folder")),
                     qPrintable(outcome.failures.first().reason));
            QCOMPARE(host.sources,
                     dryRun ? QStringList() : QStringList{dirs.path(QStringLiteral("other/c.txt"))});
        }
        QCOMPARE(SyncFolders::entries(source),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    }

private:
    class SyncPreviewStub : public SyncPreview
    {
        void beginSet(int, const SyncSet &) override {}
        void showPlan(const SetPlan &, const QList<CopyResult> &) override {}
    };
};

QTEST_GUILESS_MAIN(TestSynchronizerRevisions)
#include "test_synchronizer_revisions.moc"
