#include "stagedcopies.h"

#include "copiertemporaries.h"
#include "copyplacement.h"
#include "destinationcheck.h"
#include "handlelink.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Data written between two flushes: enough that a flush is rare among large files, little
// enough that the room replaced files still hold stays small.
constexpr qint64 MostBytes = 256LL * 1024 * 1024;
// Copies between two flushes: a flush costs about as much as writing a few hundred small
// files, and each staged copy holds one handle.
constexpr qsizetype MostCopies = 1000;
// Handles left to everything else a run opens (sources, folders, replaced files waiting).
constexpr rlim_t HandlesKept = 256;

qsizetype copiesWithinHandleLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return MostCopies;
    if (limit.rlim_cur <= HandlesKept * 2)
        return 16;
    return qsizetype(std::min<rlim_t>(MostCopies, limit.rlim_cur - HandlesKept));
}

} // namespace

struct StagedCopies::Staged {
    TemporaryFile temporary;
    Target target;
    CopyControl control;
    bool replacing;
    QString placedAt;
    Descriptor unnamed = Descriptor(); // a copy written without a name, linked into place
    struct stat source = {};
};

StagedCopies::StagedCopies() : m_mostCopies(copiesWithinHandleLimit())
{}

StagedCopies::~StagedCopies() = default;

void StagedCopies::add(TemporaryFile temporary, const Target &target, const CopyControl &control,
                       bool replacing, qint64 size)
{
    auto staged = std::unique_ptr<Staged>(new Staged{std::move(temporary), target, control, replacing, {}});
    staged->control.staging = nullptr;
    staged->control.placedAt = &staged->placedAt;
    m_copies.push_back(std::move(staged));
    m_bytes += size;
}

void StagedCopies::addUnnamed(Descriptor out, const Target &target, const CopyControl &control,
                              const struct stat &source)
{
    add(TemporaryFile(), target, control, false, source.st_size);
    m_copies.back()->unnamed = std::move(out);
    m_copies.back()->source = source;
}

void StagedCopies::takeOver(StagedCopies &other)
{
    for (std::unique_ptr<Staged> &copy : other.m_copies)
        m_copies.push_back(std::move(copy));
    m_bytes += other.m_bytes;
    other.m_copies.clear();
    other.m_bytes = 0;
}

RunError StagedCopies::placeUnnamed(Staged &copy)
{
    for (int err; (err = linkOpenFile(copy.unnamed.fd(), copy.target.folderFd(),
                                      copy.target.name.constData())) != 0;) {
        if (err != EEXIST)
            return placementError(err, AT_FDCWD, QByteArray(), copy.target.text);
        if (!copy.control.neverReplace)
            return placeUnnamedOverTakenName(copy);
        if (!copy.target.moveToNextName(copy.control))
            return nameTaken(copy.target);
    }
    return placed(copy.target, copy.control);
}

// Something took the name since the folder was listed (the same file listed twice, say):
// the copy gets a temporary name first, claimed as every copier temporary is, and is then
// renamed over it as any copy that replaces a file.
RunError StagedCopies::placeUnnamedOverTakenName(Staged &copy)
{
    bool exists = false;
    if (const RunError refused =
            checkDestination(copy.target.folderFd(), copy.target.name, copy.target.text, copy.source, exists);
        refused.isError())
        return refused;
    // The claim goes with the handle, so no other run takes the named file for a stale one.
    ::flock(copy.unnamed.fd(), LOCK_EX | LOCK_NB);
    for (;;) {
        const QByteArray temporary = newCopierTemporaryName();
        if (const int err = linkOpenFile(copy.unnamed.fd(), copy.target.folderFd(), temporary.constData());
            err != 0) {
            if (err == EEXIST)
                continue;
            return placementError(err, AT_FDCWD, QByteArray(), copy.target.text);
        }
        copy.temporary.adopt(copy.target.folder, temporary);
        return placeReplacing(copy.temporary, copy.target, exists, copy.control);
    }
}

bool StagedCopies::isFull() const
{
    return count() >= m_mostCopies || m_bytes >= MostBytes;
}

void StagedCopies::placeAll(
    const std::function<void(qsizetype index, const QString &placedAt, const RunError &error)> &report)
{
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        Staged &copy = *m_copies[i];
        const RunError error =
            copy.unnamed.fd() >= 0 ? placeUnnamed(copy)
            : copy.control.neverReplace
                ? placeUnderFreeName(copy.temporary, copy.target, copy.control)
                : placeReplacing(copy.temporary, copy.target, copy.replacing, copy.control);
        report(qsizetype(i), copy.placedAt, copyErrorAsShown(error, copy.target.text));
        // Its claim and the temporary's name (when it was not placed) go now.
        m_copies[i].reset();
    }
    discardAll();
}

void StagedCopies::discardAll()
{
    m_copies.clear();
    m_bytes = 0;
}
