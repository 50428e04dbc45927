/*
 * Copies a file's bytes by the fastest method that is allowed and known to work: a clone ioctl,
 * then copy_file_range in 8 MiB chunks, then read and write through a per-thread 256 KiB buffer
 * aligned to 4096. A method that fails as unsupported is recorded in unsupportedMethods for the
 * source device and destination folder, and is skipped there afterwards. limitCopyMethods sets the
 * fastest method tried for every thread. lastCopyMethod tells which method finished the calling
 * thread's last completed copy.
 */
#include "copycontents.h"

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
    // A method passes when its enum value is not below the limit. Read and write is called without
    // this check, so it always remains as the last resort.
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
        // A write that returns 0 makes no progress, so it is reported as a full disk instead of
        // looping forever.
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
        // aligned_alloc needs a size that is a multiple of the alignment, which 256 KiB is. If the
        // allocation fails, data stays null and the copy ends with ENOMEM.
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
        if (copyAborted(control))
            return copyCancelled(destination);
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
        // The total is never smaller than what was copied, whether the size was 0 or the source
        // grew. For example, after 300 KiB of a file whose size read as 0, progress shows 300 KiB
        // of 300 KiB.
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
        if (copyAborted(control)) {
            error = copyCancelled(destination);
            return RangeResult::Failed;
        }
        const ssize_t copied =
            ::copy_file_range(in, nullptr, out, nullptr, std::size_t(qMin(RangeChunkBytes, size - done)), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        // A failure counts as unsupported only before the first byte. At that point the file
        // offsets have not moved, so the fallback starts both files from their beginning.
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
    // An empty source skips both the clone and the range copy and is read to its end.
    if (size > 0 && allowed(CopyMethod::Clone) &&
        !unsupportedMethods.has(source.st_dev, folderPrefix, CopyMethod::Clone)) {
        if (::ioctl(out, FICLONE, in) == 0) {
            lastMethod = CopyMethod::Clone;
            reportProgress(control, size, size);
            return {};
        }
        // A clone that failed for any other reason is not remembered, and the copy falls through
        // to the next method.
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
        // Nothing copied is not recorded as unsupported, so the range copy is tried again for the
        // next file.
        case RangeResult::NothingCopied: break;
        }
    }
    return copyByReadWrite(in, out, size, control, destination);
}

void limitCopyMethods(CopyMethod fastest)
{
    fastestAllowedMethod.store(int(fastest), std::memory_order_relaxed);
}

CopyMethod lastCopyMethod()
{
    return lastMethod;
}
