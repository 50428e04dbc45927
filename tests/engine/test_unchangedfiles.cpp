/*
 * Checks the in-memory pieces that decide whether a source file can be skipped as unchanged.
 * isUnchanged compares size and time under a ChangeRule built from a TimeKeeping: a precision in
 * nanoseconds, a local-time flag, and optional earliest and latest seconds. timeKeepingOfType maps
 * statfs magic numbers to a TimeKeeping, and parseRevisionName splits names like "report_3.doc".
 * UnchangedFiles searches a DestinationFolder for a matching copy or revision, and
 * precisionFromReadBack derives precision from a time written and read back. Files are ListedFile
 * values made by listed(), so no file system is touched.
 */
#include "destinationprobe.h"
#include "revisionnames.h"
#include "syncdestinations.h"
#include "unchangedfiles.h"

#include <QDateTime>
#include <QTest>

#include <linux/magic.h>

namespace {

// Nanoseconds per second; every time below is in nanoseconds unless it is a second count.
constexpr qint64 Second = 1000000000;
// 2023-05-06 07:08:08.5 UTC: an even second and a half, as FAT and exFAT see it.
constexpr qint64 SourceSeconds = 1683356888;
// Half a second, so the source time sits between whole seconds and coarse precisions must tolerate
// it.
constexpr qint32 SourceNanoseconds = 500000000;

FileTime shifted(qint64 seconds, qint32 nanoseconds, qint64 byNs)
{
    // Works in total nanoseconds; a source 4417977600 seconds out gives about 4.4e18, still below
    // qint64's 9.2e18.
    const qint64 total = seconds * Second + nanoseconds + byNs;
    qint64 wholeSeconds = total / Second;
    // C++ division truncates toward zero, so a negative total leaves a negative rest; e.g. 0 s, 0
    // ns, by -1: total -1, whole 0, rest -1, corrected to rest 999999999 and whole -1.
    qint64 rest = total % Second;
    if (rest < 0) {
        rest += Second;
        --wholeSeconds;
    }
    return {wholeSeconds, qint32(rest)};
}

ListedFile listed(const QString &name, qint64 size, FileTime modified, bool link = false)
{
    // All other ListedFile fields keep their defaults; link marks the entry as a symbolic link.
    ListedFile file;
    file.name = name;
    file.size = size;
    file.modified = modified;
    file.link = link;
    return file;
}

// FAT's range comes with its local times.
ChangeRule ruleWith(qint64 precisionNs, bool fat)
{
    // Both range ends start open; withFatRange fills them only when fat is true.
    const TimeKeeping keeping{precisionNs, fat, std::nullopt, std::nullopt};
    return {fat ? withFatRange(keeping) : keeping};
}

// How the file systems of the clamped comparison keep times.
TimeKeeping keepingOf(const QString &kind)
{
    if (kind == QLatin1String("ext4, 128-byte inodes"))
        return {Second, false, -2147483648LL, 2147483647LL};
    if (kind == QLatin1String("FAT"))
        return withFatRange({2 * Second, true, std::nullopt, std::nullopt});
    if (kind == QLatin1String("exFAT"))
        return {10000000, true, 315532800LL, 4354819199LL};
    // Whole seconds, and no range known.
    return {Second, false, std::nullopt, std::nullopt};
}

} // namespace

// The comparison of a file with its copy, and the names it compares with.
class TestUnchangedFiles : public QObject
{
    Q_OBJECT

private slots:
    void skipRule_data();
    void skipRule();
    void clampedTimes_data();
    void clampedTimes();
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
    QTest::addColumn<bool>("fat"); // FAT's range and local times
    QTest::addColumn<qint64>("sourceSeconds");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("unchanged");

