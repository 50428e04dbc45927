#include "closecheck.h"

#include <atomic>
#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

std::atomic<bool> everyClose{false};

// File systems without a flush at the close of a handle: their close returns no error.
bool closesSilently(unsigned long type)
{
    switch (type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC: return true;
    default: return false;
    }
}

} // namespace

bool CloseChecks::mayReportLostWrites(const QByteArray &folderPrefix)
{
    if (everyClose.load(std::memory_order_relaxed))
        return true;
    if (folderPrefix != m_folder) {
        struct statfs fs;
        m_answer = ::statfs(folderPrefix.constData(), &fs) != 0 ||
                   !closesSilently(static_cast<unsigned long>(fs.f_type));
        m_folder = folderPrefix;
    }
    return m_answer;
}

void checkEveryClose(bool on)
{
    everyClose.store(on, std::memory_order_relaxed);
}
