/*
 * Lists a source tree folder by folder and decides which subfolders a walk may enter.
 * listSubfolders reads one folder's entries and keeps only real folders on the same file system,
 * reporting links to folders and folders on other devices as not entered. SourceTreeWalk calls it
 * after each folder it hands out and keeps the accepted paths on a stack. next therefore yields
 * the top first, then each subtree depth-first in name order, with excluded folders and case-only
 * twins kept off the stack.
 */
#include "sourcetree.h"

#include "nativepaths.h"
#include "openfolder.h"
#include "wildcard.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folder names sorted as the file listings are: letter case ignored, equal names by their
// exact text.
void sortNames(QStringList &names)
{
    // Ties are broken by exact text so the order is total. For example, "apple", "Apple", "banana"
    // sort as Apple, apple, banana, since 'A' is below 'a'.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

} // namespace

RunError listSubfolders(const QString &folder, QStringList &names, QList<FolderLeftOut> &notEntered,
                        SetFolders *within)
{
    // names is cleared, but notEntered is only appended to, so entries from earlier calls stay.
    names.clear();
    FolderHandle handle;
    if (const RunError error = within ? within->open(folder, handle) : openFolderAt(folder, handle);
        error.isError())
        return error;
    FolderReader open(handle);
    if (!open.isOpen())
        return errorFromErrno(open.error(), folder);
    // The folder's own device, compared with each subfolder's below to spot mount points.
    struct stat own;
    if (::fstat(open.fd(), &own) != 0)
        return errorFromErrno(errno, folder);
    while (const dirent *entry = open.next()) {
        const unsigned char type = entry->d_type;
        // d_type is only a hint, and DT_UNKNOWN must be checked with fstatat just like links and
        // folders.
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        struct stat st;
        // Not following links here tells a link apart from the folder it names.
        if (::fstatat(open.fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since the listing
        const QString name = pathFromNative(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (S_ISLNK(st.st_mode)) {
            struct stat target;
            // A link is followed only to decide whether to report it; a link to a file, or a
            // broken link, is dropped without a note.
            if (::fstatat(open.fd(), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode))
                notEntered.append({folder + name + QLatin1Char('/'),
                                   QStringLiteral("a symbolic link to a folder is not entered")});
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            continue;
        if (st.st_dev != own.st_dev) {
            notEntered.append({folder + name + QLatin1Char('/'),
                               QStringLiteral("a folder on another file system is not entered")});
            continue;
        }
        names.append(name);
    }
    // A read failure part way through returns the error with names partly filled and unsorted.
    if (open.error() != 0)
        return errorFromErrno(open.error(), folder);
    sortNames(names);
    return RunError();
}

bool holdsSubfolder(const QString &folder)
{
    QStringList names;
    QList<FolderLeftOut> notEntered;
    // Any error, an unreadable folder included, counts as holding no subfolder.
    return !listSubfolders(folder, names, notEntered).isError() && !names.isEmpty();
}

QStringList folderPatternsOf(const QStringList &exclusionFilters)
{
    QStringList patterns;
    for (const QString &filter : exclusionFilters) {
        // A lone "/" would leave an empty pattern, so it is not taken.
        if (filter.size() > 1 && filter.endsWith(QLatin1Char('/')))
            patterns.append(filter.chopped(1));
    }
    return patterns;
}

bool isExcludedFolder(const QString &name, const QStringList &folderPatterns)
{
    return std::any_of(folderPatterns.cbegin(), folderPatterns.cend(),
                       [&name](const QString &pattern) { return WildcardPattern(pattern).matches(name); });
}

SourceTreeWalk::SourceTreeWalk(const QString &source, const QStringList &folderPatterns,
                               QList<ListedFile> topFiles, std::function<bool()> ignoresCase,
                               SetFolders *within)
    : m_source(source), m_folderPatterns(folderPatterns), m_ignoresCase(std::move(ignoresCase)),
      m_topFiles(std::move(topFiles)), m_within(within)
{}

bool SourceTreeWalk::next(TreeFolder &folder)
{
    // Reset first so nothing from the previous call's folder carries over.
    folder = TreeFolder();
    if (!m_topDone) {
        m_topDone = true;
        // The top listing is moved out, and its subfolders are queued before any of them is handed
        // out.
        folder.files = std::exchange(m_topFiles, {});
        enterSubfolders(QString());
        return true;
    }
    if (m_toVisit.isEmpty())
        return false;
    // takeLast pops the stack. With "b/" then "a/" queued, "a/" comes next and its subfolders are
    // pushed after "b/", so all of "a/" is walked before "b/".
    folder.relative = m_toVisit.takeLast();
    folder.error =
        listFolderFilesUnsized(m_source + folder.relative, folder.files, m_within, &folder.leftOut);
    // A folder whose files cannot be listed is still returned with its error, but its subfolders
    // are not entered.
    if (folder.error.isError())
        return true;
    enterSubfolders(folder.relative);
    return true;
}

void SourceTreeWalk::enterSubfolders(const QString &relative)
{
    QStringList names;
    QList<FolderLeftOut> notEntered;
    const RunError error = listSubfolders(m_source + relative, names, notEntered, m_within);
    for (FolderLeftOut &skipped : notEntered)
        skipped.path = skipped.path.mid(m_source.size());
    m_notEntered.append(notEntered);
    if (error.isError()) {
        m_refused.append(
            {relative, QStringLiteral("The folder's subfolders cannot be listed: ") + error.description});
        return;
    }
    QHash<QString, QStringList> byFoldedName;
    for (const QString &name : std::as_const(names))
        byFoldedName[name.toCaseFolded()].append(name);
    QStringList entered;
    for (const QString &name : std::as_const(names)) {
        if (isExcludedFolder(name, m_folderPatterns))
            continue;
        // twins holds every spelling of this name in the folder, excluded ones too.
        const QStringList &twins = byFoldedName.value(name.toCaseFolded());
        if (twins.size() > 1) {
            // The callback is asked only when twins are first met; the optional keeps its answer
            // for the rest of the walk.
            if (!m_caseIgnored)
                m_caseIgnored = m_ignoresCase();
            // Each twin is refused in turn, naming the others, so none of them is entered.
            if (*m_caseIgnored) {
                QStringList others = twins;
                others.removeOne(name);
                m_refused.append({relative + name + QLatin1Char('/'),
                                  QStringLiteral("The destination does not tell letter case apart, and "
                                                 "this folder's name differs from %1 only in letter case: "
                                                 "their files would be mixed in one folder")
                                      .arg(others.join(QStringLiteral(", ")))});
                continue;
            }
        }
        entered.append(relative + name + QLatin1Char('/'));
    }
    // Pushed in reverse, so the first name in sort order ends up last and is taken first.
    for (auto it = entered.crbegin(); it != entered.crend(); ++it)
        m_toVisit.append(*it);
}
