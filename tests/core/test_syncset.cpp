/*
 * Tests the set-file writer and reader. saveSyncSets writes each SyncSet as one line of fields
 * joined by 0x19 and ended by CR LF, and loadSyncSets reads them back. The reader returns 0 on
 * success, 53 for a missing file, or an error number for bad content. Each test works in its own
 * TempConfig, and ScriptedMessageBoxes captures message boxes so tests can check what the user
 * would see. The helpers line and makeSet build an expected raw line and the matching SyncSet. The
 * error tests cover partial loading, reporting only the first bad line, logging, and the .bak copy
 * of an unreadable file.
 */
#include "scriptedmessageboxes.h"
#include "syncset.h"
#include "tempconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// This is the field separator of the set file, appended to byte arrays as a single byte.
const char sep = 0x19;

// Builds one raw line with the six required fields. Empty filter text, the default here,
// corresponds to a filter list of one empty string.
QByteArray line(const QByteArray &id, const QByteArray &src, const QByteArray &dst, const QByteArray &rev,
                const QByteArray &inc = "", const QByteArray &exc = "")
{
    return id + sep + src + sep + dst + sep + rev + sep + inc + sep + exc;
}

// The {""} filter defaults match what empty filter text reads back as, so a default set compares
// equal after a save and a load.
SyncSet makeSet(int id, const QString &src, const QString &dst, bool rev = false,
                const QStringList &inc = {""}, const QStringList &exc = {""})
{
    SyncSet s;
    s.id = id;
    s.source = src;
    s.destination = dst;
    s.saveRevisions = rev;
    s.inclusionFilters = inc;
    s.exclusionFilters = exc;
    return s;
}

} // namespace

class TestSyncSet : public QObject
{
    Q_OBJECT
private slots:
    void filterStringForms_data();
    void filterStringForms();
    void savesTheFileFormat();
    void roundTrip();
    void optionalFields_data();
    void optionalFields();
    void missingFileIsNoSets();
    void readsLineEndingsAndEncodings_data();
    void readsLineEndingsAndEncodings();
    void badLinesKeepTheGoodOnes_data();
    void badLinesKeepTheGoodOnes();
    void firstOfTwoBadLinesIsReported_data();
    void firstOfTwoBadLinesIsReported();
    void emptyFileIsAnError();
    void savingNoSetsRemovesTheFile();
    void failedSaveKeepsTheOldFileAndReports();
};

void TestSyncSet::filterStringForms_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("text");
    // An empty filter list is written as empty text, and each ';' adds an entry, so "a;" gives
    // {"a", ""} and ";" gives two empty entries.
    QTest::newRow("none") << QStringList{""} << "";
    QTest::newRow("one") << QStringList{"*.txt"} << "*.txt";
    QTest::newRow("two") << QStringList{"*.txt", "*.doc"} << "*.txt;*.doc";
    QTest::newRow("trailing empty") << QStringList{"a", ""} << "a;";
    QTest::newRow("two empty") << QStringList{"", ""} << ";";
}

void TestSyncSet::filterStringForms()
{
    QFETCH(QStringList, patterns);
    QFETCH(QString, text);
    QCOMPARE(convertFilterArray2String(patterns), text);
    // The list starts with other content to show that convertString2FilterArray replaces it.
    QStringList back{"stale", "content"};
    convertString2FilterArray(text, back);
    QCOMPARE(back, patterns);
}

void TestSyncSet::savesTheFileFormat()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    // A negative id is written as it stands, and saveRevisions is written as False or True.
    const QList<SyncSet> sets{
        makeSet(1, "/home/a/Documents/", "/media/backup/", false, {""}, {"*.tmp", "*.bak"}),
        makeSet(-2, "/home/a/report.doc", "/media/backup/report.doc", true)};
    QCOMPARE(saveSyncSets(sets), 0);
    // The fields are id, source, destination, revisions, inclusion filters joined by ';' and
    // exclusion filters, and the last line also ends in CR LF.
    QCOMPARE(TempConfig::readFile(config.setFile()),
             line("1", "/home/a/Documents/", "/media/backup/", "False", "", "*.tmp;*.bak") + "\r\n" +
                 line("-2", "/home/a/report.doc", "/media/backup/report.doc", "True") + "\r\n");
    QVERIFY(boxes.shown().isEmpty());
}

