/*
 * Checks the Restore window before any restore, each test on a fresh RestoreWindowFixture: the
 * sets list and the tree of the first set's files, the name filter and its effect on the restore
 * buttons, the copies of one file with the current one in bold, the moment chosen with the as-of
 * box, Alt mnemonics and tab order, and F1 help. Each _data function feeds the test of the same
 * name, which QFETCH reads one row at a time. Expected file rows are "path=copy" strings in the
 * list's order, as shownFiles builds them.
 */
#include "helpviewer.h"
#include "restorewindowfixture.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

// The Restore window before anything is restored: the sets, their files as a tree, the
// filter, the copies of one file and the files as they were at a moment, all by keyboard.
class TestRestoreWindowBrowse : public QObject
{
    Q_OBJECT

private slots:
    void listsTheSetsAndTheChosenSetsFiles();
    void filterShowsMatchingNames_data();
    void filterShowsMatchingNames();
    void copiesOfTheSelectedFileNewestFirst();
    void asItWasOnShowsTheCopyCurrentThen_data();
    void asItWasOnShowsTheCopyCurrentThen();
    void everyControlReachedByKeyboard_data();
    void everyControlReachedByKeyboard();
    void f1OpensTheRestoreHelp();
};

void TestRestoreWindowBrowse::listsTheSetsAndTheChosenSetsFiles()
{
    RestoreWindowFixture f;
    f.open();
    auto *sets = f.child<QTreeWidget>("lstRestoreSets");
    // Row 1 is the second set; its columns hold the id, the source and the destination exactly as
    // the fixture stored them.
    QCOMPARE(sets->topLevelItemCount(), 2);
    QCOMPARE(sets->headerItem()->text(0), QStringLiteral("Folvex ID#"));
    QCOMPARE(sets->topLevelItem(1)->text(0), QStringLiteral("2"));
    QCOMPARE(sets->topLevelItem(1)->text(1), f.plainSource);
    QCOMPARE(sets->topLevelItem(1)->text(2), f.plainDestination);

    // The first set is a tree: its folders are branches, before the files beside them.
    QCOMPARE(f.shownFiles(), (QStringList{"sub/deeper/t.doc=Plain copy", "sub/s.txt=Plain copy",
                                          "notes.doc=Plain copy", "r.txt=Revision 3"}));
    // The tree set shows expand decorations; the plain set, checked below, shows none.
    QVERIFY(f.files()->rootIsDecorated());
    QTreeWidgetItem *sub = f.fileRow(QStringLiteral("sub"));
    QVERIFY(RestoreWindowFixture::isFolder(sub));
    QCOMPARE(sub->childCount(), 2);
    // r.txt shows its newest copy, r_3.txt stamped at minute 20, and the size of its two-byte
    // content "r3".
    QCOMPARE(f.fileRow(QStringLiteral("r.txt"))->text(2), QStringLiteral("2024-03-01 10:20:00"));
    QCOMPARE(f.fileRow(QStringLiteral("r.txt"))->text(3), QStringLiteral("2 bytes"));

    // Row 1 of the sets list is set 2, whose folder holds no revisions.
    f.chooseSet(1);
    QCOMPARE(f.shownFiles(), (QStringList{"b.txt=Plain copy", "c.txt=Plain copy"}));
    QVERIFY(!f.files()->rootIsDecorated());
}

void TestRestoreWindowBrowse::filterShowsMatchingNames_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("restorable");
    QTest::newRow("nothing typed") << "" << QStringList{"sub/deeper/t.doc", "sub/s.txt", "notes.doc", "r.txt"}
                                   << true;
    // Only r.txt matches, in upper case, because r_2.txt and r_3.txt are copies of r.txt and not
    // rows of their own.
    QTest::newRow("part of a name, letter case ignored") << "R." << QStringList{"r.txt"} << true;
    // Only the folder sub/deeper matches, so no file is shown and both restore buttons turn off.
    QTest::newRow("a folder's name is not a file's") << "deeper" << QStringList() << false;
    QTest::newRow("a pattern") << "*.doc" << QStringList{"sub/deeper/t.doc", "notes.doc"} << true;
    // The pattern is matched against the path below the set, so both files under sub match and
    // notes.doc does not.
    QTest::newRow("a pattern of paths") << "sub/*" << QStringList{"sub/deeper/t.doc", "sub/s.txt"} << true;
    QTest::newRow("no match") << "zzz" << QStringList() << false;
}