    const qint64 ms = 1000000;
    const qint64 s = SourceSeconds;
    // At nanosecond precision only an exact match counts; 1 ns either way is a change.
    QTest::newRow("same size and time, ns") << 0LL << 0LL << 1LL << false << s << false << true;
    QTest::newRow("1 ns later, ns") << 0LL << 1LL << 1LL << false << s << false << false;
    QTest::newRow("1 ns earlier, ns") << 0LL << -1LL << 1LL << false << s << false << false;
    QTest::newRow("size one more, same time") << 1LL << 0LL << 1LL << false << s << false << false;
    QTest::newRow("size one less, same time, FAT")
        << -1LL << 0LL << 2 * Second << true << s << false << false;
    // 99 ns passes and 100 ns fails, so a difference must stay strictly below one precision step.
    QTest::newRow("99 ns apart, NTFS") << 0LL << -99LL << 100LL << false << s << false << true;
    QTest::newRow("100 ns apart, NTFS") << 0LL << -100LL << 100LL << false << s << false << false;
    // The tolerance is the same in both directions: 9 ms earlier or later both pass at 10 ms.
    QTest::newRow("9 ms earlier, exFAT") << 0LL << -9 * ms << 10 * ms << true << s << false << true;
    QTest::newRow("9 ms later, exFAT") << 0LL << 9 * ms << 10 * ms << true << s << false << true;
    QTest::newRow("10 ms earlier, exFAT") << 0LL << -10 * ms << 10 * ms << true << s << false << false;
    // With 2 s steps, 1.999 s earlier and 1.5 s later both pass, while exactly 2 s fails.
    QTest::newRow("1.999 s earlier, FAT") << 0LL << -1999 * ms << 2 * Second << true << s << false << true;
    QTest::newRow("1.5 s later, FAT") << 0LL << 1500 * ms << 2 * Second << true << s << false << true;
    QTest::newRow("2 s earlier, FAT") << 0LL << -2 * Second << 2 * Second << true << s << false << false;
    // A local-time driver moves every time when the offset from UTC changes.
    QTest::newRow("an hour earlier, FAT")
        << 0LL << -3600 * Second << 2 * Second << true << s << false << true;
    // 3601 s is one whole hour of local-time shift plus 1 s, and 1 s is under the 2 s step.
    QTest::newRow("an hour and 1 s later, FAT")
        << 0LL << 3601 * Second << 2 * Second << true << s << false << true;
    // Two whole hours are tolerated as well.
    QTest::newRow("two hours later, exFAT") << 0LL << 7200 * Second << 10 * ms << true << s << false << true;
    // After the hour is taken off, 20 ms is left, which is beyond the 10 ms step.
    QTest::newRow("an hour and 20 ms later, exFAT")
        << 0LL << 3600 * Second + 20 * ms << 10 * ms << true << s << false << false;
    // Together with the half-hour row: only shifts of one or two whole hours pass in these rows,
    // not three hours and not half an hour.
    QTest::newRow("three hours earlier, FAT")
        << 0LL << -3 * 3600 * Second << 2 * Second << true << s << false << false;
    QTest::newRow("half an hour earlier, FAT")
        << 0LL << -1800 * Second << 2 * Second << true << s << false << false;
    // Without the local-time flag an hour's shift is a change, whatever the precision.
    QTest::newRow("an hour earlier, ns") << 0LL << -3600 * Second << 1LL << false << s << false << false;
    QTest::newRow("an hour earlier, whole seconds")
        << 0LL << -3600 * Second << Second << false << s << false << false;
    // At whole-second precision 0.9 s passes and 1 s fails.
    QTest::newRow("0.9 s earlier, whole seconds")
        << 0LL << -900 * ms << Second << false << s << false << true;
    QTest::newRow("1 s earlier, whole seconds") << 0LL << -Second << Second << false << s << false << false;
    QTest::newRow("the same, in 2100, ns") << 0LL << 0LL << 1LL << false << 4102444800LL << false << true;
    // Precision 0 means the file system keeps no time, so even identical values are not taken as
    // unchanged.
    QTest::newRow("no time kept") << 0LL << 0LL << 0LL << false << s << false << false;
    // The int product -40*365*86400 = -1261440000 fits in 32 bits before Second widens it to
    // -1.26e18 ns.
    QTest::newRow("years apart, ns") << 0LL << -40 * 365 * 86400 * Second << 1LL << false << s << false
                                     << false;
    // A destination that is a link is never unchanged, even with equal size and time.
    QTest::newRow("link to the same, ns") << 0LL << 0LL << 1LL << false << s << true << false;
    QTest::newRow("source from 1979, ns") << 0LL << 0LL << 1LL << false << 300000000LL << false << true;
    // A driver may show the time given until it writes it out (exfat-fuse does).
    QTest::newRow("source from 1979, shown as given, FAT")
        << 0LL << 0LL << 2 * Second << true << 300000000LL << false << true;
    // A day's difference is neither within precision nor a whole-hour shift.
    QTest::newRow("source from 1979, a day later, FAT")
        << 0LL << 86400 * Second << 2 * Second << true << 300000000LL << false << false;
    QTest::newRow("source from 1985, FAT")
        << 0LL << 0LL << 2 * Second << true << 473385600LL << false << true;
    // 4417977600 lies past FAT's latest second, yet the copy one day earlier is neither that edge
    // nor the given time.
    QTest::newRow("source from 2110, a day earlier, FAT")
        << 0LL << -86400 * Second << 2 * Second << true << 4417977600LL << false << false;
}

