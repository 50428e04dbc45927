/*
 * Removes old revisions of copied files by the retention rules, folder by folder; in Foresee mode
 * it only lists what it would remove. retirePlanRevisions turns a set plan's made copies and
 * unchanged jobs into retained files. retireOldRevisions groups these by destination folder and
 * name, merging duplicates, and adds the copies a dry run would make to each folder's listing.
 * retireIn lists a folder, lets chooseOldRevisions pick names, and unlinks them through a
 * descriptor of that folder. Failures are gathered in the result as removal failures.
 */
#include "retentionstage.h"

#include "clock.h"
#include "descriptor.h"
#include "filenames.h"
#include "folderlisting.h"
#include "runerror.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString folderOf(const QString &path)
{
    // The folder part, ending with "/": "a/b.txt" gives "a/", and "b.txt" gives "" because
    // lastIndexOf returns -1.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool statEntry(int folderFd, const QString &name, struct stat &st)
{
    return ::fstatat(folderFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Asks the file system itself whether wanted finds the file listed as listedName, as one
// that ignores letter case does (exFAT, NTFS mounted to ignore it); one that tells case
// apart finds nothing there.
SameEntry sameEntryIn(int folderFd)
{
    return [folderFd](const QString &listedName, const QString &wanted) {
        struct stat listed;
        struct stat found;
        // Both names must stand for regular files with equal size and the same modification time
        // down to the nanosecond, so a different file reachable under wanted does not count as the
        // same entry.
        return statEntry(folderFd, wanted, found) && S_ISREG(found.st_mode) &&
               statEntry(folderFd, listedName, listed) && S_ISREG(listed.st_mode) &&
               found.st_size == listed.st_size && found.st_mtim.tv_sec == listed.st_mtim.tv_sec &&
               found.st_mtim.tv_nsec == listed.st_mtim.tv_nsec;
    };
}

// A copy a dry run would make, as the folder's listing would then show it.
ListedFile plannedCopy(const QString &destination, const QString &source)
{
    ListedFile file;
    file.name = fileNameOf(destination);
    struct stat st;
    // When the source cannot be looked at, the planned copy is listed with its name and default
    // size and time.
    if (::stat(QFile::encodeName(source).constData(), &st) == 0) {
        file.size = st.st_size;
        file.modified = {qint64(st.st_mtim.tv_sec), qint32(st.st_mtim.tv_nsec)};
    }
    return file;
}

FailedCopy failedRemoval(const QString &path, const QString &reason)
{
    FailedCopy failure;
    failure.destination = path;
    failure.reason = reason;
    failure.removal = true;
    return failure;
}

// Removes a chosen revision by its name in the folder. Only a file is removed: a folder
// that took the name since the listing makes the removal fail.
RunError removeRevision(int folderFd, const QString &folder, const QString &name)
{
    if (::unlinkat(folderFd, QFile::encodeName(name).constData(), 0) != 0)
        return errorFromErrno(errno, folder + name);
    return RunError();
}

// The stage in one folder.
void retireIn(const QString &folder, const QList<RetainedName> &names, const RetentionRules &rules,
              RetentionMode mode, const QList<ListedFile> &planned, const std::atomic<bool> *stopNow,
              RetentionResult &result)
{
    QList<ListedFile> listing;
    // The age rule needs every revision's time; the count rule only names.
    const RunError listed = rules.olderThanDays > 0 ? listFolderFilesUnsorted(folder, listing)
                                                    : listFolderFilesUnsized(folder, listing);
    // The descriptor is opened by the folder's path, and every later look and removal in this
    // folder goes through it.
    const Descriptor folderFd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listed.isError() || folderFd.fd() < 0) {
        const RunError error = listed.isError() ? listed : errorFromErrno(errno, folder);
        result.failures.append(
            failedRemoval(folder, QStringLiteral("The old revisions in this folder cannot be looked at: ") +
                                      error.description));
        return;
    }
    // In a dry run the copies not yet made join the listing, so revisions they would add are
    // counted.
    listing.append(planned);
    const qint64 now = programClock().now().toSecsSinceEpoch();
    const QStringList chosen = chooseOldRevisions(listing, names, rules, now, sameEntryIn(folderFd.fd()));
    for (const QString &name : chosen) {
        // A stop ends the removals between two names; those already removed stay in the result.
        if (stopNow && stopNow->load())
            return;
        const RunError error =
            mode == RetentionMode::Remove ? removeRevision(folderFd.fd(), folder, name) : RunError();
        if (error.isError())
            result.failures.append(failedRemoval(folder + name, error.description));
        else
            result.removed.append(folder + name);
    }
}

} // namespace

RetainedFile retainedFileOf(const QString &source, const QString &copyPath, bool newRevision)
{
    // The folder comes from the copy's path and the file name from the source, giving the plain
    // path in the destination folder.
    return {folderOf(copyPath) + fileNameOf(source), newRevision};
}

RetentionResult retireOldRevisions(const QList<RetainedFile> &files, const RetentionRules &rules,
                                   RetentionMode mode, const QHash<QString, QString> &plannedCopies,
                                   const std::atomic<bool> *stopNow)
{
    RetentionResult result;
    if (!rules.isOn())
        return result;
    // Folder by folder, each file once: a file copied twice counts its new revision.
    QMap<QString, QMap<QString, bool>> byFolder;
    for (const RetainedFile &file : files) {
        // A name listed twice is merged: it counts as a new revision when any of its entries is
        // one.
        bool &newRevision = byFolder[folderOf(file.plainPath)][fileNameOf(file.plainPath)];
        newRevision = newRevision || file.newRevision;
    }
    QMap<QString, QList<ListedFile>> plannedByFolder;
    for (auto it = plannedCopies.cbegin(); it != plannedCopies.cend(); ++it)
        plannedByFolder[folderOf(it.key())].append(plannedCopy(it.key(), it.value()));
    for (auto folder = byFolder.cbegin(); folder != byFolder.cend(); ++folder) {
        QList<RetainedName> names;
        names.reserve(folder->size());
        for (auto it = folder->cbegin(); it != folder->cend(); ++it)
            names.append({it.key(), it.value()});
        // value() gives an empty list for folders without planned copies.
        retireIn(folder.key(), names, rules, mode, plannedByFolder.value(folder.key()), stopNow, result);
    }
    return result;
}

RetentionResult retirePlanRevisions(const SetPlan &plan, const QList<FailedCopy> &made,
                                    const RetentionRules &rules, RetentionMode mode,
                                    const std::atomic<bool> *stopNow)
{
    if (!rules.isOn())
        return {};
    QList<RetainedFile> files;
    files.reserve(made.size() + plan.unchanged.size());
    QHash<QString, QString> planned;
    // Made copies count as new revisions and unchanged jobs do not; only Foresee passes the made
    // copies on as planned listing entries.
    for (const FailedCopy &copy : made) {
        files.append(retainedFileOf(copy.source, copy.destination, true));
        if (mode == RetentionMode::Foresee)
            planned.insert(copy.destination, copy.source);
    }
    for (const CopyJob &job : plan.unchanged)
        files.append(retainedFileOf(job.source, job.destination, false));
    return retireOldRevisions(files, rules, mode, planned, stopNow);
}

QList<FailedCopy> copiesToMake(const SetPlan &plan, const QList<FailedCopy> &failures)
{
    QSet<QString> failing;
    // Failures are matched by source, so a source with any failure drops every job that copies it;
    // the kept jobs carry an empty reason.
    for (const FailedCopy &failure : failures)
        failing.insert(failure.source);
    QList<FailedCopy> made;
    for (const CopyJob &job : plan.jobs) {
        if (!failing.contains(job.source))
            made.append({job.source, job.destination, QString()});
    }
    return made;
}
