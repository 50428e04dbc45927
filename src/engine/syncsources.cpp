/*
 * Checks single-file sources and turns a source folder's listing into the files a set copies. A
 * file source must be an absolute path with a name that is not hidden, and stat must find a
 * regular file there. A folder is listed through listFolderFiles and then filtered. An exclusion
 * list in use wins and the inclusion list is then ignored; otherwise the inclusion list picks;
 * otherwise the whole listing is kept. Each pattern is compiled once into a FilterPattern and then
 * matched against every listed file.
 */
#include "syncsources.h"

#include "wildcard.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

bool isAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

bool isHiddenName(const QString &path)
{
    // lastIndexOf gives -1 when there is no slash, so +1 yields 0 and the whole path is the name.
    // For example, "/a/.b" gives ".b", which counts as hidden.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).startsWith(QLatin1Char('.'));
}

// A filter list is in use when its first pattern is not empty.
bool inUse(const QStringList &filters)
{
    // A list whose first pattern is empty counts as unused, even when later patterns are not
    // empty.
    return !filters.isEmpty() && !filters.first().isEmpty();
}

// One pattern of a filter list. An empty pattern after the first searches the bare folder,
// which finds every file that is not hidden.
class FilterPattern
{
public:
    explicit FilterPattern(const QString &pattern)
    {
        if (!pattern.isEmpty())
            m_wildcard.emplace(pattern);
    }
    bool matches(const ListedFile &file) const
    {
        // A hidden file never matches, not even the empty pattern. The empty pattern matches every
        // file that is not hidden.
        return !file.hidden && (!m_wildcard || m_wildcard->matches(file.name));
    }

private:
    std::optional<WildcardPattern> m_wildcard;
};

QList<ListedFile> excludeMatches(const QList<ListedFile> &listing, const QStringList &patterns)
{
    // Each match takes away the first remaining entry of the same name, letter case
    // ignored; counting the matches per folded name gives the same result in one pass.
    QHash<QString, int> removals;
    for (const QString &text : patterns) {
        const FilterPattern pattern(text);
        for (const ListedFile &file : listing) {
            if (pattern.matches(file))
                ++removals[file.name.toLower()];
        }
    }
    QList<ListedFile> kept;
    kept.reserve(listing.size());
    for (const ListedFile &file : listing) {
        // Each match counts once under the lower-cased name. For example, the patterns "*.txt" and
        // "notes.*" both match "Notes.txt", giving a count of 2; the one entry is dropped and the
        // leftover count is simply unused.
        const auto found = removals.find(file.name.toLower());
        if (found != removals.end() && *found > 0)
            --*found;
        else
            kept.append(file);
    }
    return kept;
}

QList<ListedFile> includeMatches(const QList<ListedFile> &listing, const QStringList &patterns)
{
    // Nothing is deduplicated: a file matched by two patterns is picked twice, and the order is
    // pattern by pattern, then listing order.
    QList<ListedFile> picked;
    for (const QString &text : patterns) {
        const FilterPattern pattern(text);
        for (const ListedFile &file : listing) {
            if (pattern.matches(file))
                picked.append(file);
        }
    }
    return picked;
}

} // namespace

bool namesFolder(const QString &sPath)
{
    return sPath.endsWith(QLatin1Char('/'));
}

bool existsAsNormalFile(const QString &sPath)
{
    struct stat st;
    // The hidden-name test runs before the file system is asked. stat follows links, so a link to
    // a regular file is accepted.
    return isAbsolute(sPath) && !isHiddenName(sPath) &&
           ::stat(QFile::encodeName(sPath).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

RunError regularFileSize(const QString &sPath, qint64 &size)
{
    // A relative path fails without touching the file system. size is written only on success.
    if (!isAbsolute(sPath))
        return runError(ErrorNumber::FileNotFound, sPath);
    struct stat st;
    if (::stat(QFile::encodeName(sPath).constData(), &st) != 0)
        return errorFromErrno(errno, sPath);
    if (!S_ISREG(st.st_mode))
        return runError(ErrorNumber::FileNotFound, sPath + QStringLiteral(" is not a file"));
    size = st.st_size;
    return RunError();
}

RunError listSourceFolder(const QString &folder, QList<ListedFile> &files)
{
    // Cleared first, so a relative folder returns with an empty list.
    files.clear();
    if (!isAbsolute(folder))
        return runError(ErrorNumber::PathNotFound, folder);
    return listFolderFiles(folder, files);
}

bool holdsNormalFile(const QList<ListedFile> &listing)
{
    // An empty listing, or one holding only hidden entries, gives false.
    return std::any_of(listing.cbegin(), listing.cend(), [](const ListedFile &file) { return !file.hidden; });
}

QList<ListedFile> filterListing(const QList<ListedFile> &listing, const QStringList &inclusionFilters,
                                const QStringList &exclusionFilters)
{
    // Exclusion is checked first, so both lists in use means only the exclusion list applies.
    if (inUse(exclusionFilters))
        return excludeMatches(listing, exclusionFilters);
    if (inUse(inclusionFilters))
        return includeMatches(listing, inclusionFilters);
    return listing;
}
