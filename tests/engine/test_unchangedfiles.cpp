#include "destinationprobe.h"
#include "syncdestinations.h"
#include "unchangedfiles.h"

#include <QTest>

#include <linux/magic.h>

namespace {

constexpr qint64 Second = 1000000000;
// 2023-05-06 07:08:08.5 UTC: an even second and a half, as FAT and exFAT see it.
constexpr qint64 SourceSeconds = 1683356888;
constexpr qint32 SourceNanoseconds = 500000000;

FileTime shifted(qint64 seconds, qint32 nanoseconds, qint64 byNs)
{
    const qint64 total = seconds * Second + nanoseconds + byNs;
    qint64 wholeSeconds = total / Second;
    qint64 rest = total % Second;
    if (rest < 0) {
        rest += Second;
        --wholeSeconds;
    }
    return {wholeSeconds, qint32(rest)};
}

ListedFile listed(const QString &name, qint64 size, FileTime modified, bool link = false)
{
    ListedFile file;
    file.name = name;
    file.size = size;
    file.modified = modified;
    file.link = link;
    return file;
}

// FAT's range comes with its local times.
ChangeRule ruleWith(qint64 precisionNs, bool from1980)
{
    return {{precisionNs, from1980, from1980}};
}

} // namespace

// The comparison of a file with its copy, and the names it compares with.
class TestUnchangedFiles : public QObject
{
    Q_OBJECT

private slots:
    void skipRule_data();
    void skipRule();
    void timeKeepingByFileSystemType_data();
    void timeKeepingByFileSystemType();
    void revisionNames_data();
    void revisionNames();
    void comparesWithEveryRevision();
    void findsNamesInAnyLetterCase();
    void ownFilesAreNoRevisions_data();
    void ownFilesAreNoRevisions();
    void precisionFromReadBack_data();
    void precisionFromReadBack();
};

