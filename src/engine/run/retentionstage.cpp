#include "retentionstage.h"

#include "clock.h"
#include "filenames.h"
#include "folderlisting.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "runerror.h"

#include <QMap>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool statEntry(int folderFd, const QString &name, struct stat &st)
{
    return ::fstatat(folderFd, nativePath(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Asks the file system itself whether wanted finds the file listed as listedName, as one
// that ignores letter case does (exFAT, NTFS mounted to ignore it); one that tells case
// apart finds nothing there.
SameEntry sameEntryIn(int folderFd)
{
    return [folderFd](const QString &listedName, const QString &wanted) {
        struct stat listed;
        struct stat found;
        return statEntry(folderFd, wanted, found) && S_ISREG(found.st_mode) &&
               statEntry(folderFd, listedName, listed) && S_ISREG(listed.st_mode) &&
               found.st_size == listed.st_size && found.st_mtim.tv_sec == listed.st_mtim.tv_sec &&
               found.st_mtim.tv_nsec == listed.st_mtim.tv_nsec;
    };
}

// A copy made since a listing, or one a dry run would make, as a listing would show it.
ListedFile listedCopy(const QString &destination, const QString &source)
{
    ListedFile file;
    file.name = fileNameOf(destination);
    struct stat st;
    if (::stat(nativePath(source).constData(), &st) == 0) {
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

// Removes a chosen revision by its name in the folder; returns 0 or the error number. Only
// a file is removed: a folder that took the name since the listing makes the removal fail.
int removeRevision(int folderFd, const QString &name)
{
    return ::unlinkat(folderFd, nativePath(name).constData(), 0) == 0 ? 0 : errno;
}

// The stage in one folder.
// The files of folder: as the known listing had them, with the copies made since, or as
// listed now (where a dry run's copies are still to be counted).
RunError listingOf(const QString &folder, const RetentionRules &rules, RetentionMode mode,
                   const QList<ListedFile> &copies, const KnownListing &known, SetFolders *within,
                   QList<ListedFile> &listing)
{
    if (known.contents && known.folder == folder && !known.contents->error.isError()) {
        listing = known.contents->files();
        listing.append(copies);
        return RunError();
    }
    // The age rule needs every revision's time; the count rule only names.
    const RunError error = rules.olderThanDays > 0 ? listFolderFilesUnsorted(folder, listing, within)
                                                   : listFolderFilesUnsized(folder, listing, within);
    if (mode == RetentionMode::Foresee)
        listing.append(copies);
    return error;
}

void retireIn(const QString &folder, const QList<RetainedName> &names, const RetentionRules &rules,
              RetentionMode mode, const QList<ListedFile> &copies, const std::atomic<bool> *stopNow,
              const KnownListing &known, SetFolders *within, RetentionResult &result)
{
    QList<ListedFile> listing;
    const RunError listed = listingOf(folder, rules, mode, copies, known, within, listing);
    // Removed by name in the folder the copies went to: a link put in its place since is
    // never followed.
    FolderHandle held;
    const RunError opened = listed.isError() ? listed
                            : within         ? within->open(folder, held)
                                             : openFolderAt(folder, held);
    if (opened.isError()) {
        const RunError &error = opened;
        result.failures.append(
            failedRemoval(folder, QStringLiteral("The old revisions in this folder cannot be looked at: ") +
                                      error.description));
        return;
    }
    const qint64 now = programClock().now().toSecsSinceEpoch();
    const QStringList chosen = chooseOldRevisions(listing, names, rules, now, sameEntryIn(held->fd()));
    for (const QString &name : chosen) {
        if (stopNow && stopNow->load())
            return;
        const int err = mode == RetentionMode::Remove ? removeRevision(held->fd(), name) : 0;
        // One that went since the listing is gone as the rules wanted.
        if (err == ENOENT)
            continue;
        if (err != 0)
            result.failures.append(
                failedRemoval(folder + name, errorFromErrno(err, folder + name).description));
        else
            result.removed.append(folder + name);
    }
}

} // namespace

RetainedFile retainedFileOf(const QString &source, const QString &copyPath, bool newRevision)
{
    return {folderOf(copyPath) + fileNameOf(source), newRevision};
}

RetentionResult retireOldRevisions(const QList<RetainedFile> &files, const RetentionRules &rules,
                                   RetentionMode mode, const QHash<QString, QString> &copies,
                                   const std::atomic<bool> *stopNow, const KnownListing &known,
                                   SetFolders *within)
{
    RetentionResult result;
    if (!rules.isOn())
        return result;
    // Folder by folder, each file once: a file copied twice counts its new revision.
    QMap<QString, QMap<QString, RetainedName>> byFolder;
    for (const RetainedFile &file : files) {
        const QString name = fileNameOf(file.plainPath);
        QMap<QString, RetainedName> &names = byFolder[folderOf(file.plainPath)];
        const auto known = names.find(name);
        if (known == names.end()) {
            names.insert(name, {name, file.newRevision, file.copyFailed});
            continue;
        }
        known->newRevision = known->newRevision || file.newRevision;
        known->copyFailed = known->copyFailed && file.copyFailed;
    }
    QMap<QString, QList<ListedFile>> copiesByFolder;
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        copiesByFolder[folderOf(it.key())].append(listedCopy(it.key(), it.value()));
    for (auto folder = byFolder.cbegin(); folder != byFolder.cend(); ++folder) {
        retireIn(folder.key(), folder->values(), rules, mode, copiesByFolder.value(folder.key()), stopNow,
                 known, within, result);
    }
    return result;
}

RetentionResult retirePlanRevisions(const SetPlan &plan, const QList<FailedCopy> &made,
                                    const RetentionRules &rules, RetentionMode mode,
                                    const std::atomic<bool> *stopNow, SetFolders *within)
{
    if (!rules.isOn())
        return {};
    QList<RetainedFile> files;
    files.reserve(plan.jobs.size() + plan.unchanged.size());
    QHash<QString, QString> copies;
    QSet<QString> madeSources;
    for (const FailedCopy &copy : made) {
        files.append(retainedFileOf(copy.source, copy.destination, true));
        copies.insert(copy.destination, copy.source);
        madeSources.insert(copy.source);
    }
    for (const CopyJob &job : plan.jobs) {
        if (!madeSources.contains(job.source)) {
            RetainedFile failed = retainedFileOf(job.source, job.destination, false);
            failed.copyFailed = true;
            files.append(failed);
        }
    }
    for (const CopyJob &job : plan.unchanged)
        files.append(retainedFileOf(job.source, job.destination, false));
    return retireOldRevisions(files, rules, mode, copies, stopNow,
                              {plan.destinationFolder, &plan.destinationListing}, within);
}

QList<FailedCopy> copiesToMake(const SetPlan &plan, const QList<FailedCopy> &failures)
{
    QSet<QString> failing;
    for (const FailedCopy &failure : failures)
        failing.insert(failure.source);
    QList<FailedCopy> made;
    for (const CopyJob &job : plan.jobs) {
        if (!failing.contains(job.source))
            made.append({job.source, job.destination, QString()});
    }
    return made;
}
