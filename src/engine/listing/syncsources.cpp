#include "syncsources.h"

#include "filenames.h"
#include "nativepaths.h"
#include "wildcard.h"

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
    return fileNameOf(path).startsWith(QLatin1Char('.'));
}

// A filter list is in use when its first pattern is not empty.
bool inUse(const QStringList &filters)
{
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
    // foldedName: the file's name, case-folded.
    bool matches(const ListedFile &file, const QString &foldedName) const
    {
        return !file.hidden && (!m_wildcard || m_wildcard->matchesFolded(foldedName));
    }

private:
    std::optional<WildcardPattern> m_wildcard;
};

// Every name of the listing case-folded once, for all the patterns to share.
QStringList foldedNames(const QList<ListedFile> &listing)
{
    QStringList folded;
    folded.reserve(listing.size());
    for (const ListedFile &file : listing)
        folded.append(file.name.toCaseFolded());
    return folded;
}

// Which entries the matches take away: each match the first remaining entry whose name is
// the same, letter case ignored, counted per name in lower case.
QList<bool> removedByName(const QList<ListedFile> &listing, const QList<int> &matchCounts)
{
    QStringList lowered;
    lowered.reserve(listing.size());
    QHash<QString, int> removals;
    for (qsizetype i = 0; i < listing.size(); ++i) {
        lowered.append(listing.at(i).name.toLower());
        if (matchCounts.at(i) > 0)
            removals[lowered.last()] += matchCounts.at(i);
    }
    QList<bool> removed(listing.size(), false);
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const auto found = removals.find(lowered.at(i));
        if (found != removals.end() && *found > 0) {
            --*found;
            removed[i] = true;
        }
    }
    return removed;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the names are plain ASCII, where lower case and case folding agree, and come in
// the order of their folded forms, so that names equal but for letter case are neighbours.
bool groupsNeighbours(const QList<ListedFile> &listing, const QStringList &folded)
{
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (!isAscii(listing.at(i).name) || (i > 0 && folded.at(i) < folded.at(i - 1)))
            return false;
    }
    return true;
}

// The same as removedByName for a listing whose equal names are neighbours
// (groupsNeighbours). A name that no neighbour shares can only take itself away, which
// spares the lower-case copies and the table of all the names.
QList<bool> removedInSortedListing(const QList<ListedFile> &listing, const QStringList &folded,
                                   const QList<int> &matchCounts)
{
    QList<bool> removed(listing.size(), false);
    qsizetype begin = 0;
    while (begin < listing.size()) {
        qsizetype end = begin + 1;
        while (end < listing.size() && folded.at(end) == folded.at(begin))
            ++end;
        if (end - begin == 1) {
            removed[begin] = matchCounts.at(begin) > 0;
        } else {
            const QList<bool> group =
                removedByName(listing.mid(begin, end - begin), matchCounts.mid(begin, end - begin));
            std::copy(group.cbegin(), group.cend(), removed.begin() + begin);
        }
        begin = end;
    }
    return removed;
}

QList<ListedFile> excludeMatches(const QList<ListedFile> &listing, const QStringList &patterns)
{
    // Each match takes away the first remaining entry of the same name, letter case
    // ignored; counting the matches per folded name gives the same result in one pass.
    const QStringList folded = foldedNames(listing);
    QList<int> matchCounts(listing.size(), 0);
    bool anyMatch = false;
    for (const QString &text : patterns) {
        const FilterPattern pattern(text);
        for (qsizetype i = 0; i < listing.size(); ++i) {
            if (pattern.matches(listing.at(i), folded.at(i))) {
                ++matchCounts[i];
                anyMatch = true;
            }
        }
    }
    if (!anyMatch)
        return listing;
    const QList<bool> removed = groupsNeighbours(listing, folded)
                                    ? removedInSortedListing(listing, folded, matchCounts)
                                    : removedByName(listing, matchCounts);
    QList<ListedFile> kept;
    kept.reserve(listing.size());
    for (qsizetype i = 0; i < listing.size(); ++i) {
        if (!removed.at(i))
            kept.append(listing.at(i));
    }
    return kept;
}

QList<ListedFile> includeMatches(const QList<ListedFile> &listing, const QStringList &patterns)
{
    const QStringList folded = foldedNames(listing);
    QList<ListedFile> picked;
    for (const QString &text : patterns) {
        const FilterPattern pattern(text);
        for (qsizetype i = 0; i < listing.size(); ++i) {
            if (pattern.matches(listing.at(i), folded.at(i)))
                picked.append(listing.at(i));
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
    return isAbsolute(sPath) && !isHiddenName(sPath) && ::stat(nativePath(sPath).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

RunError regularFileSize(const QString &sPath, qint64 &size)
{
    if (!isAbsolute(sPath))
        return runError(ErrorNumber::FileNotFound, sPath);
    struct stat st;
    if (::stat(nativePath(sPath).constData(), &st) != 0)
        return errorFromErrno(errno, sPath);
    if (!S_ISREG(st.st_mode))
        return runError(ErrorNumber::FileNotFound, sPath + QStringLiteral(" is not a file"));
    size = st.st_size;
    return RunError();
}

RunError listSourceFolder(const QString &folder, QList<ListedFile> &files, QList<UncopiedEntry> *leftOut)
{
    files.clear();
    if (leftOut)
        leftOut->clear();
    if (!isAbsolute(folder))
        return runError(ErrorNumber::PathNotFound, folder);
    return listFolderFilesUnsized(folder, files, nullptr, leftOut);
}

bool holdsNormalFile(const QList<ListedFile> &listing)
{
    return std::any_of(listing.cbegin(), listing.cend(), [](const ListedFile &file) { return !file.hidden; });
}

QList<ListedFile> filterListing(const QList<ListedFile> &listing, const QStringList &inclusionFilters,
                                const QStringList &exclusionFilters)
{
    if (inUse(exclusionFilters))
        return excludeMatches(listing, exclusionFilters);
    if (inUse(inclusionFilters))
        return includeMatches(listing, inclusionFilters);
    return listing;
}
