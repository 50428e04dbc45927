#include "faultinjection.h"
#include "filecopier.h"
#include "foldertraits.h"
#include "previoussaves.h"
#include "rawfiles.h"
#include "reliabilitysupport.h"
#include "runrecord.h"
#include "scriptedmessageboxes.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "synchronizer.h"
#include "syncset.h"
#include "synctestsupport.h"
#include "tempconfig.h"
#include "testseams.h"

#include <QTest>

#include <cstring>

namespace {

const QStringList names{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};
const QString failing = QStringLiteral("b.bin");

QByteArray content(const QString &name, quint32 generation)
{
    return sampleBytes(qsizetype(600) << 10, quint32(name.at(0).unicode()) * 100 + generation);
}

QString reasonText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// source/ holds the second generation of every file, backup/ the copies of the first.
struct CopiedFolders {
    CopiedFolders()
    {
        for (const QString &name : names) {
            dirs.file(QStringLiteral("source/") + name, content(name, 2));
            dirs.file(QStringLiteral("backup/") + name, content(name, 1));
        }
    }
    SyncFolders dirs;
    QString source = dirs.folder(QStringLiteral("source"));
    QString destination = dirs.folder(QStringLiteral("backup"));
};

} // namespace

Q_DECLARE_METATYPE(CopyMethod)

#define SKIP_UNLESS_FAULTS_INJECTABLE()                                                                      \
    do {                                                                                                     \
        if (!FaultInjection::available())                                                                    \
            QSKIP("needs libfiu's fiu_posix_preload.so in LD_PRELOAD (Debian package fiu-utils)");           \
    } while (false)

// Read, write, sync, close and rename errors, injected with libfiu where the copier and the
// safe save call libc: each failed copy is reported by name and the run goes on, the
// earlier copy stays whole; a failed save keeps the previous file and is reported.
class TestIoFaults : public QObject
{
    Q_OBJECT

private slots:
    // The faults below strike where no real close could fail (the test folder's disk).
    void initTestCase() { checkEveryClose(true); }
    void cleanupTestCase() { checkEveryClose(false); }
    void cleanup() { limitCopyMethods(CopyMethod::Clone); }

