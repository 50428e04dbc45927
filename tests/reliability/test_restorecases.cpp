/*
 * Runs each restore case on a fresh scratch mount: restores writes the destination, source and
 * chosen folders from "path|content|minute" specs, reads the set's restore catalog, plans the
 * restore for a fixed moment and then carries it out. Files listed as appearing are written
 * between planning and carrying out, so the restorer meets a target that changed after its plan.
 * Results are compared as sorted "path|content" lists, so neither the order of discovery nor file
 * times affect a comparison. Where nothing appeared, the plan's unrefused items must match what
 * was restored, as a dry run would show it.
 */
#include "restorecatalog.h"
#include "restoreplan.h"
#include "restorer.h"
#include "scratchmount.h"
#include "skippedtests.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

// Restores on the file systems a destination may be: each case lays out what the
// destination keeps and what stands at the targets, restores, and compares every file
// found afterwards (hidden ones too, so a temporary left behind shows).

namespace {

// Passed through the test data as an int and cast back in restores, so Tmpfs is 0 and Exfat is 1.
enum class Disk { Tmpfs, Exfat };

// Every file is "path|content|minute", the minute counted from the first copy's moment.
const QDateTime firstCopy(QDate(2024, 3, 1), QTime(10, 0));
// Handed to planRestore; the kept suffix in restores_data spells out this moment, so changing one
// means changing the other.
const QDateTime restoreMoment(QDate(2024, 5, 2), QTime(14, 30));

// Expects exactly three '|'-separated fields, so content may not hold a '|'; the file's parent
// folders are made first, e.g. "sub/s.txt" creates root + "sub".
void writeFile(const QString &root, const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QString path = root + parts.at(0);
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(parts.at(1).toUtf8()), parts.at(1).size());
    file.close();
    // The minute becomes seconds after firstCopy: minute 10 is firstCopy + 600 s, and a negative
    // minute gives an earlier time.
    const qint64 seconds = firstCopy.toSecsSinceEpoch() + parts.at(2).toLongLong() * 60;
    // Access and modification times are both set to the same second.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Every file below root as "path|content", sorted.
QStringList filesBelow(const QString &root)
{
    QStringList found;
    // Hidden and System make dot files and special entries show, so a temporary left behind
    // changes the list; folders themselves are never listed, so an empty folder does not.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // root ends in '/', so mid(root.size()) leaves the relative path; a file that cannot be
        // opened gets "?" as its content.
        found.append(
            path.mid(root.size()) + QLatin1Char('|') +
            (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("?")));
    }
    // Sorting makes the list independent of the iteration order of the file system.
    found.sort();
    return found;
}

// Drops the minute: "a.txt|a1|0" becomes "a.txt|a1", and a spec that has no minute, such as
// "a_3.txt|changed", passes unchanged.
QStringList withoutMinutes(const QStringList &specs)
{
    QStringList plain;
    for (const QString &spec : specs)
        plain.append(spec.section(QLatin1Char('|'), 0, 1));
    return plain;
}

} // namespace

// Each row of restores_data is run twice, once per disk, by the single restores slot.
class TestRestoreCases : public QObject
{
    Q_OBJECT

private slots:
    void restores_data();
    void restores();
};