void TestRestoreWindowBrowse::filterShowsMatchingNames()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(bool, restorable);
    RestoreWindowFixture f;
    f.open();
    // Typed one key at a time as the user would; the empty filter types nothing.
    QTest::keyClicks(f.child<QLineEdit>("txtRestoreFilter"), filter);
    QStringList paths;
    for (const QString &file : f.shownFiles())
        paths << file.section(QLatin1Char('='), 0, 0);
    QCOMPARE(paths, shown);
    // A folder without a file shown is hidden with its files.
    QCOMPARE(RestoreWindowFixture::isShown(f.fileRow(QStringLiteral("sub/deeper"))),
             shown.contains(QStringLiteral("sub/deeper/t.doc")));
    // The restore buttons are enabled exactly when at least one file is shown.
    QCOMPARE(f.child<QPushButton>("cmdRestoreToFolder")->isEnabled(), restorable);
    QCOMPARE(f.child<QPushButton>("cmdRestoreToOriginal")->isEnabled(), restorable);
}

void TestRestoreWindowBrowse::copiesOfTheSelectedFileNewestFirst()
{
    RestoreWindowFixture f;
    f.open();
    f.files()->setCurrentItem(f.fileRow(QStringLiteral("r.txt")));
    QTreeWidget *copies = f.copies();
    QStringList rows;
    for (int row = 0; row < copies->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = copies->topLevelItem(row);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(
            QLatin1Char('|'));
    }
    // Columns are copy, file name, time and size; the copies are stamped at minutes 20, 10 and 0,
    // newest first.
    QCOMPARE(rows, (QStringList{"Revision 3|r_3.txt|2024-03-01 10:20:00|2 bytes",
                                "Revision 2|r_2.txt|2024-03-01 10:10:00|2 bytes",
                                "Plain copy|r.txt|2024-03-01 10:00:00|2 bytes"}));
    // The copy a restore brings back stands out.
    QVERIFY(copies->topLevelItem(0)->font(0).bold());
    QVERIFY(!copies->topLevelItem(1)->font(0).bold());

    // A folder has no copies.
    f.files()->setCurrentItem(f.fileRow(QStringLiteral("sub")));
    QCOMPARE(copies->topLevelItemCount(), 0);
}

void TestRestoreWindowBrowse::asItWasOnShowsTheCopyCurrentThen_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("boldCopy"); // the row of r.txt's copies in bold, or -1
    // Puts the four expected rows in the list's order, deeper folder first and r.txt last, so each
    // data row names only the copy per file.
    const auto shown = [](const char *notes, const char *r, const char *s, const char *t) {
        return QStringList{QStringLiteral("sub/deeper/t.doc=") + t, QStringLiteral("sub/s.txt=") + s,
                           QStringLiteral("notes.doc=") + notes, QStringLiteral("r.txt=") + r};
    };
    // Minute -5 is before every copy, so each file is absent and no copy is bold.
    QTest::newRow("before the first copy") << -5 << shown("Absent", "Absent", "Absent", "Absent") << -1;
    QTest::newRow("at the first copy's minute")
        << 0 << shown("Plain copy", "Plain copy", "Absent", "Absent") << 2;
    QTest::newRow("between two revisions")
        << 15 << shown("Plain copy", "Revision 2", "Plain copy", "Absent") << 1;
    QTest::newRow("after the last copy")
        << 40 << shown("Plain copy", "Revision 3", "Plain copy", "Plain copy") << 0;
}

