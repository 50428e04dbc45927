#include "treefolders.h"

#include "copyplacement.h"
#include "nativepaths.h"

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

void TreeFolders::setFolderTimes(const QString &destination) const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->relative.isEmpty() || !(it->make || !it->plan.jobs.isEmpty()) || isBelowFailedFolder(*it))
            continue;
        const struct timespec times[2] = {{0, UTIME_OMIT}, it->modified};
        // A time the file system cannot keep leaves the folder's own: nothing is lost.
        ::utimensat(AT_FDCWD, nativePath(destination + it->relative).constData(), times, 0);
    }
}

bool existsAsFolder(const QString &path)
{
    struct stat st;
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

RunError makeDestinationFolder(const QString &folder, mode_t mode)
{
    const QByteArray path = nativePath(folder);
    if (::mkdir(path.constData(), 0700) != 0) {
        const int err = errno;
        if (err == EEXIST && existsAsFolder(folder))
            return RunError();
        if (err == EEXIST)
            return errorFromErrno(ENOTDIR, folder);
        // Some FUSE drivers answer a name they refuse as if the folder it goes into were gone.
        const QString parent = folder.left(folder.lastIndexOf(QLatin1Char('/'), -2) + 1);
        return placementError(err == ENOENT && existsAsFolder(parent) ? EINVAL : err, QByteArray(), folder);
    }
    // Made private first, then given the source's bits, so the umask does not change them.
    // Some file systems keep no permission bits: the folder is made all the same.
    ::chmod(path.constData(), mode);
    return RunError();
}