void TestRestoreCases::restores_data()
{
    QTest::addColumn<int>("disk");
    QTest::addColumn<QString>("kind"); // "file", "folder" or "tree"
    QTest::addColumn<bool>("revisions");
    QTest::addColumn<QStringList>("destination");
    QTest::addColumn<QStringList>("source"); // what stands at the original place
    QTest::addColumn<QStringList>("taken");  // what stands in the chosen folder ("" for the original place)
    QTest::addColumn<bool>("toFolder");
    QTest::addColumn<int>("asOf"); // a minute, or -1: the newest copies
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("targetAfter"); // every file of the target folder afterwards
    QTest::addColumn<QStringList>("addedToDestination");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("appearing"); // written into the target folder once the restore is planned

    const QStringList none;
    // Inserted before the extension of a changed source that is moved aside: "a.txt" becomes "a" +
    // kept + ".txt".
    const QString kept = QStringLiteral(" (before restore 2024-05-02 1430)");
    // With revisions, r_2.txt and r_3.txt at minutes 10 and 20 are later copies of r.txt at minute
    // 0; sub/s.txt dates from minute 5.
    const QStringList tree{"r.txt|r1|0", "r_2.txt|r2|10", "r_3.txt|r3|20", "sub/s.txt|s1|5"};
    for (const Disk disk : {Disk::Tmpfs, Disk::Exfat}) {
        const char *on = disk == Disk::Tmpfs ? "tmpfs" : "exFAT";
        // addRow returns the row, so each call below streams its columns straight on in the
        // declared order.
        const auto row = [on](const char *name) -> QTestData & { return QTest::addRow("%s: %s", on, name); };
        const int d = int(disk);
        row("a file set, its newest copy back in place")
            << d << "file" << false << QStringList{"a.txt|a1|0"} << none << none << false << -1 << none
            << false << QStringList{"a.txt|a1"} << none << 0 << none;
        row("a folder set to a folder")
            << d << "folder" << false << QStringList{"a.txt|A|0", "b.txt|B|0"} << none << none << true << -1
            << none << false << QStringList{"a.txt|A", "b.txt|B"} << none << 0 << none;
        // Minute -5 lies before every copy, so nothing is restored and the target stays empty.
        row("a tree as of before its first copy") << d << "tree" << true << tree << none << none << true << -5
                                                  << none << false << none << none << 0 << none;
        // At minute 15 the copy of minute 10 is the newest, so r.txt gets r2 while s.txt (minute
        // 5) is restored too.
        row("a tree as of between two revisions")
            << d << "tree" << true << tree << none << none << true << 15 << none << false
            << QStringList{"r.txt|r2", "sub/s.txt|s1"} << none << 0 << none;
        row("a tree as of after its last copy")
            << d << "tree" << true << tree << none << none << true << 30 << none << false
            << QStringList{"r.txt|r3", "sub/s.txt|s1"} << none << 0 << none;
        row("a tree with a pattern") << d << "tree" << true << tree << none << none << true << -1
                                     << QStringList{"sub/*"} << false << QStringList{"sub/s.txt|s1"} << none
                                     << 0 << none;
        // Without replace, the taken a.txt keeps its bytes and counts as the one failure while
        // b.txt is still restored.
        row("a taken name in the chosen folder fails")
            << d << "folder" << false << QStringList{"a.txt|A|0", "b.txt|B|0"} << none
            << QStringList{"a.txt|mine|40"} << true << -1 << none << false
            << QStringList{"a.txt|mine", "b.txt|B"} << none << 1 << none;
        // The late a.txt is written only after planning, so the restorer meets it unplanned, keeps
        // it and reports one failure.
        row("a file that appears after the plan is never replaced")
            << d << "folder" << false << QStringList{"a.txt|A|0"} << none << none << true << -1 << none
            << false << QStringList{"a.txt|late"} << none << 1 << QStringList{"a.txt|late|40"};
        row("a taken name replaced where the user lets it")
            << d << "folder" << false << QStringList{"a.txt|A|0", "b.txt|B|0"} << none
            << QStringList{"a.txt|mine|40"} << true << -1 << none << true << QStringList{"a.txt|A", "b.txt|B"}
            << none << 0 << none;
        // Minute 5 picks a1; the source's changed bytes are first kept in the destination as
        // a_3.txt, after the existing a_2.txt.
        row("a changed source kept as a revision first")
            << d << "folder" << true << QStringList{"a.txt|a1|0", "a_2.txt|a2|10"}
            << QStringList{"a.txt|changed|20"} << none << false << 5 << none << false
            << QStringList{"a.txt|a1"} << QStringList{"a_3.txt|changed"} << 0 << none;
        // Without revisions the changed source is moved aside under the kept name before a1 is
        // restored.
        row("a changed source renamed beside itself first")
            << d << "folder" << false << QStringList{"a.txt|a1|0"} << QStringList{"a.txt|changed|20"} << none
            << false << -1 << none << false << QStringList{"a" + kept + ".txt|changed", "a.txt|a1"} << none
            << 0 << none;
        row("a source that holds the copy already is left alone")
            << d << "folder" << false << QStringList{"a.txt|a1|0"} << QStringList{"a.txt|a1|0"} << none
            << false << -1 << none << false << QStringList{"a.txt|a1"} << none << 0 << none;
        // Both names come back with their own contents: a_2.txt is restored as a file, not as a
        // revision of a.txt.
        row("a file of the set named like a revision is a file of its own")
            << d << "folder" << true << QStringList{"a.txt|x|0", "a_2.txt|y|5"}
            << QStringList{"a.txt|x|0", "a_2.txt|y|5"} << none << true << -1 << none << false
            << QStringList{"a.txt|x", "a_2.txt|y"} << none << 0 << none;
    }
}

