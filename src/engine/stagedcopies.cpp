#include "stagedcopies.h"

#include <algorithm>
#include <sys/resource.h>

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
            copy.control.neverReplace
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
