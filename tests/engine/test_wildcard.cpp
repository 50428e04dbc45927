/*
 * Checks WildcardPattern against a table of pattern, name and expected answer. matching_data
 * builds the rows, and matching compiles each pattern and compares matches() with the expected
 * value. The rows require case folding beyond ASCII. They require that "?" takes one whole
 * character and that "*" takes any run, including an empty one. They also require that "*.*"
 * accepts every name and that brackets stay literal. Two more tests check that star-heavy patterns
 * answer in test time and that one compiled pattern gives the same answers across many calls.
 */
#include "wildcard.h"

#include <QTest>

class TestWildcard : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        // "*.*" matches every name in these rows, including README with no dot and ".profile" with
        // nothing before its dot.
        QTest::newRow("star dot star, no dot") << "*.*"
                                               << "README" << true;
        QTest::newRow("star dot star, dot") << "*.*"
                                            << "a.txt" << true;
        QTest::newRow("star dot star, hidden") << "*.*"
                                               << ".profile" << true;
        QTest::newRow("star") << "*"
                              << "anything at all" << true;
        QTest::newRow("extension") << "*.txt"
                                   << "notes.txt" << true;
        QTest::newRow("extension, other") << "*.txt"
                                          << "notes.doc" << false;
        QTest::newRow("extension, longer") << "*.txt"
                                           << "notes.txt.bak" << false;
        QTest::newRow("case ignored") << "*.TXT"
                                      << "Notes.txt" << true;
        // Folding is not ASCII-only: "Ä" must meet "ä".
        QTest::newRow("case ignored, non-ASCII") << "ÄR*"
                                                 << "ärger" << true;
        QTest::newRow("prefix") << "a*"
                                << "abc" << true;
        QTest::newRow("prefix, other") << "a*"
                                       << "bac" << false;
        QTest::newRow("question mark") << "?.txt"
                                       << "a.txt" << true;
        QTest::newRow("question mark needs one") << "?.txt"
                                                 << ".txt" << false;
        QTest::newRow("question mark, not two") << "?.txt"
                                                << "ab.txt" << false;
        // The emoji is two UTF-16 units, and one "?" must take both, so stepping by QChar would
        // leave a unit before ".txt" and fail.
        QTest::newRow("question mark, surrogate pair") << "?.txt" << QStringLiteral("\U0001F600.txt") << true;
        QTest::newRow("star matches empty") << "a*b"
                                            << "ab" << true;
        // The matcher must look past early partial matches: the first star takes "x" or "xaby",
        // and the final "ab" must end the name.
        QTest::newRow("backtracking") << "*ab*ab"
                                      << "xabyabzab" << true;
        QTest::newRow("backtracking fails") << "*ab*ab"
                                            << "xabyabza" << false;
        // "?" still needs a character after "*" has matched empty, so the empty name fails.
        QTest::newRow("star question") << "*?"
                                       << "" << false;
        QTest::newRow("empty pattern, empty name") << ""
                                                   << "" << true;
        QTest::newRow("empty pattern") << ""
                                       << "a" << false;
        QTest::newRow("exact") << "readme"
                               << "README" << true;
        QTest::newRow("exact, shorter") << "readme"
                                        << "READM" << false;
        // Stars in a run act as one, so any name containing "a" matches.
        QTest::newRow("many stars") << "**a**"
                                    << "bab" << true;
        QTest::newRow("dot star is not every name") << "a.*"
                                                    << "b.txt" << false;
        QTest::newRow("brackets are literal") << "[ab].txt"
                                              << "[ab].txt" << true;
        QTest::newRow("brackets are not a class") << "[ab].txt"
                                                  << "a.txt" << false;
        // A star also spans a newline in the name.
        QTest::newRow("newline in name") << "*.txt"
                                         << "a\nb.txt" << true;
    }
    void matching()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(WildcardPattern(pattern).matches(name), expected);
    }

    // A pattern that would make a backtracking matcher explode stays quick; a naive
    // recursive matcher takes years on this.
    void starsDoNotExplode()
    {
        // The first pattern has twelve stars and no "b" in the name, so a search trying every
        // split of 200 characters among its stars fails only after a huge number of attempts.
        const QString name = QString(200, QLatin1Char('a'));
        const WildcardPattern pattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*b"));
        QVERIFY(!pattern.matches(name));
        // Eleven "a"s fit easily in 200, so this one must match.
        QVERIFY(WildcardPattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*")).matches(name));
    }

    void onePatternManyNames()
    {
        const WildcardPattern pattern(QStringLiteral("*.log"));
        int matched = 0;
        for (int i = 0; i < 1000; ++i)
            matched += pattern.matches(QStringLiteral("file%1.%2").arg(i).arg(i % 2 ? "log" : "LOG")) ? 1 : 0;
        QCOMPARE(matched, 1000);
    }
};

QTEST_GUILESS_MAIN(TestWildcard)
#include "test_wildcard.moc"
