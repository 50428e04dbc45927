#include "copytarget.h"

#include "copiertemporaries.h"
#include "copyplacement.h"
#include "filenames.h"
#include "nativepaths.h"
#include "replacedfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names tried for one copy that may replace nothing, before it gives up as if all were taken.
constexpr int NameAttempts = 100000;

// A name that is not valid UTF-8 and that the destination refuses: FAT, exFAT and NTFS
// keep names as UTF-16, which no such name can be turned into. Their FUSE drivers say so
// with EILSEQ as soon as the name is looked up.
bool refusedForItsBytes(const RunError &error, const QString &destination)
{
    return (error.number == ErrorNumber::BadFileName || error.number == EILSEQ) &&
           holdsUndecodableBytes(fileNameOf(destination));
}

} // namespace

RunError copyErrorAsShown(RunError error, const QString &destination)
{
    if (refusedForItsBytes(error, destination))
        error.description = runError(ErrorNumber::BadFileName,
                                     QStringLiteral("the file system of the destination takes only names of "
                                                    "valid UTF-8 text: ") +
                                         destination)
                                .description;
    // The reason is read by people: the bytes of a name that are no text show as such.
    error.description = displayedPath(error.description);
    return error;
}

TemporaryFile::~TemporaryFile()
{
    if (!m_name.isEmpty() && !m_committed)
        ::unlinkat(m_folder->fd(), m_name.constData(), 0);
}

RunError TemporaryFile::create(const FolderHandle &folder, const QString &destination)
{
    int claim = -1;
    const int fd = createCopierTemporary(folder->fd(), QByteArray(), m_name, claim);
    if (fd < 0) {
        m_name.clear();
        return errorFromErrno(errno, destination);
    }
    m_folder = folder;
    m_file.reset(fd);
    m_claim.reset(claim);
    return {};
}

void TemporaryFile::keepTimesThroughRename(const struct stat &source)
{
    m_timesAfterRename = true;
    m_times[0] = source.st_atim;
    m_times[1] = source.st_mtim;
}

void TemporaryFile::placedAs(const QByteArray &name)
{
    m_committed = true;
    // A time refused here was refused on the temporary too: the copy is good either way.
    if (m_timesAfterRename)
        ::utimensat(m_folder->fd(), name.constData(), m_times, AT_SYMLINK_NOFOLLOW);
}

bool Target::moveToNextName(const CopyControl &control)
{
    if (!control.nextName || namesTried >= NameAttempts)
        return false;
    const QString name = control.nextName();
    if (name.isEmpty())
        return false;
    ++namesTried;
    this->name = nativePath(name);
    text = folderOf(text) + name;
    return true;
}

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

RunError placeUnderFreeName(TemporaryFile &temporary, Target &target, const CopyControl &control)
{
    struct stat written;
    if (::fstatat(target.folderFd(), temporary.name().constData(), &written, AT_SYMLINK_NOFOLLOW) != 0)
        return errorFromErrno(errno, target.text);
    for (;;) {
        RunError error;
        switch (placeWithoutReplacing(target.folderFd(), temporary.name(), target.name, target.folderPrefix,
                                      written.st_dev, target.text, error)) {
        case Placement::Placed: temporary.placedAs(target.name); return placed(target, control);
        case Placement::Failed: return error;
        case Placement::NameTaken:
            if (!target.moveToNextName(control))
                return nameTaken(target);
            break;
        }
    }
}

RunError placeReplacing(TemporaryFile &temporary, const Target &target, bool replacing,
                        const CopyControl &control)
{
    // Held open (a handle of the name, never of the contents), the replaced file is not
    // freed by the rename but later, by the one who closes the handle.
    Descriptor replaced(replacing && control.replaced ? ::openat(target.folderFd(), target.name.constData(),
                                                                 O_PATH | O_NOFOLLOW | O_CLOEXEC)
                                                      : -1);
    if (::renameat(target.folderFd(), temporary.name().constData(), target.folderFd(),
                   target.name.constData()) != 0)
        return placementError(errno, target.folderFd(), temporary.name(), target.text);
    temporary.placedAs(target.name);
    if (replaced.fd() >= 0)
        control.replaced->release(replaced.take());
    return placed(target, control);
}
