#include "treefolders.h"

#include "copyplacement.h"
#include "nativepaths.h"
#include "openfolder.h"

#include <cerrno>
#include <fcntl.h>

void TreeFolders::add(const QString &relative, const QString &sourceFolder, SetPlan plan, bool missing)
{
    Entry entry;
    entry.relative = relative;
    entry.sourceFolder = sourceFolder;
    entry.plan = std::move(plan);
    entry.make = missing;
    struct stat st;
    if (::stat(nativePath(sourceFolder).constData(), &st) == 0) {
        entry.mode = st.st_mode & 07777;
        entry.modified = st.st_mtim;
    } else {
        entry.modified.tv_nsec = UTIME_OMIT;
    }
    // The walk goes down one folder at a time: the parent is on the path to here.
    while (!m_path.isEmpty() && !relative.startsWith(m_entries.at(m_path.last()).relative))
        m_path.removeLast();
    entry.parent = m_path.isEmpty() ? -1 : m_path.last();
    m_jobs += entry.plan.jobs.size();
    if (entry.plan.refusal.isEmpty())
        m_space += entry.plan.spaceNeeded;
    m_path.append(m_entries.size());
    m_entries.append(std::move(entry));
}

void TreeFolders::settle()
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        Entry &entry = m_entries[i];
        entry.receives = entry.receives || !entry.plan.jobs.isEmpty();
        if (entry.parent >= 0 && entry.receives)
            m_entries[entry.parent].receives = true;
    }
    for (Entry &entry : m_entries) {
        entry.make = entry.make && (entry.receives || !m_inclusionFilter);
        m_toMake = m_toMake || entry.make;
    }
}

bool TreeFolders::isBelowFailedFolder(const Entry &entry) const
{
    for (const QString &failed : m_failed) {
        if (entry.relative.startsWith(failed))
            return true;
    }
    return false;
}

namespace {

// The folder that holds folder (a path ending with "/"), opened through within where given,
// and folder's own name in it.
RunError openParent(const QString &folder, SetFolders *within, FolderHandle &parent, QByteArray &name)
{
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'), -2) + 1;
    const QString parentPath = folder.left(cut);
    QString own = folder.mid(cut);
    if (own.endsWith(QLatin1Char('/')))
        own.chop(1);
    name = nativePath(own);
    return within ? within->open(parentPath, parent) : openFolderAt(parentPath, parent);
}

} // namespace

void TreeFolders::setFolderTimes(const QString &destination, SetFolders *within) const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->relative.isEmpty() || !(it->make || !it->plan.jobs.isEmpty()) || isBelowFailedFolder(*it))
            continue;
        const struct timespec times[2] = {{0, UTIME_OMIT}, it->modified};
        FolderHandle parent;
        QByteArray name;
        // A time the file system cannot keep leaves the folder's own: nothing is lost. Nor
        // does a folder that became a link since take a time through it.
        if (!openParent(destination + it->relative, within, parent, name).isError())
            ::utimensat(parent->fd(), name.constData(), times, AT_SYMLINK_NOFOLLOW);
    }
}

bool existsAsFolder(const QString &path)
{
    struct stat st;
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

RunError makeDestinationFolder(const QString &folder, mode_t mode, SetFolders *within)
{
    FolderHandle parentFolder;
    QByteArray name;
    if (const RunError error = openParent(folder, within, parentFolder, name); error.isError())
        return error;
    const int parentFd = parentFolder->fd();
    if (::mkdirat(parentFd, name.constData(), 0700) != 0) {
        const int err = errno;
        struct stat st;
        const bool there = ::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (err == EEXIST && there && S_ISDIR(st.st_mode))
            return RunError();
        if (err == EEXIST && there && S_ISLNK(st.st_mode))
            return runError(ErrorNumber::PathFileAccess,
                            QStringLiteral("a symbolic link stands where a folder is to be made, and is not "
                                           "followed: ") +
                                displayedPath(folder));
        if (err == EEXIST)
            return errorFromErrno(ENOTDIR, folder);
        // Some FUSE drivers answer a name they refuse as if the folder it goes into were gone.
        return placementError(err == ENOENT ? EINVAL : err, AT_FDCWD, QByteArray(), folder);
    }
    // Made private first, then given the source's bits, so the umask does not change them.
    // Some file systems keep no permission bits: the folder is made all the same.
    const Descriptor made(
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made.fd() >= 0)
        ::fchmod(made.fd(), mode);
    return RunError();
}
