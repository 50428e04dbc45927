#include "filecopier.h"
#include "restorecatalog.h"
#include "restorefiles.h"
#include "restoreplan.h"
#include "restorer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

// What the caller of a restore sees and does while it runs: its progress, file by file and
// byte by byte, and a stop, at once or once the file being written is whole, that leaves
// every target whole, the file it replaced back in place where its copy did not follow.

namespace {

const QDateTime restoreMoment(QDate(2024, 5, 2), QTime(14, 30));
constexpr qint64 BigFileBytes = qint64(24) << 20; // several chunks of the copier

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// A file by its size and first byte: the big one is too long to compare whole.
QString sizeAndFirstByte(QFile &file)
{
    return QStringLiteral("%1|%2").arg(file.size()).arg(QString::fromLatin1(file.read(1)));
}

} // namespace

class TestRestoreControl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void progressTellsEveryFileAndByte();
    void stopLeavesEveryTargetWhole_data();
    void stopLeavesEveryTargetWhole();

private:
    // A folder set without revisions whose copies a.txt, b.bin (big) and c.txt differ from the
    // files of its source: a restore to the original place renames each beside itself first.
    RestorePlan planBackToSource();

    QTemporaryDir m_dir;
    QString m_source;
    QString m_destination;
    bool m_ignoresCase = false;
};

void TestRestoreControl::init()
{
    m_source = m_dir.path() + QStringLiteral("/src/");
    m_destination = m_dir.path() + QStringLiteral("/dst/");
    QDir(m_source).removeRecursively();
    QDir(m_destination).removeRecursively();
    writeFile(m_destination + QStringLiteral("a.txt"), "A");
    writeFile(m_destination + QStringLiteral("b.bin"), QByteArray(BigFileBytes, 'B'));
    writeFile(m_destination + QStringLiteral("c.txt"), "CCC");
    writeFile(m_source + QStringLiteral("a.txt"), "a old");
    writeFile(m_source + QStringLiteral("b.bin"), "b old");
    writeFile(m_source + QStringLiteral("c.txt"), "c old");
}

RestorePlan TestRestoreControl::planBackToSource()
{
    SyncSet set;
    set.source = m_source;
    set.destination = m_destination;
    RestoreCatalog catalog;
    const RunError error = readRestoreCatalog(set, catalog);
    if (error.isError())
        qFatal("%s", qPrintable(error.description));
    m_ignoresCase = catalog.ignoresCase;
    return planRestore(catalog, RestoreRequest(), restoreMoment);
}

void TestRestoreControl::progressTellsEveryFileAndByte()
{
    const RestorePlan plan = planBackToSource();
    QCOMPARE(plan.items.size(), 3);
    QList<RestoreProgress> seen;
    RestoreControl control;
    control.progress = [&seen](const RestoreProgress &progress) { seen << progress; };
    const RestoreOutcome outcome = carryOutRestore(plan, m_ignoresCase, control);
    QCOMPARE(outcome.restored.size(), 3);
    // A file system that clones a file's blocks copies it in one step, with nothing between.
    const bool copiedInChunks = lastCopyMethod() != CopyMethod::Clone;

    const qint64 total = 1 + BigFileBytes + 3;
    QStringList files;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        const RestoreProgress &now = seen.at(i);
        QCOMPARE(now.fileCount, 3);
        QCOMPARE(now.bytesTotal, total);
        QVERIFY(now.fileBytesDone <= now.fileBytes);
        if (i > 0) {
            QVERIFY(now.filesDone >= seen.at(i - 1).filesDone);
            QVERIFY(now.bytesDone >= seen.at(i - 1).bytesDone);
        }
        if (!now.file.isEmpty() && !files.contains(now.file))
            files << now.file;
    }
    QCOMPARE(files, (QStringList{"a.txt", "b.bin", "c.txt"}));
    // The big file is told while it is written, not only once it is.
    bool withinTheBigFile = false;
    for (const RestoreProgress &now : seen)
        withinTheBigFile |=
            now.file == QLatin1String("b.bin") && now.fileBytesDone > 0 && now.fileBytesDone < BigFileBytes;
    QCOMPARE(withinTheBigFile, copiedInChunks);
    QCOMPARE(seen.last().filesDone, 3);
    QCOMPARE(seen.last().bytesDone, total);
    QVERIFY(seen.last().file.isEmpty());
}

void TestRestoreControl::stopLeavesEveryTargetWhole_data()
{
    QTest::addColumn<bool>("atOnce");       // abort, else cancel
    QTest::addColumn<bool>("withinTheBig"); // stopped while the big file is written, else once a.txt is whole
    QTest::newRow("cancel once a file is whole") << false << false;
    QTest::newRow("stop at once between files") << true << false;
    QTest::newRow("stop at once within a file") << true << true;
}

void TestRestoreControl::stopLeavesEveryTargetWhole()
{
    QFETCH(bool, atOnce);
    QFETCH(bool, withinTheBig);
    const RestorePlan plan = planBackToSource();
    std::atomic<bool> stop{false};
    RestoreControl control;
    (atOnce ? control.abort : control.cancel) = &stop;
    control.progress = [&stop, withinTheBig](const RestoreProgress &progress) {
        if (withinTheBig ? progress.file == QLatin1String("b.bin") && progress.fileBytesDone > 0
                         : progress.filesDone == 1)
            stop = true;
    };
    const RestoreOutcome outcome = carryOutRestore(plan, m_ignoresCase, control);
    if (withinTheBig && !outcome.cancelled && lastCopyMethod() == CopyMethod::Clone)
        QSKIP("this file system clones a file in one step: there is no moment within it");

    QVERIFY(outcome.cancelled);
    // The file written whole before the stop is in place, its replaced file kept beside it;
    // the others are as they were, nothing half-written or hidden is left.
    QCOMPARE(outcome.restored, QStringList{"a.txt"});
    QCOMPARE(outcome.kept, QStringList{m_source + beforeRestoreName(QStringLiteral("a.txt"), restoreMoment)});
    QCOMPARE(outcome.failures.size(), 0);
    QCOMPARE(
        filesBelow(m_source, sizeAndFirstByte),
        (QStringList{"a (before restore 2024-05-02 1430).txt|5|a", "a.txt|1|A", "b.bin|5|b", "c.txt|5|c"}));
}

QTEST_GUILESS_MAIN(TestRestoreControl)
#include "test_restorecontrol.moc"
