#include "filecopier.h"

#include "drivestatus.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 RangeChunkBytes = qint64(8) << 20; // abort and progress stay prompt on huge files
constexpr std::size_t BufferBytes = std::size_t(256) << 10;
constexpr std::size_t BufferAlignment = 4096;

std::atomic<int> fastestAllowedMethod{int(CopyMethod::Clone)};
thread_local CopyMethod lastMethod = CopyMethod::ReadWrite;

bool allowed(CopyMethod method)
{
    return int(method) >= fastestAllowedMethod.load(std::memory_order_relaxed);
}

// Where a fast method once failed as unsupported it is not tried again: one attempt per
// source device and destination folder, not one per file.
class UnsupportedMethods
{
public:
    bool has(dev_t sourceDevice, const QByteArray &folder, CopyMethod method)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_methods.find({sourceDevice, folder});
        return found != m_methods.end() && (found->second & bit(method));
    }
    void add(dev_t sourceDevice, const QByteArray &folder, CopyMethod method)
    {
        const std::lock_guard lock(m_mutex);
        m_methods[{sourceDevice, folder}] |= bit(method);
    }

private:
    static unsigned bit(CopyMethod method) { return 1u << unsigned(method); }
    std::mutex m_mutex;
    std::map<std::pair<dev_t, QByteArray>, unsigned> m_methods;
};

UnsupportedMethods unsupportedMethods;

bool meansUnsupported(int err)
{
    return err == EOPNOTSUPP || err == ENOTTY || err == EXDEV || err == EINVAL || err == ENOSYS;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }
    // Hands the handle over to the caller, who closes it.
    int take()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and tells whether the last writes really reached the file system (some
    // network file systems report write errors only here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

// The temporary file a copy is written into; removed unless the copy was committed.
class TemporaryFile
{
public:
    ~TemporaryFile()
    {
        if (!m_path.isEmpty() && !m_committed)
            ::unlink(m_path.constData());
    }
    RunError create(const QByteArray &folderPrefix, const QString &destination);
    int fd() const { return m_file.fd(); }
    bool close() { return m_file.close(); }
    const QByteArray &path() const { return m_path; }
    void commit() { m_committed = true; }

private:
    Descriptor m_file;
    Descriptor m_claim; // closed after the rename or removal above: no other run takes the file
    QByteArray m_path;
    bool m_committed = false;
};

RunError TemporaryFile::create(const QByteArray &folderPrefix, const QString &destination)
{
    int claim = -1;
    const int fd = createCopierTemporary(folderPrefix, m_path, claim);
    if (fd < 0) {
        m_path.clear();
        return errno == ENOENT ? runError(ErrorNumber::PathNotFound, QFile::decodeName(folderPrefix))
                               : errorFromErrno(errno, destination);
    }
    m_file.reset(fd);
    m_claim.reset(claim);
    return {};
}

bool aborted(const CopyControl &control)
{
    return control.abort && control.abort->load(std::memory_order_relaxed);
}

RunError cancelled(const QString &destination)
{
    return errorFromErrno(ECANCELED, destination);
}

void reportProgress(const CopyControl &control, qint64 done, qint64 total)
{
    if (control.progress)
        control.progress(done, total);
}

RunError notARegularFile(const QString &path)
{
    return runError(ErrorNumber::PathFileAccess, QStringLiteral("not a regular file: ") + path);
}

uid_t effectiveUser()
{
    static const uid_t user = ::geteuid();
    return user;
}

// Refuses what must not be replaced. A missing destination is fine; a missing folder
// shows when the temporary file is made. exists tells whether there is something to replace.
RunError checkDestination(const QByteArray &path, const QString &destination, const struct stat &source,
                          bool &exists)
{
    struct stat st;
    exists = false;
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? RunError() : errorFromErrno(errno, destination);
    exists = true;
    if (S_ISLNK(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("a folder: ") + destination);
    if (!S_ISREG(st.st_mode))
        return notARegularFile(destination);
    if (st.st_dev == source.st_dev && st.st_ino == source.st_ino)
        return runError(ErrorNumber::PathFileAccess,
                        QStringLiteral("the source file itself: ") + destination);
    // A file without any write bit is read-only and stays, also for root, whom the
    // system would let replace it.
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                          (st.st_uid == effectiveUser() && !(st.st_mode & S_IWUSR));
    if (readOnly)
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("read-only: ") + destination);
    if (effectiveUser() != 0 && st.st_uid != effectiveUser() &&
        ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return errorFromErrno(errno, destination);
    return {};
}

RunError writeAll(int fd, const char *data, std::size_t size, const QString &destination)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return errorFromErrno(written < 0 ? errno : ENOSPC, destination);
        data += written;
        size -= std::size_t(written);
    }
    return {};
}