void TestUnchangedFiles::skipRule_data()
{
    QTest::addColumn<qint64>("sizeChange");   // destination size minus source size
    QTest::addColumn<qint64>("timeChangeNs"); // destination time minus source time
    QTest::addColumn<qint64>("precisionNs");
    QTest::addColumn<bool>("from1980");
    QTest::addColumn<qint64>("sourceSeconds");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("unchanged");

    const qint64 ms = 1000000;
    const qint64 s = SourceSeconds;
    QTest::newRow("same size and time, ns") << 0LL << 0LL << 1LL << false << s << false << true;
    QTest::newRow("1 ns later, ns") << 0LL << 1LL << 1LL << false << s << false << false;
    QTest::newRow("1 ns earlier, ns") << 0LL << -1LL << 1LL << false << s << false << false;
    QTest::newRow("size one more, same time") << 1LL << 0LL << 1LL << false << s << false << false;
    QTest::newRow("size one less, same time, FAT")
        << -1LL << 0LL << 2 * Second << true << s << false << false;
    QTest::newRow("99 ns apart, NTFS") << 0LL << -99LL << 100LL << false << s << false << true;
    QTest::newRow("100 ns apart, NTFS") << 0LL << -100LL << 100LL << false << s << false << false;
    QTest::newRow("9 ms earlier, exFAT") << 0LL << -9 * ms << 10 * ms << true << s << false << true;
    QTest::newRow("9 ms later, exFAT") << 0LL << 9 * ms << 10 * ms << true << s << false << true;
    QTest::newRow("10 ms earlier, exFAT") << 0LL << -10 * ms << 10 * ms << true << s << false << false;
    QTest::newRow("1.999 s earlier, FAT") << 0LL << -1999 * ms << 2 * Second << true << s << false << true;
    QTest::newRow("1.5 s later, FAT") << 0LL << 1500 * ms << 2 * Second << true << s << false << true;
    QTest::newRow("2 s earlier, FAT") << 0LL << -2 * Second << 2 * Second << true << s << false << false;
    // A local-time driver moves every time when the offset from UTC changes.
    QTest::newRow("an hour earlier, FAT")
        << 0LL << -3600 * Second << 2 * Second << true << s << false << true;
    QTest::newRow("an hour and 1 s later, FAT")
        << 0LL << 3601 * Second << 2 * Second << true << s << false << true;
    QTest::newRow("two hours later, exFAT") << 0LL << 7200 * Second << 10 * ms << true << s << false << true;
    QTest::newRow("an hour and 20 ms later, exFAT")
        << 0LL << 3600 * Second + 20 * ms << 10 * ms << true << s << false << false;
    QTest::newRow("three hours earlier, FAT")
        << 0LL << -3 * 3600 * Second << 2 * Second << true << s << false << false;
    QTest::newRow("half an hour earlier, FAT")
        << 0LL << -1800 * Second << 2 * Second << true << s << false << false;
    QTest::newRow("an hour earlier, ns") << 0LL << -3600 * Second << 1LL << false << s << false << false;
    QTest::newRow("an hour earlier, whole seconds")
        << 0LL << -3600 * Second << Second << false << s << false << false;
    QTest::newRow("0.9 s earlier, whole seconds")
        << 0LL << -900 * ms << Second << false << s << false << true;
    QTest::newRow("1 s earlier, whole seconds") << 0LL << -Second << Second << false << s << false << false;
    QTest::newRow("the same, in 2100, ns") << 0LL << 0LL << 1LL << false << 4102444800LL << false << true;
    QTest::newRow("no time kept") << 0LL << 0LL << 0LL << false << s << false << false;
    QTest::newRow("years apart, ns") << 0LL << -40 * 365 * 86400 * Second << 1LL << false << s << false
                                     << false;
    QTest::newRow("link to the same, ns") << 0LL << 0LL << 1LL << false << s << true << false;
    QTest::newRow("source from 1979, ns") << 0LL << 0LL << 1LL << false << 300000000LL << false << true;
    QTest::newRow("source from 1979, FAT")
        << 0LL << 0LL << 2 * Second << true << 300000000LL << false << false;
    QTest::newRow("source on the first day of 1980, FAT")
        << 0LL << 0LL << 2 * Second << true << 315532800LL << false << false;
    QTest::newRow("source from 1985, FAT")
        << 0LL << 0LL << 2 * Second << true << 473385600LL << false << true;
    QTest::newRow("source from 2110, FAT")
        << 0LL << 0LL << 2 * Second << true << 4417977600LL << false << false;
}

void TestUnchangedFiles::skipRule()
{
    QFETCH(qint64, sizeChange);
    QFETCH(qint64, timeChangeNs);
    QFETCH(qint64, precisionNs);
    QFETCH(bool, from1980);
    QFETCH(qint64, sourceSeconds);
    QFETCH(bool, link);
    QFETCH(bool, unchanged);

    const ListedFile source = listed(QStringLiteral("a.txt"), 4096, {sourceSeconds, SourceNanoseconds});
    const ListedFile destination = listed(QStringLiteral("a.txt"), 4096 + sizeChange,
                                          shifted(sourceSeconds, SourceNanoseconds, timeChangeNs), link);
    const ChangeRule rule = ruleWith(precisionNs, from1980);
    QCOMPARE(isUnchanged(source, destination, rule), unchanged);
}

void TestUnchangedFiles::timeKeepingByFileSystemType_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("precisionNs");
    QTest::addColumn<bool>("from1980");

    QTest::newRow("ext4") << qint64(EXT4_SUPER_MAGIC) << 1LL << false;
    QTest::newRow("tmpfs") << qint64(TMPFS_MAGIC) << 1LL << false;
    QTest::newRow("FAT") << qint64(MSDOS_SUPER_MAGIC) << 2 * Second << true;
    QTest::newRow("exFAT") << qint64(EXFAT_SUPER_MAGIC) << 10000000LL << true;
    QTest::newRow("ntfs3") << qint64(0x7366746e) << 100LL << false;
    QTest::newRow("NTFS") << qint64(0x5346544e) << 100LL << false;
    QTest::newRow("SMB") << qint64(SMB_SUPER_MAGIC) << 100LL << false;
    QTest::newRow("CIFS") << qint64(CIFS_SUPER_MAGIC) << 100LL << false;
    QTest::newRow("SMB2") << qint64(SMB2_SUPER_MAGIC) << 100LL << false;
    // ntfs-3g and bindfs keep times before 1980; fusefat keeps two seconds.
    QTest::newRow("FUSE") << qint64(FUSE_SUPER_MAGIC) << 2 * Second << false;
}

