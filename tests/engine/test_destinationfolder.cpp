/*
 * Tests the in-memory listing of a destination folder and the reader that fills one from disk.
 * Entries are added one at a time, then looked up by exact, case-sensitive name, counted, summed
 * and enumerated. A folder read from disk is checked for what it holds, and one that cannot be
 * listed for the error it carries. The helpers build entries whose time and hidden flag follow
 * from the name and size, so a found entry can be checked against a fresh call.
 */
#include "syncdestinations.h"
#include "synctestsupport.h"

#include <QTest>

class TestDestinationFolder : public QObject
{
    Q_OBJECT

private slots:
    void findsEveryFileByItsExactName();
    void readsWhatTheFolderHolds();
};

namespace {

// Builds an entry whose time comes from its size, so a lookup can be checked by calling this again
// with the found size. For size 1234 the time is 1700001234 with a second part of 234. A name
// starting with a dot is marked hidden.
ListedFile fileNamed(const QString &name, qint64 size)
{
    ListedFile file;
    file.name = name;
    file.size = size;
    file.modified = {1700000000 + size, qint32(size % 1000)};
    file.hidden = name.startsWith(QLatin1Char('.'));
    return file;
}

QString numbered(int i)
{
    // Pads the index to five digits, so numbered(7) is f00007.dat and numbered(3000) is
    // f03000.dat, and neighbouring names differ in one character only.
    return QStringLiteral("f%1.dat").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

// A folder of many files, whose names differ in one letter or in letter case only: each
// is found under its own name and no other, with its own size and time.
void TestDestinationFolder::findsEveryFileByItsExactName()
{
    constexpr int Count = 3000;
    DestinationFolder folder;
    for (int i = 0; i < Count; ++i)
        folder.add(fileNamed(numbered(i), i));
    folder.add(fileNamed(QStringLiteral("Report.txt"), 11));
    folder.add(fileNamed(QStringLiteral("report.txt"), 12));
    folder.add(fileNamed(QStringLiteral(".hidden"), 13));
    folder.add(fileNamed(QStringLiteral("dossier été.pdf"), 14));
    folder.add(fileNamed(numbered(7), 70000)); // listed again: the later entry counts

    // There are 3000 numbered names plus four others; the second f00007.dat replaces its entry
    // instead of adding one, so the count stays Count + 4.
    QCOMPARE(folder.count(), Count + 4);
    for (int i = 0; i < Count; ++i) {
        const std::optional<ListedFile> found = folder.find(numbered(i));
        QVERIFY2(found, qPrintable(numbered(i)));
        QCOMPARE(found->name, numbered(i));
        QCOMPARE(found->size, i == 7 ? 70000 : i);
        // The time is rebuilt from the found size, so for f00007.dat it must be the later entry's
        // time, based on 70000, not the first one's.
        QCOMPARE(found->modified.seconds, fileNamed(numbered(i), found->size).modified.seconds);
    }
    QCOMPARE(folder.find(QStringLiteral("Report.txt"))->size, 11);
    QCOMPARE(folder.find(QStringLiteral("report.txt"))->size, 12);
    // Lookups are case-sensitive: neither listed spelling matches the all-capital one.
    QVERIFY(!folder.holds(QStringLiteral("REPORT.TXT")));
    QVERIFY(!folder.holds(numbered(Count)));
    // An empty name finds nothing.
    QVERIFY(!folder.holds(QString()));
    QVERIFY(folder.holds(QStringLiteral("dossier été.pdf")));
    QCOMPARE(folder.normalSize(QStringLiteral("dossier été.pdf")), 14);
    // normalSize gives 0 for a hidden file, here .hidden with size 13, just as for a name that is
    // not held.
    QCOMPARE(folder.normalSize(QStringLiteral(".hidden")), 0);
    QCOMPARE(folder.normalSize(QStringLiteral("absent.txt")), 0);

    const QSet<QString> names = folder.names();
    QCOMPARE(names.size(), Count + 4);
    QVERIFY(names.contains(QStringLiteral(".hidden")) && names.contains(QStringLiteral("Report.txt")));
    qint64 sizes = 0;
    for (const ListedFile &file : folder.files())
        sizes += file.size;
    // The numbered sizes 0..2999 add up to 3000 * 2999 / 2 = 4498500; f00007.dat's 7 is replaced
    // by 70000, and the four named files add 11 + 12 + 13 + 14.
    QCOMPARE(sizes, qint64(Count) * (Count - 1) / 2 - 7 + 70000 + 11 + 12 + 13 + 14);
}

// A folder that is listed holds what is in it; one that cannot be listed holds nothing and
// says why.
void TestDestinationFolder::readsWhatTheFolderHolds()
{
    SyncFolders folders;
    folders.file(QStringLiteral("destination/a.txt"), "12345");
    folders.file(QStringLiteral("destination/.b"), "1");
    const QString destination = folders.folder(QStringLiteral("destination"));
    const DestinationFolder held = readDestinationFolder(destination);
    QVERIFY(!held.error.isError());
    QCOMPARE(held.count(), 2);
    QCOMPARE(held.normalSize(QStringLiteral("a.txt")), 5);
    // .b starts with a dot, so the reader marks it hidden.
    QVERIFY(held.find(QStringLiteral(".b"))->hidden);

    // Appending gone/ names a folder that does not exist; the result carries error number 76 and
    // holds no entries.
    const DestinationFolder missing = readDestinationFolder(destination + QStringLiteral("gone/"));
    QCOMPARE(missing.error.number, 76);
    QCOMPARE(missing.count(), 0);
    QVERIFY(!missing.holds(QStringLiteral("a.txt")));
}

QTEST_GUILESS_MAIN(TestDestinationFolder)
#include "test_destinationfolder.moc"