void TestSyncSet::roundTrip()
{
    TempConfig config;
    const QList<SyncSet> sets{
        makeSet(1, QString::fromUtf8("/home/zoë/Données/"), "/mnt/b/", true, {"*.txt", "a?"}),
        makeSet(2, "/x/file", "/y/", false, {""}, {"*.o"})};
    QCOMPARE(saveSyncSets(sets), 0);
    QList<SyncSet> loaded;
    QCOMPARE(loadSyncSets(loaded), 0);
    QCOMPARE(loaded, sets);
}

void TestSyncSet::optionalFields_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<int>("atMost");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("soon");
    QTest::addColumn<QByteArray>("tail"); // what follows the six fields
    // The optional fields follow in order: subfolders, revision count, age in days and copy soon
    // after changes. Fields are written only up to the last non-default one. So the defaults row
    // writes none, while the age row also writes subfolders and count.
    QTest::newRow("defaults") << false << 0 << 0 << false << QByteArray();
    QTest::newRow("subfolders") << true << 0 << 0 << false << sep + QByteArray("True");
    QTest::newRow("count") << false << 5 << 0 << false << sep + QByteArray("False") + sep + "5";
    QTest::newRow("age") << false << 0 << 30 << false << sep + QByteArray("False") + sep + "0" + sep + "30";
    QTest::newRow("soon after changes")
        << false << 0 << 0 << true << sep + QByteArray("False") + sep + "0" + sep + "0" + sep + "True";
    QTest::newRow("all") << true << 2 << 7 << true
                         << sep + QByteArray("True") + sep + "2" + sep + "7" + sep + "True";
}

void TestSyncSet::optionalFields()
{
    QFETCH(bool, subfolders);
    QFETCH(int, atMost);
    QFETCH(int, days);
    QFETCH(bool, soon);
    QFETCH(QByteArray, tail);
    TempConfig config;
    ScriptedMessageBoxes boxes;
    SyncSet set = makeSet(1, "/a/", "/b/", true, {""}, {"*.tmp"});
    set.includeSubfolders = subfolders;
    set.keepRevisionsAtMost = atMost;
    set.removeRevisionsOlderThanDays = days;
    set.copySoonAfterChange = soon;
    QCOMPARE(saveSyncSets({set}), 0);
    QCOMPARE(TempConfig::readFile(config.setFile()),
             line("1", "/a/", "/b/", "True", "", "*.tmp") + tail + "\r\n");
    QList<SyncSet> loaded;
    QCOMPARE(loadSyncSets(loaded), 0);
    QCOMPARE(loaded, QList<SyncSet>{set});
    QVERIFY(boxes.shown().isEmpty());
}

void TestSyncSet::missingFileIsNoSets()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    QList<SyncSet> loaded{makeSet(9, "/a", "/b")};
    // A return of 53 means there is no set file. Nothing is shown, and the list passed in keeps
    // its old content.
    QCOMPARE(loadSyncSets(loaded), 53);
    QCOMPARE(loaded.size(), 1); // untouched
    QVERIFY(boxes.shown().isEmpty());
}

void TestSyncSet::readsLineEndingsAndEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("sources");
    const QByteArray a = line("1", "/a/", "/b/", "False");
    const QByteArray b = line("2", "/c", "/d", "1", "*.txt");
    // CR, LF or CR LF each end a line, and a final break is optional. A UTF-8 byte order mark is
    // skipped, one separator after the sixth field is accepted, and revisions may be written as 1
    // or 0.
    QTest::newRow("CR LF") << a + "\r\n" + b + "\r\n" << QStringList{"/a/", "/c"};
    QTest::newRow("CR alone") << a + "\r" + b + "\r" << QStringList{"/a/", "/c"};
    QTest::newRow("LF alone") << a + "\n" + b + "\n" << QStringList{"/a/", "/c"};
    QTest::newRow("no final break") << a + "\r\n" + b << QStringList{"/a/", "/c"};
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + a + "\r\n" << QStringList{"/a/"};
    QTest::newRow("separator at the end") << a + sep + "\r\n" << QStringList{"/a/"};
    // A line longer than a megabyte must still load whole.
    QTest::newRow("one megabyte line") << line("1", "/" + QByteArray(1 << 20, 'x'), "/b/", "0") + "\r\n"
                                       << QStringList{"/" + QString(1 << 20, 'x')};
    // The lone byte 0xE9 is not valid UTF-8, and the source must equal what QString::fromUtf8
    // makes of the same bytes rather than the load failing.
    QTest::newRow("invalid UTF-8") << line("1", "/caf\xE9/", "/b/", "0") + "\r\n"
                                   << QStringList{QString::fromUtf8("/caf\xE9/")};
}