char *copyBuffer()
{
    struct Buffer {
        Buffer() : data(static_cast<char *>(std::aligned_alloc(BufferAlignment, BufferBytes))) {}
        ~Buffer() { std::free(data); }
        char *data;
    };
    thread_local Buffer buffer;
    return buffer.data;
}

// A size of 0 may belong to a file whose length the file system does not know in
// advance, so that one is read to its end.
RunError copyByReadWrite(int in, int out, qint64 size, const CopyControl &control, const QString &destination)
{
    char *buffer = copyBuffer();
    if (!buffer)
        return errorFromErrno(ENOMEM, destination);
    qint64 done = 0;
    while (size == 0 || done < size) {
        if (aborted(control))
            return cancelled(destination);
        const ssize_t got = ::read(in, buffer, BufferBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errorFromErrno(errno, destination);
        if (got == 0)
            break;
        if (const RunError e = writeAll(out, buffer, std::size_t(got), destination); e.isError())
            return e;
        done += got;
        reportProgress(control, done, qMax(size, done));
    }
    lastMethod = CopyMethod::ReadWrite;
    return {};
}

enum class RangeResult { Copied, Unsupported, NothingCopied, Failed };

RangeResult copyByRange(int in, int out, qint64 size, const CopyControl &control, const QString &destination,
                        RunError &error)
{
    qint64 done = 0;
    while (done < size) {
        if (aborted(control)) {
            error = cancelled(destination);
            return RangeResult::Failed;
        }
        const ssize_t copied =
            ::copy_file_range(in, nullptr, out, nullptr, std::size_t(qMin(RangeChunkBytes, size - done)), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && done == 0 && meansUnsupported(errno))
            return RangeResult::Unsupported;
        if (copied < 0) {
            error = errorFromErrno(errno, destination);
            return RangeResult::Failed;
        }
        if (copied == 0 && done == 0)
            return RangeResult::NothingCopied; // some file systems copy nothing here; read instead
        if (copied == 0)
            break; // the source shrank while it was copied
        // The disk starts writing what is copied while the next chunk is copied, so the
        // flush of the set that follows has little left to wait for.
        if (size > RangeChunkBytes)
            ::sync_file_range(out, done, copied, SYNC_FILE_RANGE_WRITE);
        done += copied;
        reportProgress(control, done, size);
    }
    lastMethod = CopyMethod::CopyRange;
    return RangeResult::Copied;
}

RunError copyContents(int in, int out, const struct stat &source, const QByteArray &folderPrefix,
                      const CopyControl &control, const QString &destination)
{
    const qint64 size = source.st_size;
    if (size > 0 && allowed(CopyMethod::Clone) &&
        !unsupportedMethods.has(source.st_dev, folderPrefix, CopyMethod::Clone)) {
        if (::ioctl(out, FICLONE, in) == 0) {
            lastMethod = CopyMethod::Clone;
            reportProgress(control, size, size);
            return {};
        }
        if (meansUnsupported(errno))
            unsupportedMethods.add(source.st_dev, folderPrefix, CopyMethod::Clone);
    }
    if (size > 0 && allowed(CopyMethod::CopyRange) &&
        !unsupportedMethods.has(source.st_dev, folderPrefix, CopyMethod::CopyRange)) {
        RunError error;
        switch (copyByRange(in, out, size, control, destination, error)) {
        case RangeResult::Copied: return {};
        case RangeResult::Failed: return error;
        case RangeResult::Unsupported:
            unsupportedMethods.add(source.st_dev, folderPrefix, CopyMethod::CopyRange);
            break;
        case RangeResult::NothingCopied: break;
        }
    }
    return copyByReadWrite(in, out, size, control, destination);
}

// Some file systems (FAT on a USB stick) cannot hold permission bits or refuse to set
// them; the copy is still good.
bool metadataRefused(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == EINVAL;
}

RunError keepSourceMetadata(int out, const struct stat &source, const QString &destination)
{
    if (::fchmod(out, source.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0 && !metadataRefused(errno))
        return errorFromErrno(errno, destination);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out, times) != 0 && !metadataRefused(errno))
        return errorFromErrno(errno, destination);
    return {};
}

// What a copy writes to and how: the destination's path, its folder, its text for errors.
struct Target {
    QByteArray path;
    QByteArray folderPrefix; // ending with "/"
    const QString &text;
};

