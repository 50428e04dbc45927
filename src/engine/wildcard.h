#pragma once

#include <QString>

// A file-name pattern as a directory search reads it: "*" any run of characters, "?" one
// character, letter case ignored, and "*.*" every name (also one without a dot). Compiled
// once, then matched against many names.
class WildcardPattern
{
public:
    explicit WildcardPattern(const QString &pattern);

    bool matches(const QString &name) const;

private:
    QString m_folded; // case-folded, runs of "*" collapsed into one
    bool m_matchesEverything = false;
};