void TestRestoreWindowBrowse::asItWasOnShowsTheCopyCurrentThen()
{
    QFETCH(int, minute);
    QFETCH(QStringList, shown);
    QFETCH(int, boldCopy);
    RestoreWindowFixture f;
    f.open();
    // r.txt is selected first so its copies are listed when the moment changes, and the bold row
    // must move with it.
    f.files()->setCurrentItem(f.fileRow(QStringLiteral("r.txt")));
    f.setAsOf(minute);
    QCOMPARE(f.shownFiles(), shown);
    QTreeWidget *copies = f.copies();
    // The moment changes only which copy is bold; all three copies stay listed.
    QCOMPARE(copies->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(copies->topLevelItem(row)->font(0).bold(), row == boldCopy);
    // An absent file has no time or size to show.
    if (boldCopy < 0)
        QCOMPARE(f.fileRow(QStringLiteral("r.txt"))->text(2), QString());

    // Untick it, and the newest copies are back.
    f.child<QCheckBox>("chkRestoreAsOf")->setChecked(false);
    // Unticking also disables the time field.
    QVERIFY(!f.child<QDateTimeEdit>("dtpRestoreAsOf")->isEnabled());
    QCOMPARE(f.fileRow(QStringLiteral("r.txt"))->text(1), QStringLiteral("Revision 3"));
}

void TestRestoreWindowBrowse::everyControlReachedByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused"); // the control that takes the focus
    // Each row presses Alt with a letter and names the control that must then hold the focus.
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "lstRestoreSets";
    QTest::newRow("Alt+I") << int(Qt::Key_I) << "lstRestoreFiles";
    QTest::newRow("Alt+N") << int(Qt::Key_N) << "txtRestoreFilter";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << "chkRestoreAsOf";
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "lstRestoreCopies";
    QTest::newRow("Alt+T") << int(Qt::Key_T) << "chkRestoreReplace";
}

void TestRestoreWindowBrowse::everyControlReachedByKeyboard()
{
    QFETCH(int, key);
    QFETCH(QString, focused);
    RestoreWindowFixture f;
    f.open();
    // The window must be active for the key to reach it, and the focus starts on Close so that the
    // mnemonic has to move it.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.child<QPushButton>("cmdClose")->setFocus();
    QTest::keyClick(f.window.get(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);

    // Tab reaches every control that takes input, and each once.
    QStringList reached;
    QWidget *start = QApplication::focusWidget();
    QWidget *at = start;
    // Tabs until the focus returns to where it started; the cap of 40 ends the loop if it never
    // does.
    do {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        reached << at->objectName();
    } while (at != start && reached.size() < 40);
    // Each of these nine controls must appear exactly once in the cycle; the message lists the
    // whole cycle when one does not.
    for (const char *control :
         {"lstRestoreSets", "txtRestoreFilter", "chkRestoreAsOf", "lstRestoreFiles", "lstRestoreCopies",
          "chkRestoreReplace", "cmdRestoreToFolder", "cmdRestoreToOriginal", "cmdClose"})
        QVERIFY2(reached.count(QLatin1String(control)) == 1, qPrintable(reached.join(QLatin1Char(','))));
}

void TestRestoreWindowBrowse::f1OpensTheRestoreHelp()
{
    RestoreWindowFixture f;
    QList<qint32> asked;
    // Set before open() so no help request is missed, and cleared before the function returns,
    // because the lambda holds a reference to the local list.
    setHelpObserver([&asked](QWidget *, qint32 number) { asked << number; });
    f.open();
    QTest::keyClick(f.files(), Qt::Key_F1);
    setHelpObserver(nullptr);
    // One F1 press gives exactly one request, for context 20, and that context maps to
    // restore.html.
    QCOMPARE(asked, QList<qint32>{20});
    QCOMPARE(helpPageForContext(20), QStringLiteral("restore.html"));
}

// The moc include is needed because the test class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestRestoreWindowBrowse)
#include "test_restorewindowbrowse.moc"
