/*
 * Checks splitString, which cuts text at each delimiter into a list the caller passes in and
 * returns how many pieces it made. The data rows feed splits, which compares both the count and
 * the pieces. A separate test shows that earlier list content is replaced, not appended to.
 */
#include "splitstring.h"

#include <QTest>

class TestSplitString : public QObject
{
    Q_OBJECT
private slots:
    void splits_data();
    void splits();
    void replacesEarlierContent();
};

void TestSplitString::splits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("adjacent delimiters") << "a//b"
                                         << "/" << QStringList{"a", "", "b"};
    // Empty text gives one empty piece, not an empty list, so the count is 1.
    QTest::newRow("empty text") << ""
                                << "/" << QStringList{""};
    QTest::newRow("leading delimiter") << "/loadsilent"
                                       << "/" << QStringList{"", "loadsilent"};
    QTest::newRow("trailing delimiter") << "a;"
                                        << ";" << QStringList{"a", ""};
    QTest::newRow("no delimiter") << "plain"
                                  << ";" << QStringList{"plain"};
    QTest::newRow("case matters") << "aXbxc"
                                  << "x" << QStringList{"aXb", "c"};
    // With a two-character delimiter only the CR is removed, so each later piece starts with the
    // LF, as the row name says.
    QTest::newRow("CR LF keeps the LF") << "one\r\ntwo\r\nthree"
                                        << "\r\n"
                                        << QStringList{"one", "\ntwo", "\nthree"};
    // 0x19 is the field separator of set-file lines, and two trailing separators give two empty
    // trailing pieces.
    QTest::newRow("field separator") << QString("1\x19/a/\x19/b/\x19"
                                                "False\x19\x19")
                                     << QString(QChar(0x19))
                                     << QStringList{"1", "/a/", "/b/", "False", "", ""};
}

void TestSplitString::splits()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, pieces);
    QStringList result;
    // QStringList::size returns qsizetype, so it is cast to match the int that splitString
    // returns.
    QCOMPARE(splitString(text, result, delimiter), int(pieces.size()));
    QCOMPARE(result, pieces);
}

void TestSplitString::replacesEarlierContent()
{
    QStringList result{"old", "older", "oldest"};
    QCOMPARE(splitString("x", result, ";"), 1);
    QCOMPARE(result, QStringList{"x"});
}

QTEST_GUILESS_MAIN(TestSplitString)
#include "test_splitstring.moc"
