#include "handlelink.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Kernels before 6.10 let only a privileged process link a handle by itself, and answer
// anyone else as if the handle had no file; once seen, every link goes through /proc.
std::atomic<bool> emptyPathRefused{false};

} // namespace

int linkOpenFileThroughProc(int fd, int folderFd, const char *name)
{
    char handlePath[32];
    std::snprintf(handlePath, sizeof handlePath, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, handlePath, folderFd, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int linkOpenFile(int fd, int folderFd, const char *name)
{
    if (emptyPathRefused.load(std::memory_order_relaxed))
        return linkOpenFileThroughProc(fd, folderFd, name);
    // Linking the handle itself spares the walk through /proc, which costs more than the
    // rest of a small file's copy.
    if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0)
        return 0;
    const int err = errno;
    if (err != ENOENT && err != EPERM)
        return err;
    const int throughProc = linkOpenFileThroughProc(fd, folderFd, name);
    // Any other answer shows that the folder is there, so the first answer was a refusal.
    if (throughProc != ENOENT)
        emptyPathRefused.store(true, std::memory_order_relaxed);
    return throughProc;
}

bool openFilesCanBeLinked()
{
    static const bool procThere = ::access("/proc/self/fd", X_OK) == 0;
    return procThere;
}
