/*
 * Cross-checks WildcardPattern against reference, a direct recursive matcher, over every pair of a
 * pattern list and a name list. Each pattern is case-folded and its runs of stars collapsed before
 * reference reads it. "*" and "*.*" are taken to match everything. Both matches() and
 * matchesFolded() on the pre-folded name must give the reference answer. Lone low surrogates and
 * emoji in the lists test whole-character stepping.
 */
#include "wildcard.h"

#include <QTest>

namespace {

// UTF-16 width of the character at i: 2 for a high surrogate followed by a low one, otherwise 1,
// so a lone surrogate counts as one character.
qsizetype characterAt(const QString &text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// The plain recursive reading of a pattern, on case-folded text: "*" any run of whole
// characters, "?" one character, anything else itself.
bool reference(const QString &pattern, qsizetype p, const QString &text, qsizetype t)
{
    if (p == pattern.size())
        return t == text.size();
    if (pattern.at(p) == QLatin1Char('*')) {
        // u tries every split point up to and including the text's end; the bound check comes
        // after the call so that the end itself is tried once.
        for (qsizetype u = t;; u += characterAt(text, u)) {
            if (reference(pattern, p + 1, text, u))
                return true;
            if (u >= text.size())
                return false;
        }
    }
    if (t == text.size())
        return false;
    if (pattern.at(p) == QLatin1Char('?'))
        return reference(pattern, p + 1, text, t + characterAt(text, t));
    return pattern.at(p) == text.at(t) && reference(pattern, p + 1, text, t + 1);
}

} // namespace

// The shapes the matcher answers without a search ("*" before an ending, a beginning
// before "*") agree with the plain reading of the pattern.
class TestWildcardShapes : public QObject
{
    Q_OBJECT

private slots:
    void shapesAgreeWithThePlainReading()
    {
        const QString smile = QString::fromUcs4(U"\U0001F600");
        const QString lowHalf = smile.mid(1);
        const QStringList patterns{
            "*.tmp",     "*.TMP",       "~*",        "A*",    "*",   "*.*", "**.log", "*\u00c4", "\u00e4*",
            "*" + smile, "*" + lowHalf, smile + "*", "*.t?p", "a*b", "?*",  "*a*",    "abc",     "",
        };
        const QStringList names{
            "x.tmp",      "X.TMP",        "x.tmp.bak", ".tmp",      "tmp",         "~lock",  "a~",
            "abc",        "ABC",          "b",         "",          "a.b.log",     "\u00e4", "x\u00c4",
            "\u00c4rger", "face" + smile, smile,       smile + "x", "a" + lowHalf, lowHalf,  "ab",
            "a.txp",
        };
        for (const QString &pattern : patterns) {
            QString folded;
            for (const QChar c : pattern.toCaseFolded()) {
                // Runs of stars are collapsed so that "**.log" reads as "*.log".
                if (!(c == QLatin1Char('*') && folded.endsWith(QLatin1Char('*'))))
                    folded.append(c);
            }
            // "*.*" matches names without a dot, as the engine test's rows require, so the plain
            // reading cannot decide these two.
            const bool everything = folded == QStringLiteral("*") || folded == QStringLiteral("*.*");
            const WildcardPattern compiled(pattern);
            for (const QString &name : names) {
                const bool expected = everything || reference(folded, 0, name.toCaseFolded(), 0);
                QVERIFY2(compiled.matches(name) == expected,
                         qPrintable(pattern + QStringLiteral(" / ") + name));
                QCOMPARE(compiled.matchesFolded(name.toCaseFolded()), expected);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestWildcardShapes)
#include "test_wildcardshapes.moc"
