#include "filecopier.h"

#include "copycontents.h"
#include "copyplacement.h"
#include "copytarget.h"
#include "descriptor.h"
#include "destinationcheck.h"
#include "filenames.h"
#include "foldertraits.h"
#include "handlelink.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "stagedcopies.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies of one source that keeps changing while it is copied, before the copy fails.
constexpr int CopyAttempts = 3;

RunError notARegularFile(const QString &path)
{
    return runError(ErrorNumber::PathFileAccess, QStringLiteral("not a regular file: ") + path);
}

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The open source of a copy, and how it looked when the copy began.
struct SourceFile {
    int fd;
    QString text;
    struct stat before;
    bool changed = false;

    // Fails, and says so in changed, when the source's size, modification time or change
    // time moved since before: it was written to while it was copied, so the copy may hold
    // old and new bytes side by side, and under the source's old time it would pass for
    // an unchanged copy on every later run. Such a copy is never put in place.
    RunError checkUnchanged()
    {
        struct stat now;
        if (::fstat(fd, &now) != 0)
            return errorFromErrno(errno, text);
        changed = now.st_size != before.st_size || !sameTime(now.st_mtim, before.st_mtim) ||
                  !sameTime(now.st_ctim, before.st_ctim);
        if (!changed)
            return {};
        return runError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("the file changed while it was copied, each of %1 times: ").arg(CopyAttempts) +
                text);
    }
};

uid_t effectiveUser()
{
    static const uid_t user = ::geteuid();
    return user;
}

} // namespace

RunError checkDestination(int folderFd, const QByteArray &name, const QString &destination,
                          const struct stat &source, bool &exists)
{
    struct stat st;
    exists = false;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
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
    // system would let replace it: the user protected that copy. Not so where the source
    // is read-only as well and the file is ours: then it is the copy an earlier run made,
    // read-only through the source's permission bits, and refusing it would fail every run.
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                          (st.st_uid == effectiveUser() && !(st.st_mode & S_IWUSR));
    const bool copyOfReadOnlySource = !(source.st_mode & S_IWUSR) && st.st_uid == effectiveUser();
    if (readOnly && !copyOfReadOnlySource)
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("read-only: ") + destination);
    if (effectiveUser() != 0 && st.st_uid != effectiveUser() &&
        ::faccessat(folderFd, name.constData(), W_OK, AT_EACCESS) != 0)
        return errorFromErrno(errno, destination);
    return {};
}

namespace {

// Some file systems (FAT on a USB stick) cannot hold permission bits or refuse to set
// them, and FUSE drivers without the call say so with ENOSYS; the copy is still good. A
// time that cannot be set leaves the copy with the time it was written, which changed-only
// then never takes for the source's: such a file is copied on every run.
bool metadataRefused(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

constexpr mode_t PermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

// modeGiven: the file was made with the source's bits and kept them all.
RunError keepSourceMetadata(int out, const struct stat &source, const QString &destination,
                            bool modeGiven = false)
{
    if (!modeGiven && ::fchmod(out, source.st_mode & PermissionBits) != 0 && !metadataRefused(errno))
        return errorFromErrno(errno, destination);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out, times) != 0 && !metadataRefused(errno))
        return errorFromErrno(errno, destination);
    return {};
}

