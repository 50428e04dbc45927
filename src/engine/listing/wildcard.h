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
    // The same for a name already case-folded (QString::toCaseFolded), so that a name
    // tried against several patterns is folded once.
    bool matchesFolded(const QString &foldedName) const;

private:
    // The common shapes that need no search: "*" alone ("*.*" too), "*" before a fixed
    // ending, a fixed beginning before "*".
    enum class Shape { Everything, Ending, Beginning, General };

    bool matchesGenerally(const QString &folded) const;

    QString m_folded; // case-folded, runs of "*" collapsed into one
    Shape m_shape = Shape::General;
    QString m_fixed; // the fixed ending or beginning
};
