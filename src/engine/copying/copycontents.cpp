#include "copycontents.h"

#include "testseams.h"
#include "unsupportedmethods.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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

UnsupportedMethods<CopyMethod> unsupportedMethods;

void reportProgress(const CopyControl &control, qint64 done, qint64 total)
{
    if (control.progress)
        control.progress(done, total);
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

// A stretch of the source to copy: length bytes from start, where both files stand, of a
// source of total bytes (for the progress). A total of 0 may belong to a file whose length
// the file system does not know in advance, so that one is read to its end.
struct Stretch {
    qint64 start;
    qint64 length;
    qint64 total;
};

RunError copyByReadWrite(int in, int out, const Stretch &stretch, const CopyControl &control,
                         const QString &destination)
{
    char *buffer = copyBuffer();
    if (!buffer)
        return errorFromErrno(ENOMEM, destination);
    qint64 done = 0;
    while (stretch.total == 0 || done < stretch.length) {
        if (copyAborted(control))
            return copyCancelled(destination);
        const std::size_t wanted =
            stretch.total == 0 ? BufferBytes : std::size_t(qMin(qint64(BufferBytes), stretch.length - done));
        const ssize_t got = ::read(in, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errorFromErrno(errno, destination);
        if (got == 0)
            break;
        if (const RunError e = writeAll(out, buffer, std::size_t(got), destination); e.isError())
            return e;
        done += got;
        reportProgress(control, stretch.start + done, qMax(stretch.total, stretch.start + done));
    }
    lastMethod = CopyMethod::ReadWrite;
    return {};
}

enum class RangeResult { Copied, Unsupported, NothingCopied, Failed };

RangeResult copyByRange(int in, int out, const Stretch &stretch, const CopyControl &control,
                        const QString &destination, RunError &error)
{
    qint64 done = 0;
    while (done < stretch.length) {
        if (copyAborted(control)) {
            error = copyCancelled(destination);
            return RangeResult::Failed;
        }
        const ssize_t copied = ::copy_file_range(
            in, nullptr, out, nullptr, std::size_t(qMin(RangeChunkBytes, stretch.length - done)), 0);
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
        if (stretch.total > RangeChunkBytes)
            ::sync_file_range(out, stretch.start + done, copied, SYNC_FILE_RANGE_WRITE);
        done += copied;
        reportProgress(control, stretch.start + done, stretch.total);
    }
    lastMethod = CopyMethod::CopyRange;
    return RangeResult::Copied;
}

// Copies a stretch in the kernel where the two file systems allow it, else through a buffer.
RunError copyStretch(int in, int out, const Stretch &stretch, dev_t device, const QByteArray &folderPrefix,
                     const CopyControl &control, const QString &destination)
{
    if (stretch.length > 0 && allowed(CopyMethod::CopyRange) &&
        !unsupportedMethods.has(device, folderPrefix, CopyMethod::CopyRange)) {
        RunError error;
        switch (copyByRange(in, out, stretch, control, destination, error)) {
        case RangeResult::Copied: return {};
        case RangeResult::Failed: return error;
        case RangeResult::Unsupported:
            unsupportedMethods.add(device, folderPrefix, CopyMethod::CopyRange);
            break;
        case RangeResult::NothingCopied: break;
        }
    }
    return copyByReadWrite(in, out, stretch, control, destination);
}

// Whether the source has fewer blocks than its size needs: it has holes, or its data
// lies elsewhere (inline, compressed), which the search for data below tells apart.
bool mayHaveHoles(const struct stat &source)
{
    return source.st_size > 0 && qint64(source.st_blocks) * 512 < qint64(source.st_size);
}

// Copies only the stretches of the source that hold data; the holes between them stay
// holes where the destination can keep them (elsewhere its file system fills them with
// zeros, which is what they read as), and the size is set at the end for a hole there.
RunError copySparse(int in, int out, const struct stat &source, const QByteArray &folderPrefix,
                    const CopyControl &control, const QString &destination)
{
    const qint64 size = source.st_size;
    qint64 offset = 0;
    while (offset < size) {
        off_t data = ::lseek(in, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // nothing but a hole up to the end
        off_t hole = data < 0 ? size : ::lseek(in, data, SEEK_HOLE);
        if (data < 0 || hole < 0) { // a file system that cannot tell: all the rest is data
            data = offset;
            hole = size;
        }
        hole = qMin(qint64(hole), size);
        if (data >= hole)
            break;
        if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0)
            return errorFromErrno(errno, destination);
        const Stretch stretch{data, hole - data, size};
        if (const RunError e =
                copyStretch(in, out, stretch, source.st_dev, folderPrefix, control, destination);
            e.isError())
            return e;
        offset = hole;
    }
    if (copyAborted(control))
        return copyCancelled(destination);
    if (::ftruncate(out, size) != 0)
        return errorFromErrno(errno, destination);
    if (offset < size)
        reportProgress(control, size, size);
    return {};
}

} // namespace

bool meansUnsupported(int err)
{
    return err == EOPNOTSUPP || err == ENOTTY || err == EXDEV || err == EINVAL || err == ENOSYS;
}

bool copyAborted(const CopyControl &control)
{
    return control.abort && control.abort->load(std::memory_order_relaxed);
}

RunError copyCancelled(const QString &destination)
{
    return errorFromErrno(ECANCELED, destination);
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
    if (mayHaveHoles(source))
        return copySparse(in, out, source, folderPrefix, control, destination);
    return copyStretch(in, out, {0, size, size}, source.st_dev, folderPrefix, control, destination);
}

void limitCopyMethods(CopyMethod fastest)
{
    fastestAllowedMethod.store(int(fastest), std::memory_order_relaxed);
}

CopyMethod lastCopyMethod()
{
    return lastMethod;
}
