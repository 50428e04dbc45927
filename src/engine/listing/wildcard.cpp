#include "wildcard.h"

namespace {

constexpr char16_t Star = u'*';
constexpr char16_t Question = u'?';

// One character of name at i: two code units for a surrogate pair, else one.
qsizetype characterLength(const QChar *name, qsizetype i, qsizetype size)
{
    return name[i].isHighSurrogate() && i + 1 < size && name[i + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

WildcardPattern::WildcardPattern(const QString &pattern)
{
    const QString folded = pattern.toCaseFolded();
    m_folded.reserve(folded.size());
    for (const QChar c : folded) {
        if (c == Star && m_folded.endsWith(Star))
            continue;
        m_folded.append(c);
    }
    if (m_folded == QStringLiteral("*") || m_folded == QStringLiteral("*.*")) {
        m_shape = Shape::Everything;
        return;
    }
    const auto fixed = [](QStringView text) {
        return !text.isEmpty() && !text.contains(Star) && !text.contains(Question);
    };
    // A "*" can only give up whole characters, so an ending that begins inside a
    // surrogate pair is left to the general search.
    if (m_folded.startsWith(Star) && fixed(QStringView(m_folded).mid(1)) &&
        !m_folded.at(1).isLowSurrogate()) {
        m_shape = Shape::Ending;
        m_fixed = m_folded.mid(1);
    } else if (m_folded.endsWith(Star) && fixed(QStringView(m_folded).chopped(1))) {
        m_shape = Shape::Beginning;
        m_fixed = m_folded.chopped(1);
    }
}

bool WildcardPattern::matches(const QString &name) const
{
    return m_shape == Shape::Everything || matchesFolded(name.toCaseFolded());
}

bool WildcardPattern::matchesFolded(const QString &folded) const
{
    switch (m_shape) {
    case Shape::Everything: return true;
    case Shape::Ending: return folded.endsWith(m_fixed);
    case Shape::Beginning: return folded.startsWith(m_fixed);
    case Shape::General: break;
    }
    return matchesGenerally(folded);
}

bool WildcardPattern::matchesGenerally(const QString &folded) const
{
    const QChar *text = folded.constData();
    const QChar *pattern = m_folded.constData();
    const qsizetype textSize = folded.size();
    const qsizetype patternSize = m_folded.size();

    // Greedy matching with one backtrack point: after a "*" fails further on, it takes
    // one more character and the rest of the pattern is tried again. Linear for patterns
    // with one star, never exponential.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starText = 0;
    while (t < textSize) {
        if (p < patternSize && pattern[p] == Star) {
            starPattern = p++;
            starText = t;
        } else if (p < patternSize && pattern[p] == Question) {
            t += characterLength(text, t, textSize);
            ++p;
        } else if (p < patternSize && pattern[p] == text[t]) {
            ++t;
            ++p;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            starText += characterLength(text, starText, textSize);
            t = starText;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == Star)
        ++p;
    return p == patternSize;
}