void TestUnchangedFiles::skipRule()
{
    QFETCH(qint64, sizeChange);
    QFETCH(qint64, timeChangeNs);
    QFETCH(qint64, precisionNs);
    QFETCH(bool, fat);
    QFETCH(qint64, sourceSeconds);
    QFETCH(bool, link);
    QFETCH(bool, unchanged);

    // Every row uses size 4096 and the half-second nanoseconds; only the destination varies.
    const ListedFile source = listed(QStringLiteral("a.txt"), 4096, {sourceSeconds, SourceNanoseconds});
    const ListedFile destination = listed(QStringLiteral("a.txt"), 4096 + sizeChange,
                                          shifted(sourceSeconds, SourceNanoseconds, timeChangeNs), link);
    const ChangeRule rule = ruleWith(precisionNs, fat);
    QCOMPARE(isUnchanged(source, destination, rule), unchanged);
}

// A source time outside the range a file system keeps is clamped to the nearer edge: the
// copy that holds that edge, of the same size, is the same as the source.
void TestUnchangedFiles::clampedTimes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("sourceSeconds");
    QTest::addColumn<qint64>("copySeconds"); // the copy's time, a whole second
    QTest::addColumn<qint64>("sizeChange");
    QTest::addColumn<bool>("unchanged");

    const QString ext4 = QStringLiteral("ext4, 128-byte inodes");
    const QString fat = QStringLiteral("FAT");
    const QString exfat = QStringLiteral("exFAT");
    const qint64 last32 = 2147483647LL;   // 2038-01-19 03:14:07 UTC
    const qint64 first32 = -2147483648LL; // 1901-12-13 20:45:52 UTC
    const qint64 in2040 = 2208988800LL;   // 2040-01-01
    const qint64 in1850 = -3786825600LL;  // 1850-01-01
    const qint64 in2037 = 2114380800LL;   // 2037-01-01
    const qint64 in1975 = 157766400LL;    // 1975-01-01
    const qint64 in2110 = 4417977600LL;   // 2110-01-01
    // Taken from withFatRange through keepingOf, so the edges follow the test machine's local time
    // zone.
    const qint64 fatFirst = *keepingOf(fat).earliest;
    const qint64 fatLast = *keepingOf(fat).latest;
    // The copy holds the clamped edge exactly, so it counts as the same as the later source.
    QTest::newRow("ext4, 2040, copy at the last second") << ext4 << in2040 << last32 << 0LL << true;
    // One second before the edge is more than the 1 s precision away from it.
    QTest::newRow("ext4, 2040, copy a second before it") << ext4 << in2040 << last32 - 1 << 0LL << false;
    QTest::newRow("ext4, 2040, copy at the last second, other size")
        << ext4 << in2040 << last32 << 1LL << false;
    QTest::newRow("ext4, 1850, copy at the first second") << ext4 << in1850 << first32 << 0LL << true;
    // Clamping goes to the nearer edge: a source before the range matches the first second, not
    // the last.
    QTest::newRow("ext4, 1850, copy at the last second") << ext4 << in1850 << last32 << 0LL << false;
    // A time inside the range is not clamped, so the edge does not match it.
    QTest::newRow("ext4, 2037 is kept, copy at the last second") << ext4 << in2037 << last32 << 0LL << false;
    // Source last32.5 against copy last32.0: half a second, under the 1 s precision.
    QTest::newRow("ext4, the last second itself") << ext4 << last32 << last32 << 0LL << true;
    // With no range known there is nothing to clamp, so the edge of the 32-bit range does not
    // match.
    QTest::newRow("no range known, 2040, copy at 2038") << "" << in2040 << last32 << 0LL << false;
    QTest::newRow("no range known, 2040, shown as given") << "" << in2040 << in2040 << 0LL << true;
    QTest::newRow("FAT, 1975, copy at the start of 1980") << fat << in1975 << fatFirst << 0LL << true;
    // The local-time offset moved since the copy was made.
    QTest::newRow("FAT, 1975, copy an hour after the start of 1980")
        << fat << in1975 << fatFirst + 3600 << 0LL << true;
    // Two seconds after the edge is a full FAT step away and not a whole hour.
    QTest::newRow("FAT, 1975, copy 2 s after the start of 1980")
        << fat << in1975 << fatFirst + 2 << 0LL << false;
    // A copy far from either edge is refused, whatever the driver shows.
    QTest::newRow("FAT, 1975, copy in another year (fusefat)")
        << fat << in1975 << 4197052800LL << 0LL << false;
    QTest::newRow("FAT, 2110, copy at the last second") << fat << in2110 << fatLast << 0LL << true;
    // The far edge is the wrong one for a source after the range.
    QTest::newRow("FAT, 2110, copy at the start of 1980") << fat << in2110 << fatFirst << 0LL << false;
    QTest::newRow("exFAT, 1975, copy at the start of 1980 UTC")
        << exfat << in1975 << 315532800LL << 0LL << true;
    QTest::newRow("exFAT, 2110, copy at the last second") << exfat << in2110 << 4354819199LL << 0LL << true;
}

