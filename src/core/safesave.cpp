#include "safesave.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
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

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

RunError saveFileSafely(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return errorFromErrno(errno ? errno : EACCES, folder);

    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp =
        QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errorFromErrno(errno, path);

    // Keep the permission bits of the file being replaced; a new file gets the usual ones.
    struct stat st {
    };
    mode_t mode = 0666;
    if (::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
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
    syncFolder(QFile::encodeName(folder));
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
