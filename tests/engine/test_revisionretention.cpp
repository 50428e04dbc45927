/*
 * Checks which old revisions the retention rules choose to remove from a folder's listing, and how
 * each new copy gets its numbered revision name. Two helpers turn short marked strings into a
 * listing and into the set's files, so each data row reads as one folder and one run.
 * chooseOldRevisions gets a name comparer that plays the file system. RevisionNamer is asked for
 * names against a set of names already taken. The rows pin down the rules: a revision is the plain
 * name or name_N with N from 2 up, order goes by number rather than time, and a file of the set is
 * never a revision of another.
 */
#include "revisionnames.h"
#include "revisionretention.h"
#include "syncdestinations.h"

#include <QTest>

namespace {

// A fixed clock in seconds, so an age in days comes out exact whenever the test runs.
constexpr qint64 Now = 2'000'000'000;
constexpr qint64 Day = 24 * 60 * 60;

// "name" for a regular file modified a day ago, "name@days" for one modified that many
// days ago, "name>" for a link.
QList<ListedFile> listingOf(const QStringList &entries)
{
    QList<ListedFile> listing;
    // Each entry is taken by value, so the chop and truncate below edit a copy and not the row's
    // list.
    for (QString entry : entries) {
        ListedFile file;
        // A trailing '>' marks a link and is dropped before the name is read, so "a_2.txt>" is
        // listed as a link named a_2.txt.
        file.link = entry.endsWith(QLatin1Char('>'));
        if (file.link)
            entry.chop(1);
        qint64 days = 1;
        // "a_3.txt@7" becomes a_3.txt modified at Now - 7 * Day; a name without '@' keeps the
        // default age of one day.
        if (const qsizetype at = entry.indexOf(QLatin1Char('@')); at >= 0) {
            days = entry.mid(at + 1).toLongLong();
            entry.truncate(at);
        }
        file.name = entry;
        // A leading dot makes the file hidden, as ".profile" is in the hidden-file row.
        file.hidden = entry.startsWith(QLatin1Char('.'));
        // Every file is one byte long, since only names, kinds and times matter to these rules.
        file.size = 1;
        file.modified = {Now - days * Day, 0};
        listing.append(file);
    }
    return listing;
}

// "name" for a file with a new revision, "name=" for one left unchanged, "name!" for one
// whose copy failed.
QList<RetainedName> filesOf(const QStringList &names)
{
    QList<RetainedName> files;
    for (QString name : names) {
        const bool unchanged = name.endsWith(QLatin1Char('='));
        const bool failed = name.endsWith(QLatin1Char('!'));
        if (unchanged || failed)
            name.chop(1);
        // The second field is true only for a bare name, and the third only for a '!' name:
        // "a.txt=" gives {a.txt, false, false}, and "a.txt!" gives {a.txt, false, true}.
        files.append({name, !unchanged && !failed, failed});
    }
    return files;
}

} // namespace

