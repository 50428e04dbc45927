/*
 * Works out, before anything is written, which kept copies a restore brings back and what happens
 * at each target. planRestore picks the catalog's files by exact paths or wildcard patterns and
 * takes each file's copy as of the asked moment. It then looks at the target through folder
 * handles opened below the target folder. From that it records the file as absent, already there,
 * refused, or written, and a written file may first keep the file it replaces. The counting
 * methods and beforeRestoreName serve the planner and the plan's readers.
 */
#include "restoreplan.h"

#include "filenames.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "wildcard.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Exact paths, when any are given, decide alone and patterns are ignored; with neither, every file
// is chosen; otherwise one matching pattern is enough.
bool chosen(const QString &relativePath, const RestoreRequest &request,
            const QList<WildcardPattern> &patterns)
{
    if (!request.paths.isEmpty())
        return request.paths.contains(relativePath);
    if (patterns.isEmpty())
        return true;
    for (const WildcardPattern &pattern : patterns)
        if (pattern.matches(relativePath))
            return true;
    return false;
}

// What stands at target: errno ENOENT where nothing does (nor its folder).
int lookAt(SetFolders &folders, const QString &target, struct stat &status)
{
    // A folder that cannot be opened because it or a folder above it is missing counts as nothing
    // there (ENOENT); any other failure to open is reported as EIO. The entry is looked at without
    // following a link, so a link at the target shows as something other than a file.
    FolderHandle folder;
    const RunError opened = folders.open(folderPartOf(target), folder);
    if (opened.isError())
        return opened.number == ErrorNumber::PathNotFound || opened.number == ErrorNumber::FileNotFound
                   ? ENOENT
                   : EIO;
    return ::fstatat(folder->fd(), nativePath(fileNameOf(target)).constData(), &status,
                     AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
}

} // namespace

qsizetype RestorePlan::keptCount() const
{
    qsizetype count = 0;
    // The bool adds 0 or 1: only items that are not refused and keep a replaced file count.
    for (const RestoreItem &item : items)
        count += item.refusal.isEmpty() && item.keeping != Keeping::None;
    return count;
}

qsizetype RestorePlan::refusedCount() const
{
    qsizetype count = 0;
    for (const RestoreItem &item : items)
        count += !item.refusal.isEmpty();
    return count;
}

QString beforeRestoreName(const QString &name, const QDateTime &moment)
{
    const QString stamp =
        QStringLiteral(" (before restore %1)").arg(moment.toString(QStringLiteral("yyyy-MM-dd HHmm")));
    // A dot at position 0 (".profile") or no dot at all puts the stamp at the end; "report.doc"
    // becomes "report (before restore <stamp>).doc", ".profile" becomes ".profile (before restore
    // <stamp>)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) + stamp + name.mid(dot) : name + stamp;
}

RestorePlan planRestore(const RestoreCatalog &catalog, const RestoreRequest &request, const QDateTime &now)
{
    RestorePlan plan;
    plan.destinationFolder = catalog.destinationFolder;
    // An empty toFolder sends files back to the set's original folder.
    const bool originalPlace = request.toFolder.isEmpty();
    plan.targetFolder = originalPlace ? catalog.originalFolder : request.toFolder;
    QList<WildcardPattern> patterns;
    for (const QString &pattern : request.patterns)
        patterns.append(WildcardPattern(pattern));
    SetFolders targets(plan.targetFolder);
    for (const KeptFile &file : catalog.files) {
        if (!chosen(file.relativePath, request, patterns))
            continue;
        // No copy as of the asked moment means the file did not exist yet: it is listed as absent
        // and gets no item.
        const std::optional<KeptCopy> copy = copyAsOf(file, request.asOf);
        if (!copy) {
            plan.absent.append(file.relativePath);
            continue;
        }
        RestoreItem item;
        item.relativePath = file.relativePath;
        item.copy = *copy;
        item.copyPath = keptCopyPath(catalog, file, *copy);
        item.target = plan.targetFolder + file.relativePath;
        struct stat status {
        };
        const int looked = lookAt(targets, item.target, status);
        // ENOENT leaves the item as a plain write: replaces stays false and keeping stays None.
        if (looked != ENOENT) {
            if (looked != 0)
                item.refusal = errorFromErrno(looked, item.target).description;
            else if (!S_ISREG(status.st_mode))
                item.refusal = QStringLiteral("Something other than a file is there.");
            else if (status.st_size == copy->size && status.st_mtim.tv_sec == copy->modified.seconds) {
                plan.alreadyThere.append(file.relativePath);
                continue;
            } else if (originalPlace) {
                item.replaces = true;
                item.keeping = catalog.keepsRevisions ? Keeping::AsRevision : Keeping::RenamedBeside;
                item.keptAs =
                    catalog.keepsRevisions
                        ? catalog.destinationFolder + folderPartOf(file.relativePath)
                        : folderPartOf(item.target) + beforeRestoreName(fileNameOf(item.target), now);
            } else if (request.replaceExisting) {
                item.replaces = true;
            } else {
                item.refusal = QStringLiteral("A file of this name is there already.");
            }
        }
        // Refused items stay in the plan so that carrying it out reports them as failures.
        plan.items.append(item);
    }
    return plan;
}

std::optional<qint64> parseRestoreMoment(const QString &text)
{
    // The text is trimmed and read as local time; toSecsSinceEpoch then gives seconds since the
    // epoch in UTC.
    const QDateTime moment = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toSecsSinceEpoch();
}
