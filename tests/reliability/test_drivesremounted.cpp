#include "destinationdrive.h"
#include "ordinaryuser.h"
#include "reliabilitysupport.h"
#include "scratchmount.h"
#include "synchronizer.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

namespace {

// How a drive of each file system is met: exFAT and FAT sticks through their FUSE drivers,
// xfs and ext4 disks through the kernel; the images on loop devices, except for fusefat,
// which reads its image itself.
enum class Drive { ExfatFuse, Fusefat, Xfs, Ext4 };

bool skippedAny = false;

// The image of one drive, formatted and mounted by the test below a temporary folder. Each
// mount puts it on a loop device it was never on before (the earlier ones stay attached
// until it is formatted again); unmounted, detached and deleted when this object goes.
class DriveImage
{
public:
    explicit DriveImage(Drive kind)
        : m_kind(kind), m_image(m_dir.path() + QStringLiteral("/drive.img")),
          m_mountPoint(m_dir.path() + QStringLiteral("/mnt"))
    {
        keepMountsPrivate();
        QDir().mkpath(m_mountPoint);
    }
    ~DriveImage()
    {
        unmount();
        detachAll();
    }
    DriveImage(const DriveImage &) = delete;
    DriveImage &operator=(const DriveImage &) = delete;

    // The programs this drive needs that the machine lacks.
    QStringList missingPrograms() const
    {
        QStringList missing;
        for (const QString &program : programs())
            if (QStandardPaths::findExecutable(program).isEmpty())
                missing.append(program);
        return missing;
    }
    // A new file system on the image: a new UUID, as a reformat gives.
    bool format()
    {
        detachAll();
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !image.resize(qint64(m_kind == Drive::Xfs ? 300 : 16) << 20)) {
            m_error = QStringLiteral("cannot make ") + m_image;
            return false;
        }
        image.close();
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        switch (m_kind) {
        case Drive::ExfatFuse: return run(QStringLiteral("mkfs.exfat"), {m_image});
        case Drive::Fusefat:
            return run(
                QStringLiteral("mkfs.fat"),
                {QStringLiteral("-i"), QString::number(QRandomGenerator::global()->generate(), 16), m_image});
        case Drive::Xfs:
            return run(QStringLiteral("mkfs.xfs"), {QStringLiteral("-q"), QStringLiteral("-f"),
                                                    QStringLiteral("-m"), "uuid=" + uuid, m_image});
        case Drive::Ext4:
            return run(QStringLiteral("mkfs.ext4"),
                       {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-U"), uuid, m_image});
        }
        return false;
    }
    bool mount()
    {
        if (m_kind == Drive::Fusefat)
            return m_mounted = run(QStringLiteral("fusefat"),
                                   {QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_mountPoint});
        QString loop;
        if (!run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &loop))
            return false;
        m_loops.append(loop.trimmed());
        const QString type = m_kind == Drive::ExfatFuse ? QStringLiteral("exfat-fuse")
                             : m_kind == Drive::Xfs     ? QStringLiteral("xfs")
                                                        : QStringLiteral("ext4");
        return m_mounted =
                   run(QStringLiteral("mount"), {QStringLiteral("-t"), type, m_loops.last(), m_mountPoint});
    }
    bool unmount()
    {
        if (m_mounted)
            m_mounted = !run(QStringLiteral("umount"), {m_mountPoint});
        return !m_mounted;
    }
    QString folder() const { return m_mountPoint + QLatin1Char('/'); }
    QString image() const { return m_image; }
    QString loopDevice() const { return m_loops.isEmpty() ? QString() : m_loops.last(); }
    QString lastError() const { return m_error; }

private:
    QStringList programs() const
    {
        switch (m_kind) {
        case Drive::ExfatFuse: return {"mkfs.exfat", "mount.exfat-fuse", "losetup"};
        case Drive::Fusefat: return {"mkfs.fat", "fusefat"};
        case Drive::Xfs: return {"mkfs.xfs", "losetup"};
        case Drive::Ext4: return {"mkfs.ext4", "losetup"};
        }
        return {};
    }
    void detachAll()
    {
        for (const QString &loop : std::as_const(m_loops))
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), loop});
        m_loops.clear();
    }
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool done = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                          process.exitCode() == 0;
        const QString said = QString::fromLocal8Bit(process.readAll());
        if (!done)
            m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                      said + process.errorString();
        else if (output)
            *output = said;
        return done;
    }

    QTemporaryDir m_dir;
    Drive m_kind;
    QString m_image;
    QString m_mountPoint;
    QStringList m_loops;
    bool m_mounted = false;
    QString m_error;
};

dev_t deviceOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// One run of the set with history, which then learns what it found.
SyncOutcome runAndLearn(const SyncSet &set, const SettingsRecord &settings, ScriptedSyncHost &host,
                        RunState &history)
{
    const SyncOutcome outcome = synchronizeSets({set}, settings, host, nullptr, nullptr, &history);
    RunHistoryEntry entry;
    entry.start = entry.end = QDateTime::currentDateTime();
    history.addRun(entry, outcome.sets, {set});
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Drive)

