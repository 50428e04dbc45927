/*
 * Data-driven Qt tests for three helpers: fileNameOf takes the last part of a path,
 * revisionFileName puts a revision number into a file name, and findListItem finds a text in a
 * list of names. QTest runs each *_data slot first, so every named row there becomes one run of
 * the slot with the same name. That slot fetches the row's columns by name and type and compares
 * the helper's answer with the expected value.
 */
#include "filenames.h"
#include "revisionnames.h"

#include <QTest>

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void fileNameOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file in folder") << "/data/notes.txt"
                                        << "notes.txt";
        QTest::newRow("bare name") << "notes.txt"
                                   << "notes.txt";
        // A path that ends in '/' has an empty last part, so the answer is "" rather than the
        // folder's name.
        QTest::newRow("folder path") << "/data/"
                                     << "";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
        // Only '/' splits the path: the backslash stays inside the name, as it is an ordinary byte
        // in a Unix file name.
        QTest::newRow("backslash is part of a name here") << "/data/a\\b.txt"
                                                          << "a\\b.txt";
        QTest::newRow("deep") << "/a/b/c/d.tar.gz"
                              << "d.tar.gz";
    }
    void fileNameOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(fileNameOf(path), expected);
    }

    void revisionName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << "README" << 2 << "README_2";
        QTest::newRow("extension") << "report.doc" << 3 << "report_3.doc";
        // The number goes in before the last dot only: "a.b.c" splits into "a.b" and ".c", giving
        // "a.b" + "_4" + ".c".
        QTest::newRow("two dots") << "a.b.c" << 4 << "a.b_4.c";
        QTest::newRow("archive") << "archive.tar.gz" << 2 << "archive.tar_2.gz";
        // In a name that starts with its only dot, the whole name counts as the extension, so "_2"
        // goes in front of ".profile".
        QTest::newRow("hidden") << ".profile" << 2 << "_2.profile";
        QTest::newRow("ends with dot") << "file." << 2 << "file_2.";
        // The last dot of "a..b" is at index 2, so "a." + "_2" + ".b" gives "a._2.b".
        QTest::newRow("double dot") << "a..b" << 2 << "a._2.b";
        // INT_MAX is written out in full, with no group separators and no overflow.
        QTest::newRow("large number") << "x.txt" << 2147483647 << "x_2147483647.txt";
        QTest::newRow("empty name") << "" << 2 << "_2";
    }
    void revisionName()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(revisionFileName(name, number), expected);
    }

    void findInList_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("expected");
        const QStringList files{"a.txt", "REPORT.DOC", "b.txt", "report.doc"};
        // Without case, the first match wins: "REPORT.DOC" at index 1 comes before "report.doc" at
        // index 3.
        QTest::newRow("case ignored") << files << "report.doc" << false << 1;
        QTest::newRow("exact case") << files << "report.doc" << true << 3;
        QTest::newRow("exact case misses") << QStringList{"REPORT.DOC"} << "report.doc" << true << -1;
        QTest::newRow("first of two") << QStringList{"x", "y", "x"} << "x" << true << 0;
        QTest::newRow("empty list") << QStringList{} << "x" << false << -1;
        QTest::newRow("not there") << files << "c.txt" << false << -1;
        // Ignoring case works beyond ASCII: "Ä" and "ä" count as equal.
        QTest::newRow("non-ASCII case") << QStringList{"ÄRGER.TXT"} << "ärger.txt" << false << 0;
        // Only a whole, equal name matches: a name that merely starts with the text is no match.
        QTest::newRow("prefix is not equal") << QStringList{"a.txt.bak"} << "a.txt" << false << -1;
    }
    void findInList()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(int, expected);
        QCOMPARE(findListItem(list, text, caseSensitive), expected);
    }
};

// A GUI-less main runs every slot of the class, and including the generated .moc file supplies the
// meta-object for a Q_OBJECT class that is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFileNames)
#include "revisionnames.h"
#include "test_filenames.moc"