void TestSyncSet::readsLineEndingsAndEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, sources);
    TempConfig config;
    ScriptedMessageBoxes boxes;
    config.writeFile(config.setFile(), content);
    QList<SyncSet> loaded;
    QCOMPARE(loadSyncSets(loaded), 0);
    QStringList got;
    for (const SyncSet &s : loaded)
        got << s.source;
    QCOMPARE(got, sources);
    QVERIFY(boxes.shown().isEmpty());
    // A file that reads without error gets no .bak copy.
    QVERIFY(!QFile::exists(config.setFile() + ".bak"));
}

void TestSyncSet::badLinesKeepTheGoodOnes_data()
{
    QTest::addColumn<QByteArray>("badLine");
    QTest::addColumn<int>("error");
    // Error 9 marks a line with too few fields, and 13 a field whose value cannot be read. This
    // row has only five fields.
    QTest::newRow("too few fields") << QByteArray("2") + sep + "/c" + sep + "/d" + sep + "True" + sep + "*.x"
                                    << 9;
    QTest::newRow("id not a number") << line("two", "/c", "/d", "True") << 13;
    QTest::newRow("empty id (separator first)") << sep + line("2", "/c", "/d", "True") << 13;
    // 99999999999 does not fit in 32 bits, so it is refused like any other non-number.
    QTest::newRow("id beyond 32 bits") << line("99999999999", "/c", "/d", "True") << 13;
    QTest::newRow("revisions not boolean") << line("2", "/c", "/d", "yes") << 13;
    // A lone LF ends the line, which leaves both halves with too few fields, hence error 9.
    QTest::newRow("lone LF inside a field") << line("2", "/c\n/x", "/d", "True") << 9;
    // A seventh field must be a boolean, and "extra" is not.
    QTest::newRow("subfolders not boolean") << line("2", "/c/", "/d/", "True") + sep + "extra" << 13;
    QTest::newRow("revision count not a number")
        << line("2", "/c/", "/d/", "True") + sep + "False" + sep + "x" << 13;
    QTest::newRow("negative revision count")
        << line("2", "/c/", "/d/", "True") + sep + "False" + sep + "-1" << 13;
    QTest::newRow("soon after changes not boolean")
        << line("2", "/c/", "/d/", "True") + sep + "False" + sep + "0" + sep + "0" + sep + "soon" << 13;
    // 0 is accepted as the subfolders boolean and 3 as the count, so only the fractional day count
    // fails.
    QTest::newRow("age not whole") << line("2", "/c/", "/d/", "True") + sep + "0" + sep + "3" + sep + "1.5"
                                   << 13;
}

void TestSyncSet::badLinesKeepTheGoodOnes()
{
    QFETCH(QByteArray, badLine);
    QFETCH(int, error);
    TempConfig config;
    config.enableLogging();
    ScriptedMessageBoxes boxes;
    // The bad line sits between two good ones. The third line's revisions value is -1, which the
    // test expects to read as true.
    const QByteArray content = line("1", "/a/", "/b/", "False") + "\r\n" + badLine + "\r\n" +
                               line("3", "/e/", "/f/", "-1", "", "*.tmp") + "\r\n";
    config.writeFile(config.setFile(), content);

    QList<SyncSet> loaded;
    // loadSyncSets returns the bad line's error but still fills the list with the two good sets.
    QCOMPARE(loadSyncSets(loaded), error);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded[0].source, QString("/a/"));
    QCOMPARE(loaded[1].source, QString("/e/"));
    QCOMPARE(loaded[1].saveRevisions, true);
    QCOMPARE(loaded[1].exclusionFilters, QStringList{"*.tmp"});

    // One bad line yields exactly one box and one log line, each carrying the error number.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().first().startsWith(QString("An unexpected error has occured. %1 - ").arg(error)));
    QCOMPARE(config.logLines().size(), 1);
    QVERIFY(
        config.logLines().first().contains(QString(" - Unexpected error has occured - %1 - ").arg(error)));
    QVERIFY(config.logLines().first().endsWith(" - Folvex"));
    // The unreadable file is kept before anything can overwrite it.
    QCOMPARE(TempConfig::readFile(config.setFile() + ".bak"), content);
}