// The same drive mounted again is copied to without a question, whichever loop device or
// device number it got this time; the same image formatted again is another drive, which
// the run asks about (or, with the warning off, refuses), naming the UUIDs then and now.
class TestDrivesRemounted : public QObject
{
    Q_OBJECT
private slots:
    void sameDriveAgainReformattedNot_data()
    {
        QTest::addColumn<Drive>("kind");
        QTest::newRow("exFAT through exfat-fuse") << Drive::ExfatFuse;
        QTest::newRow("FAT through fusefat") << Drive::Fusefat;
        QTest::newRow("xfs") << Drive::Xfs;
        QTest::newRow("ext4") << Drive::Ext4;
    }
    void sameDriveAgainReformattedNot()
    {
        QFETCH(Drive, kind);
        DriveImage drive(kind);
        const bool skippedBefore = skippedAny;
        skippedAny = true;
        if (::geteuid() != 0 || !QFile::exists(QStringLiteral("/dev/loop-control")))
            QSKIP("needs root and loop devices to mount drive images (CI has both)");
        if (const QStringList missing = drive.missingPrograms(); !missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "))));
        QVERIFY2(drive.format(), qPrintable(drive.lastError()));
        if (!drive.mount())
            QSKIP(qPrintable(QStringLiteral("this drive cannot be mounted here: ") + drive.lastError()));
        skippedAny = skippedBefore;

        SyncFolders dirs;
        dirs.file(QStringLiteral("src/a.txt"), "alpha");
        const SyncSet set = makeSet(dirs.folder(QStringLiteral("src")), drive.folder());
        SettingsRecord asking = settingsWithoutWarnings();
        asking.warnDestinationNotFound = true;
        ScriptedSyncHost host; // answers No to every question
        RunState history;
        QCOMPARE(runAndLearn(set, asking, host, history).end.outcome, Outcome::Success);
        const FileSystemIdentity first = history.sets.first().fileSystem;
        const dev_t firstDevice = deviceOf(drive.folder());

        // Mounted again on another device: for fusefat after another FUSE mount took the
        // device number it had, for the others on another loop device.
        QVERIFY2(drive.unmount(), qPrintable(drive.lastError()));
        ScratchMount squatter;
        if (kind == Drive::Fusefat)
            QVERIFY2(squatter.mountFat(2), qPrintable(squatter.lastError()));
        QVERIFY2(drive.mount(), qPrintable(drive.lastError()));
        QVERIFY(deviceOf(drive.folder()) != firstDevice);
        dirs.file(QStringLiteral("src/b.txt"), "beta");
        const SyncOutcome again = runAndLearn(set, asking, host, history);
        QCOMPARE(host.questions, QStringList());
        QCOMPARE(again.end.outcome, Outcome::Success);
        QCOMPARE(SyncFolders::read(drive.folder() + QStringLiteral("b.txt")), QByteArray("beta"));

        // Formatted again: asked about, and declined; with the warning off, refused.
        QVERIFY2(drive.unmount() && drive.format() && drive.mount(), qPrintable(drive.lastError()));
        const SyncOutcome declined = runAndLearn(set, asking, host, history);
        QCOMPARE(declined.end.outcome, Outcome::WarningDeclined);
        QCOMPARE(host.questions, QStringList{destinationQuestionText(set.destination)});
        const QString now = fileSystemIdentityOf(drive.folder()).uuid;
        QVERIFY2(!first.uuid.isEmpty() && !now.isEmpty() && now != first.uuid,
                 qPrintable(first.uuid + " " + now));
        const QString reason = QStringLiteral("UUID %1 then, %2 now").arg(first.uuid, now);
        QVERIFY2(declined.sets.first().failureReason.contains(reason),
                 qPrintable(declined.sets.first().failureReason));
        const SyncOutcome refused = runAndLearn(set, settingsWithoutWarnings(), host, history);
        QCOMPARE(refused.end.outcome, Outcome::FilesFailed);
        QCOMPARE(refused.failures.size(), 1);
        QVERIFY2(refused.failures.first().reason.contains(reason),
                 qPrintable(refused.failures.first().reason));
        if (kind != Drive::Fusefat) {
            // A user who may not read the loop device reads the image behind it.
            QVERIFY(AsOrdinaryUser::open(QFileInfo(drive.image()).path(), drive.image(), false));
            const AsOrdinaryUser user;
            QVERIFY(!QFile(drive.loopDevice()).open(QIODevice::ReadOnly));
            QCOMPARE(fileSystemIdentityOf(drive.folder()).uuid, now);
        }
        QVERIFY(!QFile::exists(drive.folder() + QStringLiteral("a.txt")));
    }
};

// Where no drive image can be mounted, the test reports itself skipped to CTest.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDrivesRemounted test;
    const int result = QTest::qExec(&test, argc, argv);
    return result == 0 && skippedAny ? 77 : result;
}
#include "test_drivesremounted.moc"
