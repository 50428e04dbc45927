#include "syncpreview.h"

#include "copyplacement.h"
#include "destinationcheck.h"
#include "destinationprobe.h"
#include "drivestatus.h"
#include "filenames.h"
#include "nativepaths.h"
#include "runerror.h"
#include "treefolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Something at the name that a copy may not replace: a folder, a FIFO, a device.
bool holdsNonFile(const QString &path)
{
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}

bool refusedByWindows(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringView(u":*?\"<>|\\").contains(c))
            return true;
    }
    return false;
}

// Why the source cannot be read, or no error.
RunError readableSource(const QString &source, struct stat &st)
{
    const int fd = ::open(nativePath(source).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errorFromErrno(errno, source);
    const int statResult = ::fstat(fd, &st);
    const int err = errno;
    ::close(fd);
    return statResult == 0 ? RunError() : errorFromErrno(err, source);
}

// Why nothing can be written into the folder, or no error.
RunError writableFolder(const QString &folder)
{
    if (::faccessat(AT_FDCWD, nativePath(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errorFromErrno(errno, folder);
    return RunError();
}

// The bytes a copy adds to its disk: its whole size, less the file it replaces.
qint64 growthOf(const SetPlan &plan, const CopyJob &job, const struct stat &source)
{
    struct stat st;
    if (plan.keepsRevisions || ::stat(nativePath(job.destination).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return source.st_size;
    return source.st_size - st.st_size;
}

// What a dry run can see of one copy without writing, or no error.
RunError foreseenError(const SetPlan &plan, const CopyJob &job, bool windowsNames, qint64 &room)
{
    if (!job.destinationListed && holdsNonFile(job.destination))
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("not a file: ") + job.destination);
    struct stat source;
    if (const RunError error = readableSource(job.source, source); error.isError())
        return error;
    bool exists = false;
    if (const RunError error =
            checkDestination(AT_FDCWD, nativePath(job.destination), job.destination, source, exists);
        error.isError())
        return error;
    const QString name = fileNameOf(job.destination);
    if (windowsNames && refusedByWindows(name))
        return placementError(EINVAL, AT_FDCWD, QByteArray(), job.destination);
    const qint64 growth = growthOf(plan, job, source);
    if (room >= 0 && growth > room)
        return errorFromErrno(ENOSPC, job.destination);
    room -= growth;
    return RunError();
}

// The folder a copy's folder would be made in: the nearest one that is there.
QString folderToMakeIn(const QString &folder)
{
    const QString existing = nearestExistingFolder(folder);
    return existing.endsWith(QLatin1Char('/')) ? existing : existing + QLatin1Char('/');
}

// The first name of a folder still to be made that the destination would refuse.
QString refusedFolderName(const QString &folder, const QString &existing, bool windowsNames)
{
    if (!windowsNames)
        return QString();
    for (const QString &name : folder.mid(existing.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (refusedByWindows(name))
            return existing + name;
    }
    return QString();
}

} // namespace

QList<FailedCopy> foreseeFailures(const SetPlan &plan)
{
    QList<FailedCopy> failures;
    // A folder the run would make is judged by the folder it would be made in.
    const QString folder =
        plan.folderToBeMade ? folderToMakeIn(plan.destinationFolder) : plan.destinationFolder;
    const bool folderThere = existsAsFolder(folder);
    const RunError folderError = folderThere ? writableFolder(folder) : RunError();
    const bool windowsNames = folderThere && refusesWindowsNames(folder);
    const QString refusedFolder =
        plan.folderToBeMade ? refusedFolderName(plan.destinationFolder, folder, windowsNames) : QString();
    // Free space that a dry run sees as room for copies; -1 when it cannot be read.
    qint64 room = folderThere ? freeDiskBytes(folder) : -1;
    for (const CopyJob &job : plan.jobs) {
        QString reason;
        if (!plan.refusal.isEmpty())
            reason = plan.refusal;
        else if (!job.refusal.isEmpty())
            reason = job.refusal;
        else if (!refusedFolder.isEmpty())
            reason = placementError(EINVAL, AT_FDCWD, QByteArray(), refusedFolder).description;
        else if (!folderThere)
            reason = runError(ErrorNumber::PathNotFound, plan.destinationFolder).description;
        else if (folderError.isError())
            reason = folderError.description;
        else if (const RunError error = foreseenError(plan, job, windowsNames, room); error.isError())
            reason = error.description;
        if (!reason.isEmpty())
            failures.append({job.source, job.destination, reason});
    }
    return failures;
}