void TestUnchangedFiles::clampedTimes()
{
    QFETCH(QString, kind);
    QFETCH(qint64, sourceSeconds);
    QFETCH(qint64, copySeconds);
    QFETCH(qint64, sizeChange);
    QFETCH(bool, unchanged);
    const ListedFile source = listed(QStringLiteral("a.txt"), 4096, {sourceSeconds, SourceNanoseconds});
    // The copy's nanoseconds are 0, so the source's half second must fall within precision after
    // clamping.
    const ListedFile copy = listed(QStringLiteral("a.txt"), 4096 + sizeChange, {copySeconds, 0});
    // The TimeKeeping is braced into a ChangeRule directly.
    QCOMPARE(isUnchanged(source, copy, {keepingOf(kind)}), unchanged);
}

void TestUnchangedFiles::timeKeepingByFileSystemType_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("precisionNs");
    QTest::addColumn<bool>("fatRange"); // clamps to local 1980-01-01 .. 2107-12-31

    // Nanosecond precision and no range for these two.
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
    QFETCH(bool, fatRange);
    const TimeKeeping keeping = timeKeepingOfType(type);
    QCOMPARE(keeping.precisionNs, precisionNs);
    // Both ends are present or absent together for every type listed.
    QCOMPARE(keeping.earliest.has_value(), fatRange);
    QCOMPARE(keeping.latest.has_value(), fatRange);
    if (fatRange) {
        // Compared in local time, since the FAT range edges are local, so the check holds in any
        // time zone.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(*keeping.earliest).toLocalTime(),
                 QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
        // The last second is even, in step with FAT's 2 s precision.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(*keeping.latest).toLocalTime(),
                 QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)));
    }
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
    // Only the last _N is taken off, so "a_2" stays as the plain name.
    QTest::newRow("revision of a revision name") << "a_2_3.txt" << true << "a_2.txt" << 3;
    // For a name that begins with a dot, the _N goes in front of the dot.
    QTest::newRow("hidden file") << "_2.bashrc" << true << ".bashrc" << 2;
    QTest::newRow("plain name") << "report.doc" << false << "" << 0;
    // _1 is not a revision name: the first copy keeps the plain name.
    QTest::newRow("number one") << "report_1.doc" << false << "" << 0;
    // A leading zero is refused, so each number has only one spelling.
    QTest::newRow("leading zero") << "report_03.doc" << false << "" << 0;
    QTest::newRow("letters") << "report_x3.doc" << false << "" << 0;
    QTest::newRow("underscore only") << "report_.doc" << false << "" << 0;
    QTest::newRow("dot first") << ".bashrc" << false << "" << 0;
    // The number is too large for qint32, so the name is treated as plain.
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
    // parsedName and parsedNumber are checked only when the name parses as a revision.
    QCOMPARE(parseRevisionName(name, parsedName, parsedNumber), isRevision);
    if (isRevision) {
        QCOMPARE(parsedName, plainName);
        QCOMPARE(parsedNumber, number);
    }
}