// Which old revisions the rules let go of, from a folder's listing.
class TestRevisionRetention : public QObject
{
    Q_OBJECT

private slots:
    void chooseOldRevisions_data()
    {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("keepAtMost");
        QTest::addColumn<int>("olderThanDays");
        QTest::addColumn<bool>("ignoresCase"); // how the folder's file system compares names
        QTest::addColumn<QStringList>("removed");

        const QStringList five{"a.txt@9", "a_2.txt@8", "a_3.txt@7", "a_4.txt@6", "a_5.txt@5"};
        // A zero for either rule turns that rule off, so nothing is removed.
        QTest::newRow("rules off") << five << QStringList{"a.txt"} << 0 << 0 << false << QStringList{};
        // The count keeps the highest numbers and treats the plain name as the lowest: of a.txt to
        // a_5.txt with 2 kept, only a_4 and a_5 stay.
        QTest::newRow("count keeps the highest numbers")
            << five << QStringList{"a.txt"} << 2 << 0 << false << QStringList{"a.txt", "a_2.txt", "a_3.txt"};
        QTest::newRow("count of one keeps only the newest")
            << five << QStringList{"a.txt"} << 1 << 0 << false
            << QStringList{"a.txt", "a_2.txt", "a_3.txt", "a_4.txt"};
        QTest::newRow("count not reached")
            << five << QStringList{"a.txt"} << 5 << 0 << false << QStringList{};
        // The count applies only where the run made a new revision, but age applies either way, as
        // the row two below shows.
        QTest::newRow("unchanged file: no count")
            << five << QStringList{"a.txt="} << 1 << 0 << false << QStringList{};
        // Ages 9, 8, 7, 6 and 5 days against a limit of 7: only 9 and 8 are older, so a revision
        // exactly 7 days old stays.
        QTest::newRow("age") << five << QStringList{"a.txt"} << 0 << 7 << false
                             << QStringList{"a.txt", "a_2.txt"};
        QTest::newRow("age of an unchanged file")
            << five << QStringList{"a.txt="} << 0 << 7 << false << QStringList{"a.txt", "a_2.txt"};
        // All five are older than a day, yet a_5.txt stays because it has the highest number.
        QTest::newRow("age never takes the newest") << five << QStringList{"a.txt"} << 0 << 1 << false
                                                    << QStringList{"a.txt", "a_2.txt", "a_3.txt", "a_4.txt"};
        // a_2.txt is 50 days old but holds the highest number, so age cannot take it and a.txt is
        // not old enough.
        QTest::newRow("newest by number, not by time")
            << QStringList{"a.txt@1", "a_2.txt@50"} << QStringList{"a.txt"} << 0 << 10 << false
            << QStringList{};
        // The count of 3 out of 4 takes a.txt, the lowest; age over 10 days takes a_3.txt at 20;
        // a_4.txt stays as the newest.
        QTest::newRow("both rules") << QStringList{"a.txt@1", "a_2.txt@1", "a_3.txt@20", "a_4.txt@1"}
                                    << QStringList{"a.txt"} << 3 << 10 << false
                                    << QStringList{"a.txt", "a_3.txt"};
        // Numbers compare as numbers: a_12 is above a_7, so keeping 2 drops only a_3.
        QTest::newRow("gaps in the numbers")
            << QStringList{"a_3.txt@9", "a_7.txt@8", "a_12.txt@7"} << QStringList{"a.txt"} << 2 << 0 << false
            << QStringList{"a_3.txt"};
        QTest::newRow("only the set's files")
            << QStringList{"a.txt", "a_2.txt", "b.txt", "b_2.txt", "c_2.txt", "c_3.txt"}
            << QStringList{"a.txt"} << 1 << 0 << false << QStringList{"a.txt"};
        // Of these, only a.txt and a_2.txt are revisions; leading zeros, _1, negatives, other
        // extensions, extra suffixes and a missing underscore all fall outside.
        QTest::newRow("names that only look like revisions")
            << QStringList{"a.txt",  "a_02.txt", "a_x.txt", "a_2.txt.bak", "a_2.md",
                           "a2.txt", "a_-2.txt", "a_1.txt", "a_2.txt"}
            << QStringList{"a.txt"} << 1 << 0 << false << QStringList{"a.txt"};
        QTest::newRow("links stay and do not count")
            << QStringList{"a.txt", "a_2.txt>", "a_3.txt", "a_4.txt>"} << QStringList{"a.txt"} << 1 << 0
            << false << QStringList{"a.txt"};
        QTest::newRow("without an extension")
            << QStringList{"README", "README_2", "README_3"} << QStringList{"README"} << 1 << 0 << false
            << QStringList{"README", "README_2"};
        // For a hidden file the part before the extension is empty, so its revisions are
        // "_2.profile" and up.
        QTest::newRow("hidden file") << QStringList{".profile", "_2.profile", "_3.profile"}
                                     << QStringList{".profile"} << 2 << 0 << false << QStringList{".profile"};
        // a_2.txt is the set's own file, so a.txt's revisions are a.txt and a_3.txt; a_2_2.txt
        // belongs to the unchanged a_2.txt and is not counted.
        QTest::newRow("a revision name that is another file of the set")
            << QStringList{"a.txt", "a_2.txt", "a_3.txt", "a_2_2.txt"} << QStringList{"a.txt", "a_2.txt="}
            << 1 << 0 << false << QStringList{"a.txt"};
        // A file of the set named like a revision of another is a file of its own: it is
        // neither removed nor counted, nor the newest of the other's revisions.
        QTest::newRow("a file of the set named like a revision: count")
            << QStringList{"a.txt", "a_2.txt"} << QStringList{"a.txt", "a_2.txt"} << 1 << 0 << false
            << QStringList{};
        QTest::newRow("a file of the set named like a revision: age")
            << QStringList{"a.txt@20", "a_2.txt@1"} << QStringList{"a.txt=", "a_2.txt="} << 0 << 7 << false
            << QStringList{};
        // a_5.txt is the set's own file, so a_3.txt at 8 days is a.txt's newest and stays, while
        // a.txt at 9 days goes.
        QTest::newRow("a file of the set named like a revision: not the newest")
            << QStringList{"a.txt@9", "a_3.txt@8", "a_5.txt@1"} << QStringList{"a.txt=", "a_5.txt="} << 0 << 5
            << false << QStringList{"a.txt"};
        QTest::newRow("a file of the set whose copy failed keeps its name")
            << QStringList{"a.txt", "a_2.txt"} << QStringList{"a.txt", "a_2.txt!"} << 1 << 0 << false
            << QStringList{};
        // Both rules would remove revisions here, but a failed copy leaves all of that file's
        // revisions alone.
        QTest::newRow("a file whose copy failed keeps its revisions")
            << QStringList{"a.txt@20", "a_2.txt@20", "a_3.txt"} << QStringList{"a.txt!"} << 1 << 7 << false
            << QStringList{};
        QTest::newRow("a file of the set in other letter case, case ignored")
            << QStringList{"a.txt", "a_2.txt"} << QStringList{"a.txt", "A_2.TXT="} << 1 << 0 << true
            << QStringList{};
        QTest::newRow("a file of the set in other letter case, case told apart")
            << QStringList{"a.txt", "a_2.txt"} << QStringList{"a.txt", "A_2.TXT="} << 1 << 0 << false
            << QStringList{"a.txt"};
        QTest::newRow("letter case ignored")
            << QStringList{"Report.txt", "REPORT_2.TXT", "report_3.txt"} << QStringList{"report.txt"} << 1
            << 0 << true << QStringList{"Report.txt", "REPORT_2.TXT"};
        // With case told apart, Report.txt and REPORT_2.TXT are other files; of report_3 and
        // report_4 only the higher one stays.
        QTest::newRow("letter case told apart")
            << QStringList{"Report.txt", "REPORT_2.TXT", "report_3.txt", "report_4.txt"}
            << QStringList{"report.txt"} << 1 << 0 << false << QStringList{"report_3.txt"};
        // The same name given as changed and as unchanged still counts as changed: five revisions
        // with 4 kept drops a.txt.
        QTest::newRow("a file named twice")
            << five << QStringList{"a.txt", "a.txt="} << 4 << 0 << false << QStringList{"a.txt"};
    }
    void chooseOldRevisions()
    {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, files);
        QFETCH(int, keepAtMost);
        QFETCH(int, olderThanDays);
        QFETCH(bool, ignoresCase);
        QFETCH(QStringList, removed);
        const QStringList listed = [&] {
            QStringList names;
            for (const ListedFile &file : listingOf(listing))
                names.append(file.name);
            return names;
        }();
        // As the file system would answer: found in other letter case only where it ignores it.
        QStringList asked;
        // Records each name it is asked about and answers as a file system would: a different
        // letter case matches only when case is ignored.
        const SameEntry sameEntry = [&](const QString &listedName, const QString &wanted) {
            asked.append(wanted);
            return ignoresCase && listedName.compare(wanted, Qt::CaseInsensitive) == 0;
        };
        const QStringList chosen = ::chooseOldRevisions(listingOf(listing), filesOf(files),
                                                        {keepAtMost, olderThanDays}, Now, sameEntry);
        QCOMPARE(chosen, removed);
        // The chooser may ask about a name only when the listing does not hold it exactly as
        // written.
        for (const QString &name : asked)
            QVERIFY2(!listed.contains(name), qPrintable(name));
    }

    // Where rules remove old revisions, each new copy takes the number after the highest
    // one there; without them, the first free name as ever.
    void revisionNames_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<bool>("afterHighest");
        QTest::addColumn<QStringList>("own"); // the names of the set's files
        QTest::addColumn<bool>("ignoresCase");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("first gap") << QStringList{"a_2.txt", "a_3.txt"} << false << none << false << "a.txt"
                                   << "a.txt";
        QTest::newRow("after the highest")
            << QStringList{"a_2.txt", "a_3.txt"} << true << none << false << "a.txt"
            << "a_4.txt";
        QTest::newRow("nothing there") << QStringList{"b.txt"} << true << none << false << "a.txt"
                                       << "a.txt";
        QTest::newRow("plain name only") << QStringList{"a.txt"} << true << none << false << "a.txt"
                                         << "a_2.txt";
        // A revision in another letter case still sets the next number even when case is told
        // apart: A_7.TXT leads to a_8.txt.
        QTest::newRow("other letter case") << QStringList{"A_7.TXT"} << true << none << false << "a.txt"
                                           << "a_8.txt";
        // A name that already looks like a revision gets its own numbers after a second
        // underscore: a_2.txt goes on from a_2_5 to a_2_6.
        QTest::newRow("a revision of another name")
            << QStringList{"a_2.txt", "a_2_5.txt"} << true << none << false << "a_2.txt"
            << "a_2_6.txt";
        QTest::newRow("a name like a revision")
            << QStringList{"a_2.txt"} << true << none << false << "a_2.txt"
            << "a_2_2.txt";
        // A file of the set named like a revision of another is never one of its numbers.
        const QStringList own{"a.txt", "a_2.txt"};
        // The first gap would be a_2.txt, but that is the set's own file, so the copy skips to
        // a_3.txt.
        QTest::newRow("first gap is a file of the set")
            << QStringList{"a.txt"} << false << own << false << "a.txt"
            << "a_3.txt";
        QTest::newRow("next number is a file of the set")
            << QStringList{"a.txt"} << true << own << false << "a.txt"
            << "a_3.txt";
        // a_5.txt is the set's own file, not a revision, so the highest revision is the plain name
        // and the next is a_2.txt.
        QTest::newRow("a file of the set not counted")
            << QStringList{"a.txt", "a_5.txt"} << true << QStringList{"a.txt", "a_5.txt"} << false << "a.txt"
            << "a_2.txt";
        QTest::newRow("a file of the set gets its own name")
            << QStringList{"a.txt"} << true << own << false << "a_2.txt"
            << "a_2.txt";
        QTest::newRow("a file of the set in other letter case, case ignored")
            << QStringList{"a.txt"} << true << QStringList{"a.txt", "A_2.TXT"} << true << "a.txt"
            << "a_3.txt";
        QTest::newRow("a file of the set in other letter case, case told apart")
            << QStringList{"a.txt"} << true << QStringList{"a.txt", "A_2.TXT"} << false << "a.txt"
            << "a_2.txt";
    }
    void revisionNames()
    {
        QFETCH(QStringList, taken);
        QFETCH(bool, afterHighest);
        QFETCH(QStringList, own);
        QFETCH(bool, ignoresCase);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The arguments are the names already taken, how names compare, whether to go on after the
        // highest number, and the set's own names.
        RevisionNamer namer(QSet<QString>(taken.cbegin(), taken.cend()), ignoresCase, afterHighest,
                            QSet<QString>(own.cbegin(), own.cend()));
        QCOMPARE(namer.nameFor(name), expected);
        // Asking again gives the same answer, so nameFor on its own reserves nothing.
        QCOMPARE(namer.nameFor(name), expected);
    }

    // A name taken after all moves the copy on to the next number, never back into a gap.
    void nameTakenMovesOnAfterTheHighest()
    {
        RevisionNamer namer({QStringLiteral("a_4.txt")}, false, true);
        // With a_4.txt taken and no gaps allowed, the first answer is a_5.txt.
        QCOMPARE(namer.nameFor(QStringLiteral("a.txt")), QStringLiteral("a_5.txt"));
        // Once a_5.txt turns out to be taken, the namer moves on to a_6.txt and keeps that for
        // later calls.
        QCOMPARE(namer.nameAfterTaken(QStringLiteral("a.txt")), QStringLiteral("a_6.txt"));
        QCOMPARE(namer.nameFor(QStringLiteral("a.txt")), QStringLiteral("a_6.txt"));
    }
};

QTEST_GUILESS_MAIN(TestRevisionRetention)
#include "test_revisionretention.moc"