    // A failed copy leaves the destination as it was: the earlier copy whole, or no file
    // at all where there was none (a copy to a new name takes another way through the
    // copier, so both are tried).
    void failedCopyLeavesTheDestinationAsItWas_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<int>("error");
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<bool>("earlierCopy");
        for (const bool earlier : {true, false}) {
            const char *what = earlier ? "over an earlier copy" : "to a new name";
            QTest::addRow("source cannot be opened, %s", what)
                << QByteArray("posix/io/oc/open") << EACCES << CopyMethod::Clone << earlier;
            QTest::addRow("read error, %s", what)
                << QByteArray("posix/io/rw/read") << EIO << CopyMethod::ReadWrite << earlier;
            QTest::addRow("write error, %s", what)
                << QByteArray("posix/io/rw/write") << EIO << CopyMethod::ReadWrite << earlier;
            QTest::addRow("write finds the disk full, %s", what)
                << QByteArray("posix/io/rw/write") << ENOSPC << CopyMethod::ReadWrite << earlier;
            QTest::addRow("close reports a lost write, %s", what)
                << QByteArray("posix/io/oc/close") << EIO << CopyMethod::Clone << earlier;
        }
    }
    void failedCopyLeavesTheDestinationAsItWas()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        QFETCH(QByteArray, point);
        QFETCH(int, error);
        QFETCH(CopyMethod, method);
        QFETCH(bool, earlierCopy);
        limitCopyMethods(method);
        const CopiedFolders folders;
        const QString &source = folders.source;
        const QString &destination = folders.destination;
        QStringList entries = names;
        if (!earlierCopy) {
            QVERIFY(QFile::remove(destination + failing));
            entries.removeOne(failing);
        }

        // The fault strikes only while b.bin is copied.
        const FaultOffAtEnd off(point.constData());
        ScriptedSyncHost host;
        host.onCurrentFile = [&](const QString &file) {
            if (file.endsWith(failing))
                FaultInjection::enable(point.constData(), error);
            else
                FaultInjection::disable(point.constData());
        };
        const SyncOutcome outcome =
            synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host);
        FaultInjection::disable(point.constData());

        QCOMPARE(outcome.code, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), 1);
        QCOMPARE(outcome.failures.first().source, source + failing);
        QCOMPARE(outcome.failures.first().destination, destination + failing);
        QVERIFY2(outcome.failures.first().reason.contains(reasonText(error)),
                 qPrintable(outcome.failures.first().reason));
        QCOMPARE(host.sources.size(), names.size()); // the run went on after the failure
        QCOMPARE(SyncFolders::entries(destination), entries);
        for (const QString &name : entries)
            QCOMPARE(SyncFolders::read(destination + name), content(name, name == failing ? 1 : 2));
    }

    // Copies are put in place in batches once their data is on the disk: where that fails,
    // every copy of the batch fails by name, and each earlier copy stays whole.
    void failedPlacementLeavesTheDestinationsAsTheyWere()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        const CopiedFolders folders;
        const FaultOffAtEnd off("posix/io/dir/rename");
        FaultInjection::enable("posix/io/dir/rename", EIO);
        ScriptedSyncHost host;
        const SyncOutcome outcome =
            synchronizeSets({makeSet(folders.source, folders.destination)}, settingsWithoutWarnings(), host);
        FaultInjection::disable("posix/io/dir/rename");

        QCOMPARE(outcome.code, Outcome::FilesFailed);
        QCOMPARE(outcome.failures.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(outcome.failures.at(i).destination, folders.destination + names.at(i));
            QVERIFY2(outcome.failures.at(i).reason.contains(reasonText(EIO)),
                     qPrintable(outcome.failures.at(i).reason));
        }
        QCOMPARE(outcome.files.copied, 0);
        QCOMPARE(SyncFolders::entries(folders.destination), names);
        for (const QString &name : names)
            QCOMPARE(SyncFolders::read(folders.destination + name), content(name, 1));
    }

    // A disk that fails while it is read: the drive check asks whether to go on; going on,
    // the source folder cannot be listed to its end, which stops the run with the error.
    // A folder read only in part is never taken for one with fewer files.
    void failingFolderReadsStopTheRun_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("outcome");
        QTest::newRow("answer No to the drive error") << false << Outcome::DriveCheckDeclined;
        QTest::newRow("answer Yes to the drive error") << true << int(ErrorNumber::DeviceIo);
    }
    void failingFolderReadsStopTheRun()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        QFETCH(bool, goOn);
        QFETCH(int, outcome);
        const CopiedFolders folders;
        const QString &source = folders.source;
        const QString &destination = folders.destination;
        ScriptedSyncHost host;
        host.defaultAnswer = goOn;
        SyncOutcome result;
        {
            const FaultOffAtEnd off("posix/io/dir/readdir");
            FaultInjection::enable("posix/io/dir/readdir", EIO);
            result = synchronizeSets({makeSet(source, destination)}, settingsWithoutWarnings(), host);
        }
        QCOMPARE(result.code, outcome);
        QCOMPARE(host.questions, QStringList{driveErrorQuestionText});
        QCOMPARE(host.errors.size(), goOn ? 1 : 0);
        QVERIFY(host.sources.isEmpty());
        for (const QString &name : names)
            QCOMPARE(SyncFolders::read(destination + name), content(name, 1));
    }

    // Short reads and writes are legal; the copy and the saved file must still be whole.
    void shortReadsAndWritesMakeWholeCopies_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::newRow("short reads") << QByteArray("posix/io/rw/read/reduce");
        QTest::newRow("short writes") << QByteArray("posix/io/rw/write/reduce");
    }
    void shortReadsAndWritesMakeWholeCopies()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        QFETCH(QByteArray, point);
        limitCopyMethods(CopyMethod::ReadWrite);
        TempConfig config;
        ScriptedMessageBoxes boxes;
        SyncFolders dirs;
        const QString source = dirs.file(QStringLiteral("source.bin"), content(names[0], 3));
        const QList<SyncSet> sets{makeSet(dirs.folder(QStringLiteral("source")),
                                          dirs.folder(QStringLiteral("backup")), true,
                                          QStringLiteral("*.txt;*.doc"))};
        RunError copied;
        qint32 saved = -1;
        {
            const FaultOffAtEnd off(point.constData());
            FaultInjection::enableShortening(point.constData());
            copied = copyFile(source, dirs.path(QStringLiteral("copy.bin")));
            saved = saveSyncSets(sets);
        }
        QCOMPARE(copied.number, 0);
        QCOMPARE(SyncFolders::read(dirs.path(QStringLiteral("copy.bin"))), content(names[0], 3));
        QCOMPARE(saved, 0);
        QList<SyncSet> loaded;
        QCOMPARE(loadSyncSets(loaded), 0);
        QCOMPARE(loaded, sets);
        QVERIFY(boxes.shown().isEmpty());
    }

    // A read error in the settings file is no end of it: what was read is not the whole
    // file, and a value saved over it would take the place of all the others.
    // An old revision the rules let go of that cannot be removed is no file not copied:
    // the set's copies are whole, the set is complete, and the history keeps the removal
    // apart from the failed copies.
    void failedRemovalIsNoFailedCopy()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        const CopiedFolders folders;
        SyncSet set = makeSet(folders.source, folders.destination, true);
        set.keepRevisionsAtMost = 1;
        const FaultOffAtEnd off("posix/io/dir/unlink");
        FaultInjection::enable("posix/io/dir/unlink", EPERM);
        ScriptedSyncHost host;
        const SyncOutcome outcome = synchronizeSets({set}, settingsWithoutWarnings(), host);
        FaultInjection::disable("posix/io/dir/unlink");

        QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.value(0).reason));
        QCOMPARE(outcome.code, Outcome::Success);
        QCOMPARE(outcome.failedRemovals.size(), names.size());
        QVERIFY(outcome.failedRemovals.first().reason.contains(reasonText(EPERM)));
        QCOMPARE(outcome.sets.size(), 1);
        QVERIFY(outcome.sets.first().complete);
        const RunHistoryEntry entry = runHistoryEntry(outcome, {}, {}, RunTrigger::Button);
        QCOMPARE(entry.failed, 0);
        QCOMPARE(entry.failedFiles, QStringList());
        QCOMPARE(entry.failedRemovals.size(), names.size());
        QVERIFY(
            entry.failedRemovals.first().startsWith(QStringLiteral("Could not remove the old revision ")));
        for (const QString &name : names)
            QCOMPARE(SyncFolders::read(folders.destination + name), content(name, 1));
    }

    void readErrorKeepsTheSettingsFile()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        TempConfig config;
        QCOMPARE(saveSetting(QStringLiteral("timrecm"), qint32(20)), 0);
        QCOMPARE(saveSetting(QStringLiteral("advevfi"), QStringLiteral("/var/log/folvex.log")), 0);
        const QByteArray before = TempConfig::readFile(config.settingsFile());
        int saved = 0;
        {
            const FaultOffAtEnd off("posix/io/rw/read");
            FaultInjection::enable("posix/io/rw/read", EIO);
            saved = saveSetting(QStringLiteral("folvexe"), true);
        }
        QCOMPARE(saved, int(ErrorNumber::DeviceIo));
        QCOMPARE(TempConfig::readFile(config.settingsFile()), before);
    }

    void failedSaveKeepsThePreviousFiles_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("number");
        QTest::newRow("write finds the disk full") << QByteArray("posix/io/rw/write") << ENOSPC << 61;
        QTest::newRow("write error") << QByteArray("posix/io/rw/write") << EIO << 57;
        QTest::newRow("sync error") << QByteArray("posix/io/sync/fsync") << EIO << 57;
        QTest::newRow("close error") << QByteArray("posix/io/oc/close") << EIO << 57;
        QTest::newRow("rename error") << QByteArray("posix/io/dir/rename") << EIO << 57;
    }
    void failedSaveKeepsThePreviousFiles()
    {
        SKIP_UNLESS_FAULTS_INJECTABLE();
        QFETCH(QByteArray, point);
        QFETCH(int, error);
        QFETCH(int, number);
        TempConfig config;
        ScriptedMessageBoxes boxes;
        PreviousSaves previous(config);
        previous.save();
        if (QTest::currentTestFailed())
            return;
        {
            const FaultOffAtEnd off(point.constData());
            FaultInjection::enable(point.constData(), error);
            previous.failToSaveChanges(number);
        }
        previous.verifyKept(boxes, number);
    }
};

FOLVEX_TEST_GUILESS_MAIN(TestIoFaults)
#include "test_iofaults.moc"