// Skips the names that something already has, as far as a look at each name shows; the
// name is claimed for good only when the copy is put in place.
RunError skipNamesInUse(Target &target, const CopyControl &control)
{
    for (;;) {
        struct stat st;
        if (::fstatat(target.folderFd(), target.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? RunError() : errorFromErrno(errno, target.text);
        if (!target.moveToNextName(control))
            return nameTaken(target);
    }
}

// The usual way: a named temporary file beside the destination, renamed over it when whole.
RunError copyThroughTemporary(SourceFile &source, Target &target, const CopyControl &control)
{
    const struct stat &st = source.before;
    bool replacing = false;
    const RunError refused =
        control.neverReplace ? skipNamesInUse(target, control)
                             : checkDestination(target.folderFd(), target.name, target.text, st, replacing);
    if (refused.isError())
        return refused;
    TemporaryFile temporary;
    if (const RunError e = temporary.create(target.folder, target.text); e.isError())
        return e;
    if (const RunError e =
            copyContents(source.fd, temporary.fd(), st, target.folderPrefix, control, target.text);
        e.isError())
        return e;
    if (const RunError e = keepSourceMetadata(temporary.fd(), st, target.text); e.isError())
        return e;
    if (!control.folderTraits || !control.folderTraits->keepsTimesThroughRename(target.folderPrefix))
        temporary.keepTimesThroughRename(st);
    if (!temporary.close())
        return errorFromErrno(errno, target.text);
    if (copyAborted(control))
        return copyCancelled(target.text);
    if (const RunError e = source.checkUnchanged(); e.isError())
        return e;
    if (control.staging) {
        control.staging->add(std::move(temporary), target, control, replacing, st.st_size);
        return {};
    }
    if (control.neverReplace)
        return placeUnderFreeName(temporary, target, control);
    return placeReplacing(temporary, target, replacing, control);
}

// For a destination that was absent: a file without a name in the destination folder,
// linked under the destination's name once whole. Like the rename, the name appears only
// with every byte and the kept times and bits behind it, and a killed copy leaves nothing
// behind; but the folder is searched and changed once instead of three times. A link
// never replaces anything, so where nothing may be replaced a taken name gives way to the
// next. Gives std::nullopt where this cannot be done (a file system without unnamed files,
// a name that has appeared since, no /proc): the usual way is then taken from the start.
std::optional<RunError> copyToUnnamedFile(SourceFile &source, Target &target, const CopyControl &control)
{
    const struct stat &st = source.before;
    const mode_t mode = st.st_mode & PermissionBits;
    const bool modeGiven =
        control.folderTraits && control.folderTraits->givesNewFilesTheirMode(target.folderPrefix, mode);
    Descriptor out(
        ::openat(target.folderFd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, modeGiven ? mode : 0600));
    if (out.fd() < 0) {
        if (meansUnsupported(errno) || errno == EISDIR || errno == ENOENT)
            return std::nullopt;
        return errorFromErrno(errno, target.text);
    }
    if (const RunError e = copyContents(source.fd, out.fd(), st, target.folderPrefix, control, target.text);
        e.isError())
        return e;
    if (const RunError e = keepSourceMetadata(out.fd(), st, target.text, modeGiven); e.isError())
        return e;
    if (copyAborted(control))
        return copyCancelled(target.text);
    if (const RunError e = source.checkUnchanged(); e.isError())
        return e;
    if (control.staging && openFilesCanBeLinked()) {
        // Some file systems report a lost write only at a close; the close of a second
        // handle tells it now, while the file stays open to be linked once flushed.
        if (!control.folderTraits || control.folderTraits->mayReportLostWrites(target.folderPrefix)) {
            const int second = ::fcntl(out.fd(), F_DUPFD_CLOEXEC, 0);
            if (second < 0 || (::close(second) != 0 && errno != EINTR))
                return errorFromErrno(errno, target.text);
        }
        control.staging->addUnnamed(std::move(out), target, control, st);
        return RunError();
    }
    for (int err; (err = linkOpenFile(out.fd(), target.folderFd(), target.name.constData())) != 0;) {
        if (err != EEXIST || !control.neverReplace)
            return std::nullopt;
        if (!target.moveToNextName(control))
            return nameTaken(target);
    }
    // Some file systems report a lost write only at the close: the name just given must
    // not then stay on a copy that may not be whole. The name was free before the copy.
    if (!out.close()) {
        const int err = errno;
        ::unlinkat(target.folderFd(), target.name.constData(), 0);
        return errorFromErrno(err, target.text);
    }
    return placed(target, control);
}

// One copy of the source as it is now, by the way that suits the destination.
RunError copyOnce(SourceFile &source, Target &target, const CopyControl &control)
{
    if (control.destinationWasAbsent) {
        if (const std::optional<RunError> done = copyToUnnamedFile(source, target, control))
            return *done;
        if (::lseek(source.fd, 0, SEEK_SET) != 0)
            return errorFromErrno(errno, source.text);
    }
    return copyThroughTemporary(source, target, control);
}

// The folder a path lies in (its text up to the last "/"), opened through folders where given.
RunError openFolderOf(SetFolders *folders, const QString &path, FolderHandle &folder)
{
    const QString text = folderOf(path);
    return folders ? folders->open(text, folder) : openFolderAt(text, folder);
}

RunError copyRegularFile(const QString &source, const QString &destination, const CopyControl &control)
{
    const QByteArray destinationPath = nativePath(destination);
    const qsizetype cut = destinationPath.lastIndexOf('/') + 1;
    Target target{nullptr, destinationPath.mid(cut), destinationPath.left(cut), destination};
    if (target.name.isEmpty())
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("a folder: ") + destination);
    if (target.name.size() > NAME_MAX)
        return errorFromErrno(ENAMETOOLONG, destination);
    if (copyAborted(control))
        return copyCancelled(destination);
    if (const RunError e = openFolderOf(control.destinationFolders, destination, target.folder); e.isError())
        return e;

    // The source is opened in its folder as listed; a folder swapped for a link since is
    // not followed. Non-blocking, so that a FIFO put where a file was listed cannot hang
    // the open; the type is checked before any byte is read.
    FolderHandle sourceFolder;
    if (const RunError e = openFolderOf(control.sourceFolders, source, sourceFolder); e.isError())
        return e;
    const QByteArray sourceName = nativePath(fileNameOf(source));
    Descriptor in(
        ::openat(sourceFolder->fd(), sourceName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.fd() < 0 && errno == ENXIO) // a socket
        return notARegularFile(source);
    if (in.fd() < 0)
        return errorFromErrno(errno, source);
    SourceFile file{in.fd(), source, {}};
    if (::fstat(in.fd(), &file.before) != 0)
        return errorFromErrno(errno, source);
    if (!S_ISREG(file.before.st_mode))
        return notARegularFile(source);
    if (::fcntl(in.fd(), F_SETFL, 0) != 0)
        return errorFromErrno(errno, source);

    // A source that changed while it was copied is copied again from its start, as it is now.
    for (int attempt = 1;; ++attempt) {
        const RunError result = copyOnce(file, target, control);
        if (!file.changed || attempt == CopyAttempts)
            return result;
        file.changed = false;
        if (::lseek(in.fd(), 0, SEEK_SET) != 0 || ::fstat(in.fd(), &file.before) != 0)
            return errorFromErrno(errno, source);
    }
}

} // namespace

RunError copyFile(const QString &source, const QString &destination, const CopyControl &control)
{
    return copyErrorAsShown(copyRegularFile(source, destination, control), destination);
}

RunError markCopyUnsettled(const QString &path, SetFolders *folders)
{
    constexpr time_t Shift = 24 * 60 * 60 + 1;
    FolderHandle folder;
    if (const RunError e = openFolderOf(folders, path, folder); e.isError())
        return e;
    const QByteArray name = nativePath(fileNameOf(path));
    struct stat st;
    if (::fstatat(folder->fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errorFromErrno(errno, displayedPath(path));
    if (!S_ISREG(st.st_mode))
        return {};
    struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    times[1].tv_sec -= Shift;
    if (::utimensat(folder->fd(), name.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return errorFromErrno(errno, displayedPath(path));
    return {};
}
