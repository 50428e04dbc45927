#include "safesave.h"

#include "processumask.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RunError writeAll(int fd, const QByteArray &data, const QString &path)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errorFromErrno(errno, path);
        }
        if (n == 0)
            return errorFromErrno(ENOSPC, path);
        p += n;
        left -= n;
    }
    return {};
}

constexpr int MostLinksFollowed = 40; // as the kernel allows in one path

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The file a save to path writes: path itself, or, where path is a symbolic link (kept by
// a dotfile manager, say), the file the chain of links finally names, so that the links
// stay. A relative link is read from the folder that holds it; ".." is left to the system,
// which knows where a linked folder really lies. linked tells whether a link was followed.
RunError finalTarget(const QString &path, QByteArray &target, bool &linked)
{
    target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    linked = false;
    for (int followed = 0;; ++followed) {
        struct stat st {
        };
        if (::lstat(target.constData(), &st) != 0)
            return errno == ENOENT ? RunError() : errorFromErrno(errno, path);
        if (!S_ISLNK(st.st_mode))
            return {};
        if (followed == MostLinksFollowed)
            return errorFromErrno(ELOOP, path);
        char to[PATH_MAX];
        const ssize_t length = ::readlink(target.constData(), to, sizeof to);
        if (length < 0)
            return errorFromErrno(errno, path);
        if (std::size_t(length) == sizeof to)
            return errorFromErrno(ENAMETOOLONG, path);
        const QByteArray next(to, length);
        target = next.startsWith('/') ? next : folderOf(target) + '/' + next;
        linked = true;
    }
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

RunError removeSavedFile(const QString &path)
{
    QByteArray target;
    bool linked = false;
    if (const RunError error = finalTarget(path, target, linked); error.isError())
        return error;
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return errorFromErrno(errno, path);
    return {};
}

RunError saveFileSafely(const QString &path, const QByteArray &data)
{
    QByteArray target;
    bool linked = false;
    if (const RunError error = finalTarget(path, target, linked); error.isError())
        return error;
    const QByteArray folderBytes = folderOf(target);
    const QString folder = QFile::decodeName(folderBytes);
    // A link may name a file that is still to be made, but a missing folder at its far end
    // is more likely a disk or a checkout that is not there than a folder to create.
    if (linked && !QFileInfo(folder).isDir())
        return runError(ErrorNumber::PathNotFound, folder);
    if (!linked && !QDir().mkpath(folder))
        return errorFromErrno(errno ? errno : EACCES, folder);

    QByteArray temp = folderBytes + "/." + target.mid(target.lastIndexOf('/') + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errorFromErrno(errno, path);

    // Keep the permission bits of the file being replaced; a new file gets the usual ones.
    struct stat st {
    };
    mode_t mode = 0666;
    if (::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    else if (const std::optional<mode_t> mask = currentUmask())
        mode &= ~*mask;
    else {
        const mode_t asSet = ::umask(0);
        ::umask(asSet);
        mode &= ~asSet;
    }

    RunError result = writeAll(fd, data, path);
    if (!result.isError() && ::fchmod(fd, mode) != 0)
        result = errorFromErrno(errno, path);
    if (!result.isError() && ::fsync(fd) != 0)
        result = errorFromErrno(errno, path);
    if (::close(fd) != 0 && !result.isError())
        result = errorFromErrno(errno, path);
    if (!result.isError() && ::rename(temp.constData(), target.constData()) != 0)
        result = errorFromErrno(errno, path);
    if (result.isError()) {
        ::unlink(temp.constData());
        return result;
    }
    syncFolder(folderBytes);
    return {};
}

RunError readWholeFile(const QString &path, QByteArray &data)
{
    data.clear();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errorFromErrno(errno, path);
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(fd);
        return errorFromErrno(err, path);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return errorFromErrno(err, path);
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return {};
}