void TestRestoreCases::restores()
{
    QFETCH(int, disk);
    QFETCH(QString, kind);
    QFETCH(bool, revisions);
    QFETCH(QStringList, destination);
    QFETCH(QStringList, source);
    QFETCH(QStringList, taken);
    QFETCH(bool, toFolder);
    QFETCH(int, asOf);
    QFETCH(QStringList, patterns);
    QFETCH(bool, replace);
    QFETCH(QStringList, targetAfter);
    QFETCH(QStringList, addedToDestination);
    QFETCH(int, failures);
    QFETCH(QStringList, appearing);

    SKIP_UNLESS_ROOT();
    ScratchMount mount;
    // A mount that fails skips the row rather than failing it.
    const bool mounted =
        Disk(disk) == Disk::Tmpfs ? mount.mountTmpfs(QStringLiteral("size=16m")) : mount.mountExfat(16);
    if (!mounted)
        QSKIP(qPrintable(QStringLiteral("cannot mount the file system here: ") + mount.lastError()));
    const QString root = mount.folder();
    const QString sourceFolder = root + QStringLiteral("source/");
    const QString destinationFolder = root + QStringLiteral("destination/");
    const QString chosenFolder = root + QStringLiteral("chosen/");
    for (const QString &folder : {sourceFolder, destinationFolder, chosenFolder})
        QVERIFY(QDir().mkpath(folder));
    for (const QString &spec : destination)
        writeFile(destinationFolder, spec);
    for (const QString &spec : source)
        writeFile(sourceFolder, spec);
    for (const QString &spec : taken)
        writeFile(chosenFolder, spec);
    // Taken before the restore, so the check after it can see exactly what the restore added to
    // the destination.
    const QStringList destinationBefore = filesBelow(destinationFolder);

    SyncSet set;
    // A file set's source is the single file a.txt; the other kinds use the whole folder.
    set.source = kind == QLatin1String("file") ? sourceFolder + QStringLiteral("a.txt") : sourceFolder;
    set.destination = destinationFolder;
    set.saveRevisions = revisions;
    set.includeSubfolders = kind == QLatin1String("tree");
    RestoreCatalog catalog;
    // An empty description means the catalog was read without complaint.
    QCOMPARE(readRestoreCatalog(set, catalog).description, QString());
    RestoreRequest request;
    // -1 leaves asOf unset, which takes the newest copies; otherwise minute 15 becomes firstCopy +
    // 900 s.
    if (asOf != -1)
        request.asOf = firstCopy.toSecsSinceEpoch() + asOf * 60;
    // An empty folder sends the restore to the original place, the source folder.
    request.toFolder = toFolder ? chosenFolder : QString();
    request.patterns = patterns;
    request.replaceExisting = replace;
    const RestorePlan plan = planRestore(catalog, request, restoreMoment);
    // Written after planning and before carrying out, into whichever folder is the target.
    for (const QString &spec : appearing)
        writeFile(toFolder ? chosenFolder : sourceFolder, spec);
    const RestoreOutcome outcome = carryOutRestore(plan, catalog.ignoresCase);

    QCOMPARE(filesBelow(toFolder ? chosenFolder : sourceFolder), targetAfter);
    // Sorted again because the added specs are appended after the sorted snapshot.
    QStringList destinationAfter = destinationBefore + withoutMinutes(addedToDestination);
    destinationAfter.sort();
    QCOMPARE(filesBelow(destinationFolder), destinationAfter);
    QCOMPARE(outcome.failures.size(), failures);
    // A file that appeared after the plan makes the outcome differ from the plan on purpose, so
    // the dry-run comparison below applies only without one.
    if (!appearing.isEmpty())
        return;
    // What a dry run shows is what the restore did.
    QStringList planned;
    // Refused items are shown but never carried out, so only items with an empty refusal must
    // appear, in plan order, among the restored.
    for (const RestoreItem &item : plan.items)
        if (item.refusal.isEmpty())
            planned.append(item.relativePath);
    QCOMPARE(outcome.restored, planned);
    QCOMPARE(outcome.kept.size(), plan.keptCount());
}

FOLVEX_TEST_GUILESS_MAIN(TestRestoreCases)
#include "test_restorecases.moc"