void TestUnchangedFiles::timeKeepingByFileSystemType()
{
    QFETCH(qint64, type);
    QFETCH(qint64, precisionNs);
    QFETCH(bool, from1980);
    const TimeKeeping keeping = timeKeepingOfType(type);
    QCOMPARE(keeping.precisionNs, precisionNs);
    QCOMPARE(keeping.from1980, from1980);
}

void TestUnchangedFiles::revisionNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isRevision");
    QTest::addColumn<QString>("plainName");
    QTest::addColumn<int>("number");

    QTest::newRow("with extension") << "report_3.doc" << true << "report.doc" << 3;
    QTest::newRow("without extension") << "README_12" << true << "README" << 12;
    QTest::newRow("two dots") << "a.tar_2.gz" << true << "a.tar.gz" << 2;
    QTest::newRow("revision of a revision name") << "a_2_3.txt" << true << "a_2.txt" << 3;
    QTest::newRow("hidden file") << "_2.bashrc" << true << ".bashrc" << 2;
    QTest::newRow("plain name") << "report.doc" << false << "" << 0;
    QTest::newRow("number one") << "report_1.doc" << false << "" << 0;
    QTest::newRow("leading zero") << "report_03.doc" << false << "" << 0;
    QTest::newRow("letters") << "report_x3.doc" << false << "" << 0;
    QTest::newRow("underscore only") << "report_.doc" << false << "" << 0;
    QTest::newRow("dot first") << ".bashrc" << false << "" << 0;
    QTest::newRow("too large") << "a_99999999999.txt" << false << "" << 0;
}

void TestUnchangedFiles::revisionNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isRevision);
    QFETCH(QString, plainName);
    QFETCH(int, number);
    QString parsedName;
    qint32 parsedNumber = 0;
    QCOMPARE(parseRevisionName(name, parsedName, parsedNumber), isRevision);
    if (isRevision) {
        QCOMPARE(parsedName, plainName);
        QCOMPARE(parsedNumber, number);
    }
}

void TestUnchangedFiles::comparesWithEveryRevision()
{
    const FileTime old{SourceSeconds - 7200, 0};
    const FileTime now{SourceSeconds, SourceNanoseconds};
    DestinationFolder folder;
    // report.doc, report_2.doc and report_10.doc (with a gap); notes.txt alone.
    for (const ListedFile &file :
         {listed(QStringLiteral("report.doc"), 5, now), listed(QStringLiteral("report_2.doc"), 9, old),
          listed(QStringLiteral("report_10.doc"), 7, now), listed(QStringLiteral("notes.txt"), 3, now),
          listed(QStringLiteral("notes_x.txt"), 3, old)})
        folder.add(file);
    const ChangeRule rule = ruleWith(1, false);

    const UnchangedFiles revisions(folder, &rule, true);
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 7, now)), QStringLiteral("report_10.doc"));
    // An identical copy is kept already, whatever its number.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 5, now)), QStringLiteral("report.doc"));
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 9, old)), QStringLiteral("report_2.doc"));
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 9, now)), QString());
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("notes.txt"), 3, now)), QStringLiteral("notes.txt"));
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("notes.txt"), 3, old)), QString());
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("new.txt"), 3, now)), QString());

    const UnchangedFiles plain(folder, &rule, false);
    QCOMPARE(plain.sameAs(listed(QStringLiteral("report.doc"), 5, now)), QStringLiteral("report.doc"));
    QCOMPARE(plain.sameAs(listed(QStringLiteral("report.doc"), 7, now)), QString());

    const UnchangedFiles off(folder, nullptr, false);
    QCOMPARE(off.sameAs(listed(QStringLiteral("notes.txt"), 3, now)), QString());
}

