#include "copiertemporaries.h"

#include "nativepaths.h"
#include "openfolder.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Prefix[] = ".folvex-";
constexpr char Suffix[] = ".tmp";
constexpr std::size_t PrefixLength = sizeof Prefix - 1;
constexpr std::size_t SuffixLength = sizeof Suffix - 1;
constexpr std::size_t RandomLength = 12;
constexpr int CreateAttempts = 100;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isAlphanumeric(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isRegularFile(int folder, const dirent *entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    return ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in folder (a handle) still belongs to the file open as fd.
bool nameIsStillOf(int folder, const char *name, int fd)
{
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(opened, named);
}

// A file system without locks (some network mounts) refuses them; there the temporary
// stays unclaimed, and no run can tell that it is stale: it is left alone.
bool locksUnavailable(int err)
{
    return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS || err == EBADF;
}

// Opens a temporary for its claim. Locks emulated through byte ranges (NFS) want a handle
// that may write; a read-only copy in progress (the kept bits of a read-only source) can
// still be looked at through one that only reads.
int openToClaim(int folder, const char *name)
{
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::openat(folder, name, O_RDWR | Flags);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
        return fd;
    return ::openat(folder, name, O_RDONLY | Flags);
}

// Removes the temporary name in folder when no live copy claims it. Taking the claim
// ourselves proves that no process holds it; the name is checked to still be that file's
// before it goes, since the claimed file may have been renamed into place meanwhile.
bool removeIfUnclaimed(int folder, const char *name)
{
    const int fd = openToClaim(folder, name);
    if (fd < 0)
        return false; // another user's file that we may not open is theirs to clear
    struct stat st;
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsStillOf(folder, name, fd) &&
                         ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

QByteArray newCopierTemporaryName()
{
    QByteArray name(Prefix);
    for (std::size_t i = 0; i < RandomLength; ++i)
        name.append(Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))]);
    return name + Suffix;
}

bool isCopierTemporaryRawName(const char *name, std::size_t length)
{
    if (length != PrefixLength + RandomLength + SuffixLength)
        return false;
    if (std::memcmp(name, Prefix, PrefixLength) != 0 ||
        std::memcmp(name + length - SuffixLength, Suffix, SuffixLength) != 0)
        return false;
    for (std::size_t i = PrefixLength; i < PrefixLength + RandomLength; ++i) {
        if (!isAlphanumeric(name[i]))
            return false;
    }
    return true;
}

bool isCopierTemporaryName(const QString &name)
{
    const QByteArray raw = nativePath(name);
    return isCopierTemporaryRawName(raw.constData(), std::size_t(raw.size()));
}

int createCopierTemporary(int folderFd, const QByteArray &prefix, QByteArray &name, int &claim)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        name = prefix + newCopierTemporaryName();
        const int fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            return -1;
        }
        // Between the creation and the claim another run may have found the file unclaimed
        // and removed it: a claimed file whose name is gone is given up for a new one.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (!locksUnavailable(err)) {
                ::close(fd);
                continue;
            }
        } else if (!nameIsStillOf(folderFd, name.constData(), fd)) {
            ::close(fd);
            continue;
        }
        claim = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (claim < 0) {
            const int err = errno;
            ::unlinkat(folderFd, name.constData(), 0);
            ::close(fd);
            errno = err;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int removeStaleTemporaries(const FolderHandle &folder)
{
    FolderReader dir(folder);
    int removed = 0;
    while (const dirent *entry = dir.next()) {
        if (isCopierTemporaryRawName(entry->d_name, std::strlen(entry->d_name)) &&
            isRegularFile(dir.fd(), entry) && removeIfUnclaimed(dir.fd(), entry->d_name))
            ++removed;
    }
    return removed;
}

int removeStaleTemporaries(const QString &folder)
{
    FolderHandle handle;
    return openFolderAt(folder, handle).isError() ? 0 : removeStaleTemporaries(handle);
}