void TestUnchangedFiles::comparesWithEveryRevision()
{
    // Two hours older; with the nanosecond rule used here, no hour shift is tolerated.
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

    // With the third argument true, revisions of the plain name are compared as well as the name
    // itself.
    const UnchangedFiles revisions(folder, &rule, true);
    // Size 7 matches report_10.doc across the gap in numbers.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 7, now)), QStringLiteral("report_10.doc"));
    // An identical copy is kept already, whatever its number.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 5, now)), QStringLiteral("report.doc"));
    // The older time picks out report_2.doc, the only match in both size and time.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 9, old)), QStringLiteral("report_2.doc"));
    // Size 9 with the new time matches no copy, so the empty string means the file is to be
    // copied.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("report.doc"), 9, now)), QString());
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("notes.txt"), 3, now)), QStringLiteral("notes.txt"));
    // notes_x.txt has the same size and time but is not a revision name, so it is never compared.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("notes.txt"), 3, old)), QString());
    // A name with no copy in the folder gives the empty string.
    QCOMPARE(revisions.sameAs(listed(QStringLiteral("new.txt"), 3, now)), QString());

    const UnchangedFiles plain(folder, &rule, false);
    QCOMPARE(plain.sameAs(listed(QStringLiteral("report.doc"), 5, now)), QStringLiteral("report.doc"));
    // With revisions off only the same name is compared, so report_10.doc is not found.
    QCOMPARE(plain.sameAs(listed(QStringLiteral("report.doc"), 7, now)), QString());

    // A null rule disables the comparison, so nothing is found even for an exact copy.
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

    // The fourth argument set to true matches names without regard to letter case.
    const UnchangedFiles ignoringCase(folder, &rule, true, true);
    QCOMPARE(ignoringCase.sameAs(listed(QStringLiteral("Report.doc"), 5, now)), QStringLiteral("report.doc"));
    QCOMPARE(ignoringCase.sameAs(listed(QStringLiteral("Report.doc"), 7, now)),
             QStringLiteral("REPORT_2.DOC"));
    const UnchangedFiles telling(folder, &rule, true, false);
    // With case told apart, "Report.doc" matches neither copy.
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
    // The last argument lists the set's own file names; such a name is not taken as a revision of
    // another.
    const UnchangedFiles unchanged(folder, &rule, true, ignoresCase, QSet<QString>(own.cbegin(), own.cend()));
    // Size 7 matches only a_2.txt, which is found only when no own file names it under the row's
    // case rule.
    QCOMPARE(unchanged.sameAs(listed(QStringLiteral("a.txt"), 7, now)), sameAs);
    // The plain name itself is compared in every row.
    QCOMPARE(unchanged.sameAs(listed(QStringLiteral("a.txt"), 5, now)), QStringLiteral("a.txt"));
}

void TestUnchangedFiles::precisionFromReadBack_data()
{
    QTest::addColumn<qint64>("readBack"); // what the file system kept of 1683356889.123456789
    QTest::addColumn<qint64>("precisionNs");

    // 1683356889 s and 123456789 ns written; each row gives what a file system with that precision
    // would read back.
    const qint64 written = 1683356889 * Second + 123456789;
    QTest::newRow("nanoseconds (ext4, tmpfs, bindfs)") << written << 1LL;
    // Minus 89 leaves ...123456700, a multiple of 100 ns.
    QTest::newRow("100 ns (ntfs-3g)") << written - 89 << 100LL;
    QTest::newRow("microseconds") << written - 789 << 1000LL;
    // Minus 3456789 leaves ...120000000, a multiple of 10 ms.
    QTest::newRow("10 ms (exFAT)") << written - 3456789 << 10000000LL;
    QTest::newRow("whole seconds (ext4 with 128-byte inodes, exfat-fuse)") << written - 123456789 << Second;
    // The written second is odd, so FAT's 2 s steps read back either one second down or one second
    // up, with nanoseconds gone.
    QTest::newRow("two seconds (FAT), down") << written - Second - 123456789 << 2 * Second;
    QTest::newRow("two seconds (FAT), up") << written + Second - 123456789 << 2 * Second;
    // An hour off fits no step, so the time counts as not kept and precision is 0.
    QTest::newRow("not kept at all") << written - 3600 * Second << 0LL;
}

void TestUnchangedFiles::precisionFromReadBack()
{
    QFETCH(qint64, readBack);
    QFETCH(qint64, precisionNs);
    // The written time goes first and the read-back second.
    QCOMPARE(::precisionFromReadBack(1683356889 * Second + 123456789, readBack), precisionNs);
}

// Runs the slots without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUnchangedFiles)
#include "test_unchangedfiles.moc"