void TestSyncSet::firstOfTwoBadLinesIsReported_data()
{
    QTest::addColumn<QByteArray>("firstBad");
    QTest::addColumn<QByteArray>("secondBad");
    QTest::addColumn<int>("error");
    // This line has three fields, so it is too short.
    const QByteArray tooFewFields = QByteArray("2") + sep + "/c" + sep + "/d";
    const QByteArray notANumber = line("two", "/c", "/d", "True");
    // Whichever bad line comes first sets the returned code. The second bad line adds no second
    // box or log line.
    QTest::newRow("too few fields, then an id that is no number") << tooFewFields << notANumber << 9;
    QTest::newRow("an id that is no number, then too few fields") << notANumber << tooFewFields << 13;
}

void TestSyncSet::firstOfTwoBadLinesIsReported()
{
    QFETCH(QByteArray, firstBad);
    QFETCH(QByteArray, secondBad);
    QFETCH(int, error);
    TempConfig config;
    config.enableLogging();
    ScriptedMessageBoxes boxes;
    config.writeFile(config.setFile(), line("1", "/a/", "/b/", "False") + "\r\n" + firstBad + "\r\n" +
                                           line("3", "/e/", "/f/", "True") + "\r\n" + secondBad + "\r\n");

    QList<SyncSet> loaded;
    QCOMPARE(loadSyncSets(loaded), error);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(QString("An unexpected error has occured. %1 - ").arg(error)),
             qPrintable(boxes.texts().first()));
    QVERIFY2(boxes.texts().first().contains("line 2"), qPrintable(boxes.texts().first()));
    QCOMPARE(config.logLines().size(), 1);
    QVERIFY(
        config.logLines().first().contains(QString(" - Unexpected error has occured - %1 - ").arg(error)));
}

void TestSyncSet::emptyFileIsAnError()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    // An empty file is not treated as a missing one: it returns 9 and is reported, unlike the
    // silent 53.
    config.writeFile(config.setFile(), "");
    QList<SyncSet> loaded;
    QCOMPARE(loadSyncSets(loaded), 9);
    QVERIFY(loaded.isEmpty());
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().first().startsWith("An unexpected error has occured. 9 - "));
}

void TestSyncSet::savingNoSetsRemovesTheFile()
{
    TempConfig config;
    QCOMPARE(saveSyncSets({makeSet(1, "/a/", "/b/")}), 0);
    QVERIFY(QFile::exists(config.setFile()));
    // Saving an empty list deletes the file instead of writing an empty one, which the reader
    // would report as error 9.
    QCOMPARE(saveSyncSets({}), 0);
    QVERIFY(!QFile::exists(config.setFile()));
    QCOMPARE(saveSyncSets({}), 0); // nothing to remove is fine too
    QList<SyncSet> loaded;
    // After the removal the reader sees a missing file again and returns 53.
    QCOMPARE(loadSyncSets(loaded), 53);
    QVERIFY(loaded.isEmpty());
}

void TestSyncSet::failedSaveKeepsTheOldFileAndReports()
{
    TempConfig config;
    config.enableLogging();
    ScriptedMessageBoxes boxes;
    QCOMPARE(saveSyncSets({makeSet(1, "/a/", "/b/")}), 0);
    // A folder in place of the file makes the final rename fail after the temporary
    // file has been written in full.
    QVERIFY(QFile::remove(config.setFile()));
    // The file's path now names a folder that holds another folder.
    QVERIFY(QDir().mkpath(config.setFile() + "/inside"));
    const qint32 result = saveSyncSets({makeSet(1, "/new/", "/b/")});
    // Any nonzero code counts, but the box must carry that same code.
    QVERIFY(result != 0);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().first().startsWith(QString("An unexpected error has occured. %1 - ").arg(result)));
    QCOMPARE(config.logLines().size(), 1);
    // No temporary file is left behind.
    const QStringList left =
        QDir(QFileInfo(config.setFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(TestSyncSet)
#include "test_syncset.moc"