// The usual way: a named temporary file beside the destination, renamed over it when whole.
RunError copyThroughTemporary(int in, const struct stat &st, const Target &target, const CopyControl &control)
{
    bool replacing = false;
    if (const RunError e = checkDestination(target.path, target.text, st, replacing); e.isError())
        return e;
    TemporaryFile temporary;
    if (const RunError e = temporary.create(target.folderPrefix, target.text); e.isError())
        return e;
    if (const RunError e = copyContents(in, temporary.fd(), st, target.folderPrefix, control, target.text);
        e.isError())
        return e;
    if (const RunError e = keepSourceMetadata(temporary.fd(), st, target.text); e.isError())
        return e;
    if (!temporary.close())
        return errorFromErrno(errno, target.text);
    if (aborted(control))
        return cancelled(target.text);
    // Held open (a handle of the name, never of the contents), the replaced file is not
    // freed by the rename but later, by the one who closes the handle.
    Descriptor replaced(replacing && control.replaced
                            ? ::open(target.path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                            : -1);
    if (::rename(temporary.path().constData(), target.path.constData()) != 0)
        return errorFromErrno(errno, target.text);
    temporary.commit();
    if (replaced.fd() >= 0)
        control.replaced->release(replaced.take());
    return {};
}

// For a destination that was absent: a file without a name in the destination folder,
// linked under the destination's name once whole. Like the rename, the name appears only
// with every byte and the kept times and bits behind it, and a killed copy leaves nothing
// behind; but the folder is searched and changed once instead of three times. Gives
// std::nullopt where this cannot be done (a file system without unnamed files, a name that
// has appeared since, no /proc): the usual way is then taken from the start.
std::optional<RunError> copyToUnnamedFile(int in, const struct stat &st, const Target &target,
                                          const CopyControl &control)
{
    Descriptor out(::open(target.folderPrefix.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (out.fd() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return runError(ErrorNumber::PathNotFound, QFile::decodeName(target.folderPrefix));
        if (meansUnsupported(errno) || errno == EISDIR)
            return std::nullopt;
        return errorFromErrno(errno, target.text);
    }
    if (const RunError e = copyContents(in, out.fd(), st, target.folderPrefix, control, target.text);
        e.isError())
        return e;
    if (const RunError e = keepSourceMetadata(out.fd(), st, target.text); e.isError())
        return e;
    if (aborted(control))
        return cancelled(target.text);
    const QByteArray handlePath = "/proc/self/fd/" + QByteArray::number(out.fd());
    if (::linkat(AT_FDCWD, handlePath.constData(), AT_FDCWD, target.path.constData(), AT_SYMLINK_FOLLOW) != 0)
        return std::nullopt;
    // Some file systems report a lost write only at the close: the name just given must
    // not then stay on a copy that may not be whole. The name was free before the copy.
    if (!out.close()) {
        const int err = errno;
        ::unlink(target.path.constData());
        return errorFromErrno(err, target.text);
    }
    return RunError();
}

} // namespace

RunError copyFile(const QString &source, const QString &destination, const CopyControl &control)
{
    const QByteArray destinationPath = QFile::encodeName(destination);
    const Target target{destinationPath, destinationPath.left(destinationPath.lastIndexOf('/') + 1),
                        destination};
    const qsizetype nameLength = destinationPath.size() - target.folderPrefix.size();
    if (nameLength == 0)
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("a folder: ") + destination);
    if (nameLength > NAME_MAX)
        return errorFromErrno(ENAMETOOLONG, destination);
    if (aborted(control))
        return cancelled(destination);

    // Non-blocking, so that a FIFO put where a file was listed cannot hang the open; the
    // type is checked before any byte is read.
    Descriptor in(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.fd() < 0 && errno == ENXIO) // a socket
        return notARegularFile(source);
    if (in.fd() < 0)
        return errorFromErrno(errno, source);
    struct stat st;
    if (::fstat(in.fd(), &st) != 0)
        return errorFromErrno(errno, source);
    if (!S_ISREG(st.st_mode))
        return notARegularFile(source);
    if (::fcntl(in.fd(), F_SETFL, 0) != 0)
        return errorFromErrno(errno, source);

    if (control.destinationWasAbsent) {
        if (const std::optional<RunError> done = copyToUnnamedFile(in.fd(), st, target, control))
            return *done;
        if (::lseek(in.fd(), 0, SEEK_SET) != 0)
            return errorFromErrno(errno, source);
    }
    return copyThroughTemporary(in.fd(), st, target, control);
}

void syncFileSystemOf(const QString &path)
{
    const QString folder = nearestExistingFolder(path);
    if (folder.isEmpty())
        return;
    const Descriptor handle(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.fd() >= 0)
        ::syncfs(handle.fd());
}

void limitCopyMethods(CopyMethod fastest)
{
    fastestAllowedMethod.store(int(fastest), std::memory_order_relaxed);
}

CopyMethod lastCopyMethod()
{
    return lastMethod;
}
