// Wildcard matching on any pattern and name: it never crashes and agrees with a plain,
// slow matcher written from the rules ("*" any run, "?" one character, letter case
// ignored, "*.*" every name).
#include "fuzzsupport.h"
#include "wildcard.h"

#include <vector>

namespace {

// The characters of a text: a surrogate pair is one character, as a name's letter is.
std::vector<QString> characters(const QString &text)
{
    std::vector<QString> result;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        result.push_back(text.mid(i, length));
        i += length;
    }
    return result;
}

bool referenceMatch(const QString &pattern, const QString &name)
{
    const QString foldedPattern = pattern.toCaseFolded();
    QString collapsed;
    for (const QChar c : foldedPattern) {
        if (!(c == QLatin1Char('*') && collapsed.endsWith(QLatin1Char('*'))))
            collapsed += c;
    }
    if (collapsed == QStringLiteral("*") || collapsed == QStringLiteral("*.*"))
        return true;
    const std::vector<QString> p = characters(foldedPattern);
    const std::vector<QString> t = characters(name.toCaseFolded());
    // matched[i][j]: the first i pattern characters match the first j name characters.
    std::vector<std::vector<bool>> matched(p.size() + 1, std::vector<bool>(t.size() + 1, false));
    matched[0][0] = true;
    for (std::size_t i = 1; i <= p.size(); ++i) {
        const bool star = p[i - 1] == QStringLiteral("*");
        matched[i][0] = star && matched[i - 1][0];
        for (std::size_t j = 1; j <= t.size(); ++j) {
            if (star)
                matched[i][j] = matched[i - 1][j] || matched[i][j - 1];
            else if (p[i - 1] == QStringLiteral("?") || p[i - 1] == t[j - 1])
                matched[i][j] = matched[i - 1][j - 1];
        }
    }
    return matched[p.size()][t.size()];
}

} // namespace

// The input is the pattern, a NUL byte, then the name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QString pattern = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString name = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    const bool matches = WildcardPattern(pattern).matches(name);
    require(matches == referenceMatch(pattern, name), "the matcher follows the wildcard rules",
            pattern + QStringLiteral(" ~ ") + name);
    require(WildcardPattern(QStringLiteral("*")).matches(name), "\"*\" matches every name", name);
    return 0;
}
