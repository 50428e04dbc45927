#include "filecopier.h"

#include "copycontents.h"
#include "copyplacement.h"
#include "descriptor.h"
#include "destinationcheck.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names tried for one copy that may replace nothing, before it gives up as if all were taken.
constexpr int NameAttempts = 100000;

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

RunError notARegularFile(const QString &path)
{
    return runError(ErrorNumber::PathFileAccess, QStringLiteral("not a regular file: ") + path);
}

uid_t effectiveUser()
{
    static const uid_t user = ::geteuid();
    return user;
}

} // namespace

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
    // system would let replace it: the user protected that copy. Not so where the source
    // is read-only as well and the file is ours: then it is the copy an earlier run made,
    // read-only through the source's permission bits, and refusing it would fail every run.
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                          (st.st_uid == effectiveUser() && !(st.st_mode & S_IWUSR));
    const bool copyOfReadOnlySource = !(source.st_mode & S_IWUSR) && st.st_uid == effectiveUser();
    if (readOnly && !copyOfReadOnlySource)
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("read-only: ") + destination);
    if (effectiveUser() != 0 && st.st_uid != effectiveUser() &&
        ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return errorFromErrno(errno, destination);
    return {};
}

namespace {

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

// What a copy writes to: the destination's path, its folder, its text for errors. Where
// nothing may be replaced, the name changes while the ones tried are taken.
struct Target {
    QByteArray path;
    QByteArray folderPrefix; // ending with "/"
    QString text;
    int namesTried = 1;

    // Moves on to the name the caller gives after one that is taken; false when there is none.
    bool moveToNextName(const CopyControl &control)
    {
        if (!control.nextName || namesTried >= NameAttempts)
            return false;
        const QString name = control.nextName();
        if (name.isEmpty())
            return false;
        ++namesTried;
        path = folderPrefix + QFile::encodeName(name);
        text = text.left(text.lastIndexOf(QLatin1Char('/')) + 1) + name;
        return true;
    }
};

RunError nameTaken(const Target &target)
{
    return errorFromErrno(EEXIST, target.text);
}

RunError placed(const Target &target, const CopyControl &control)
{
    if (control.placedAt)
        *control.placedAt = target.text;
    return {};
}

// Skips the names that something already has, as far as a look at each name shows; the
// name is claimed for good only when the copy is put in place.
RunError skipNamesInUse(Target &target, const CopyControl &control)
{
    for (;;) {
        struct stat st;
        if (::lstat(target.path.constData(), &st) != 0)
            return errno == ENOENT ? RunError() : errorFromErrno(errno, target.text);
        if (!target.moveToNextName(control))
            return nameTaken(target);
    }
}

// Puts the whole temporary file in place under a name that nothing has at that moment.
RunError placeUnderFreeName(TemporaryFile &temporary, Target &target, const CopyControl &control)
{
    struct stat written;
    if (::stat(temporary.path().constData(), &written) != 0)
        return errorFromErrno(errno, target.text);
    for (;;) {
        RunError error;
        switch (placeWithoutReplacing(temporary.path(), target.path, target.folderPrefix, written.st_dev,
                                      target.text, error)) {
        case Placement::Placed: temporary.commit(); return placed(target, control);
        case Placement::Failed: return error;
        case Placement::NameTaken:
            if (!target.moveToNextName(control))
                return nameTaken(target);
            break;
        }
    }
}

// The usual way: a named temporary file beside the destination, renamed over it when whole.
RunError copyThroughTemporary(int in, const struct stat &st, Target &target, const CopyControl &control)
{
    bool replacing = false;
    const RunError refused = control.neverReplace ? skipNamesInUse(target, control)
                                                  : checkDestination(target.path, target.text, st, replacing);
    if (refused.isError())
        return refused;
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
    if (copyAborted(control))
        return copyCancelled(target.text);
    if (control.neverReplace)
        return placeUnderFreeName(temporary, target, control);
    // Held open (a handle of the name, never of the contents), the replaced file is not
    // freed by the rename but later, by the one who closes the handle.
    Descriptor replaced(replacing && control.replaced
                            ? ::open(target.path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                            : -1);
    if (::rename(temporary.path().constData(), target.path.constData()) != 0)
        return placementError(errno, temporary.path(), target.text);
    temporary.commit();
    if (replaced.fd() >= 0)
        control.replaced->release(replaced.take());
    return placed(target, control);
}

// For a destination that was absent: a file without a name in the destination folder,
// linked under the destination's name once whole. Like the rename, the name appears only
// with every byte and the kept times and bits behind it, and a killed copy leaves nothing
// behind; but the folder is searched and changed once instead of three times. A link
// never replaces anything, so where nothing may be replaced a taken name gives way to the
// next. Gives std::nullopt where this cannot be done (a file system without unnamed files,
// a name that has appeared since, no /proc): the usual way is then taken from the start.
std::optional<RunError> copyToUnnamedFile(int in, const struct stat &st, Target &target,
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
    if (copyAborted(control))
        return copyCancelled(target.text);
    const QByteArray handlePath = "/proc/self/fd/" + QByteArray::number(out.fd());
    while (::linkat(AT_FDCWD, handlePath.constData(), AT_FDCWD, target.path.constData(), AT_SYMLINK_FOLLOW) !=
           0) {
        if (errno != EEXIST || !control.neverReplace)
            return std::nullopt;
        if (!target.moveToNextName(control))
            return nameTaken(target);
    }
    // Some file systems report a lost write only at the close: the name just given must
    // not then stay on a copy that may not be whole. The name was free before the copy.
    if (!out.close()) {
        const int err = errno;
        ::unlink(target.path.constData());
        return errorFromErrno(err, target.text);
    }
    return placed(target, control);
}

} // namespace

RunError copyFile(const QString &source, const QString &destination, const CopyControl &control)
{
    const QByteArray destinationPath = QFile::encodeName(destination);
    Target target{destinationPath, destinationPath.left(destinationPath.lastIndexOf('/') + 1), destination};
    const qsizetype nameLength = destinationPath.size() - target.folderPrefix.size();
    if (nameLength == 0)
        return runError(ErrorNumber::PathFileAccess, QStringLiteral("a folder: ") + destination);
    if (nameLength > NAME_MAX)
        return errorFromErrno(ENAMETOOLONG, destination);
    if (copyAborted(control))
        return copyCancelled(destination);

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
