#include "foldertraits.h"

#include "processumask.h"
#include "testseams.h"

#include <atomic>
#include <cerrno>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/xattr.h>

namespace {

std::atomic<bool> everyClose{false};

// File systems without a flush at the close of a handle (their close returns no error),
// whose files are made with the bits asked for, less the creation mask or the folder's
// default access list.
bool isLocalDisk(unsigned long type)
{
    switch (type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC: return true;
    default: return false;
    }
}

// A default access list gives a new file's bits from its entries instead of the mask.
bool hasDefaultAccessList(const QByteArray &folderPrefix)
{
    if (::getxattr(folderPrefix.constData(), "system.posix_acl_default", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != EOPNOTSUPP;
}

} // namespace

void FolderTraits::learn(const QByteArray &folderPrefix)
{
    if (folderPrefix == m_folder)
        return;
    m_folder = folderPrefix;
    m_narrowedBits = 07777;
    struct statfs fs;
    m_localDisk =
        ::statfs(folderPrefix.constData(), &fs) == 0 && isLocalDisk(static_cast<unsigned long>(fs.f_type));
    if (!m_localDisk || hasDefaultAccessList(folderPrefix))
        return;
    // The program never changes its mask, so it is read once.
    if (!m_umaskRead) {
        m_umask = currentUmask();
        m_umaskRead = true;
    }
    if (m_umask)
        m_narrowedBits = *m_umask | 07000;
}

bool FolderTraits::mayReportLostWrites(const QByteArray &folderPrefix)
{
    if (everyClose.load(std::memory_order_relaxed))
        return true;
    learn(folderPrefix);
    return !m_localDisk;
}

bool FolderTraits::keepsTimesThroughRename(const QByteArray &folderPrefix)
{
    learn(folderPrefix);
    return m_localDisk;
}

bool FolderTraits::givesNewFilesTheirMode(const QByteArray &folderPrefix, mode_t mode)
{
    learn(folderPrefix);
    return (mode & m_narrowedBits) == 0;
}

void checkEveryClose(bool on)
{
    everyClose.store(on, std::memory_order_relaxed);
}