void TestUnchangedFiles::findsNamesInAnyLetterCase()
{
    const FileTime now{SourceSeconds, SourceNanoseconds};
    DestinationFolder folder;
    for (const ListedFile &file :
         {listed(QStringLiteral("report.doc"), 5, now), listed(QStringLiteral("REPORT_2.DOC"), 7, now)})
        folder.add(file);
    const ChangeRule rule = ruleWith(1, false);

    const UnchangedFiles ignoringCase(folder, &rule, true, true);
    QCOMPARE(ignoringCase.sameAs(listed(QStringLiteral("Report.doc"), 5, now)), QStringLiteral("report.doc"));
    QCOMPARE(ignoringCase.sameAs(listed(QStringLiteral("Report.doc"), 7, now)),
             QStringLiteral("REPORT_2.DOC"));
    const UnchangedFiles telling(folder, &rule, true, false);
    QCOMPARE(telling.sameAs(listed(QStringLiteral("Report.doc"), 5, now)), QString());
}

// A file of the set named like a revision of another (a_2.txt beside a.txt) is a file of
// its own: a.txt that happens to match its copy is still to be copied.
void TestUnchangedFiles::ownFilesAreNoRevisions_data()
{
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<bool>("ignoresCase");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("a_2.txt a file of the set") << QStringList{"a.txt", "a_2.txt"} << false << QString();
    QTest::newRow("a_2.txt no file of the set") << QStringList{"a.txt"} << false << QStringLiteral("a_2.txt");
    QTest::newRow("A_2.TXT of the set, case ignored") << QStringList{"a.txt", "A_2.TXT"} << true << QString();
    QTest::newRow("A_2.TXT of the set, case told apart")
        << QStringList{"a.txt", "A_2.TXT"} << false << QStringLiteral("a_2.txt");
}

void TestUnchangedFiles::ownFilesAreNoRevisions()
{
    QFETCH(QStringList, own);
    QFETCH(bool, ignoresCase);
    QFETCH(QString, sameAs);
    const FileTime now{SourceSeconds, SourceNanoseconds};
    DestinationFolder folder;
    for (const ListedFile &file :
         {listed(QStringLiteral("a.txt"), 5, now), listed(QStringLiteral("a_2.txt"), 7, now)})
        folder.add(file);
    const ChangeRule rule = ruleWith(1, false);
    const UnchangedFiles unchanged(folder, &rule, true, ignoresCase, QSet<QString>(own.cbegin(), own.cend()));
    QCOMPARE(unchanged.sameAs(listed(QStringLiteral("a.txt"), 7, now)), sameAs);
    QCOMPARE(unchanged.sameAs(listed(QStringLiteral("a.txt"), 5, now)), QStringLiteral("a.txt"));
}

void TestUnchangedFiles::precisionFromReadBack_data()
{
    QTest::addColumn<qint64>("readBack"); // what the file system kept of 1683356889.123456789
    QTest::addColumn<qint64>("precisionNs");

    const qint64 written = 1683356889 * Second + 123456789;
    QTest::newRow("nanoseconds (ext4, tmpfs, bindfs)") << written << 1LL;
    QTest::newRow("100 ns (ntfs-3g)") << written - 89 << 100LL;
    QTest::newRow("microseconds") << written - 789 << 1000LL;
    QTest::newRow("10 ms (exFAT)") << written - 3456789 << 10000000LL;
    QTest::newRow("whole seconds (ext4 with 128-byte inodes, exfat-fuse)") << written - 123456789 << Second;
    QTest::newRow("two seconds (FAT), down") << written - Second - 123456789 << 2 * Second;
    QTest::newRow("two seconds (FAT), up") << written + Second - 123456789 << 2 * Second;
    QTest::newRow("not kept at all") << written - 3600 * Second << 0LL;
}

void TestUnchangedFiles::precisionFromReadBack()
{
    QFETCH(qint64, readBack);
    QFETCH(qint64, precisionNs);
    QCOMPARE(::precisionFromReadBack(1683356889 * Second + 123456789, readBack), precisionNs);
}

QTEST_GUILESS_MAIN(TestUnchangedFiles)
#include "test_unchangedfiles.moc"
