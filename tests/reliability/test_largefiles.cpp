#include "destinationkinds.h"
#include "recordingpreview.h"
#include "reliabilitysupport.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "synctestsupport.h"

#include <QTest>

#include <unistd.h>

namespace {

constexpr qint64 FiveGiB = 5LL << 30;
const QString TooLarge =
    QStringLiteral("the file system of the destination holds no file larger than 4294967295 bytes: ");

enum class SetShape { File, Folder, Tree };

// A sparse file of size: it takes no room on the source's disk.
QString sparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

} // namespace

Q_DECLARE_METATYPE(SetShape)

// FAT holds no file of 4 GiB or more, and its drivers refuse one only once 4 GiB are
// written (fusefat with "Operation not permitted"). A run refuses such a file before its
// copy, with that reason, and a dry run foresees it; the file needs no room there, the
// other files of the set are copied, and nothing of the refused one is left behind.
// Other file systems take it.
class TestLargeFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileTooLargeForFatIsRefused_data()
    {
        QTest::addColumn<DestinationKind>("kind");
        QTest::addColumn<SetShape>("shape");
        QTest::addColumn<bool>("refused");
        QTest::newRow("FAT, a file set") << DestinationKind::Fat << SetShape::File << true;
        QTest::newRow("FAT, a folder set") << DestinationKind::Fat << SetShape::Folder << true;
        QTest::newRow("FAT, a tree set") << DestinationKind::Fat << SetShape::Tree << true;
        QTest::newRow("exFAT, a folder set") << DestinationKind::Exfat << SetShape::Folder << false;
    }
    void fileTooLargeForFatIsRefused()
    {
        QFETCH(DestinationKind, kind);
        QFETCH(SetShape, shape);
        QFETCH(bool, refused);
        SKIP_UNLESS_ROOT();
        if (const QString tool = missingTool(kind); !tool.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
        ScratchMount mount;
        QVERIFY2(mountDestination(mount, kind), qPrintable(mount.lastError()));
        SyncFolders dirs;
        const QString below = shape == SetShape::Tree ? QStringLiteral("sub/") : QString();
        const QString film =
            sparseFile(dirs.folder(QStringLiteral("src/") + below) + QStringLiteral("film.mkv"), FiveGiB);
        dirs.file(QStringLiteral("src/") + below + QStringLiteral("notes.txt"), "notes");
        const QString destination = mount.folder();
        SyncSet set = shape == SetShape::File   ? makeSet(film, destination)
                      : shape == SetShape::Tree ? treeSet(dirs.folder(QStringLiteral("src")), destination)
                                                : makeSet(dirs.folder(QStringLiteral("src")), destination);
        const QString filmCopy = destination + below + QStringLiteral("film.mkv");
        // The warnings stay on: a refused file asks for no room, so no question comes.
        SettingsRecord settings;
        ScriptedSyncHost host;

        RecordingPreview preview;
        const Outcome foreseen = synchronizeSets({set}, settings, host, nullptr, &preview).end.outcome;
        if (!refused) {
            // The image is far smaller than the file: the run stops at the room it needs.
            QVERIFY(!preview.failingReasons.contains(TooLarge + filmCopy));
            QCOMPARE(host.questions.size(), 1);
            QVERIFY(host.questions.first().contains(QStringLiteral("does not have enough available space")));
            return;
        }
        QCOMPARE(foreseen, Outcome::FilesFailed);
        QCOMPARE(host.questions, QStringList());
        QCOMPARE(preview.failing, QStringList{film + QStringLiteral(" -> ") + filmCopy});
        QCOMPARE(preview.failingReasons, QStringList{TooLarge + filmCopy});

        const SyncOutcome outcome = synchronizeSets({set}, settings, host);
        QCOMPARE(host.questions, QStringList());
        QCOMPARE(outcome.end.outcome, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), 1);
        QCOMPARE(outcome.failures.first().reason, TooLarge + filmCopy);
        QCOMPARE(outcome.files.copied, shape == SetShape::File ? 0 : 1);
        const QStringList expected =
            shape == SetShape::File ? QStringList() : QStringList{QStringLiteral("notes.txt")};
        QCOMPARE(SyncFolders::entries(destination + below), expected);
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestLargeFiles)
#include "test_largefiles.moc"
