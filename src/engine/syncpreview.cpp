/*
 * Predicts, without writing anything, which copies of a set's plan would fail. Each job gets at
 * most one failure. If the plan has its own refusal, that refusal is given. Otherwise a missing
 * destination folder gives a path-not-found error. Otherwise something other than a regular file
 * or a link at an unlisted destination name gives an access error.
 */
#include "syncpreview.h"

#include "nativepaths.h"
#include "runerror.h"

#include <sys/stat.h>

namespace {

bool isFolder(const QString &path)
{
    struct stat st;
    // stat follows links, so a link that leads to a folder also counts as a folder here.
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Something at the name that a copy may not replace: a folder, a FIFO, a device.
bool holdsNonFile(const QString &path)
{
    struct stat st;
    // lstat does not follow links, so a link at the name is left for the copy to replace instead
    // of being reported.
    return ::lstat(nativePath(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}

} // namespace

QList<FailedCopy> foreseeFailures(const SetPlan &plan)
{
    QList<FailedCopy> failures;
    // The folder is asked once for the whole plan, because every job shares it.
    const bool folderThere = isFolder(plan.destinationFolder);
    for (const CopyJob &job : plan.jobs) {
        // The order decides which reason a job gets: the refusal comes before the missing folder,
        // which comes before a non-file at the name.
        if (!plan.refusal.isEmpty())
            failures.append({job.source, job.destination, plan.refusal});
        else if (!folderThere)
            failures.append({job.source, job.destination,
                             runError(ErrorNumber::PathNotFound, plan.destinationFolder).description});
        else if (!job.destinationListed && holdsNonFile(job.destination))
            failures.append(
                {job.source, job.destination,
                 runError(ErrorNumber::PathFileAccess, QStringLiteral("not a file: ") + job.destination)
                     .description});
    }
    return failures;
}
