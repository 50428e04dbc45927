#pragma once

#include "copytarget.h"
#include "filecopier.h"
#include "runerror.h"

#include <QString>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <vector>

// Copies written whole under their hidden temporary names, waiting to be put in place.
// A copy's name appears only once its data is on the disk: file systems that allocate
// blocks late (ext4, XFS, btrfs) can commit a new name and size before the blocks they
// describe are written or marked as written, so a copy put in place at once and cut by a
// power failure could come back full-size and all zeros, and would then pass for an
// unchanged copy. So the caller writes a batch of copies, flushes the disk once, and only
// then puts the batch in place; a cut before that leaves only temporary files, which the
// next run clears. The batch is bounded: every staged copy holds a handle that keeps its
// file claimed, and a replaced file's room is freed only when its copy is put in place.
class StagedCopies
{
public:
    StagedCopies();
    ~StagedCopies();
    StagedCopies(const StagedCopies &) = delete;
    StagedCopies &operator=(const StagedCopies &) = delete;

    // From the copier: a copy written whole into temporary, for target. control is kept for
    // the placement (its rules on names, where the replaced file goes); replacing: a file
    // stood at the target when the copy began.
    void add(TemporaryFile temporary, const Target &target, const CopyControl &control, bool replacing,
             qint64 size);
    // The same for a copy written whole into a file without a name (out), for a target that
    // was absent; source: the source as the copy began, should the name be taken by then.
    void addUnnamed(Descriptor out, const Target &target, const CopyControl &control,
                    const struct stat &source);

    // Takes every copy other staged, after its own, in their order.
    void takeOver(StagedCopies &other);

    qsizetype count() const { return qsizetype(m_copies.size()); }
    // How many copies a batch holds at most (fewer where few files may be open).
    qsizetype mostCopies() const { return m_mostCopies; }
    // Enough is staged to flush and put in place now.
    bool isFull() const;

    // Puts every staged copy in place in the order it was staged, as copyFile would have
    // (a copy that may replace nothing takes the next free name), and tells each result:
    // where the copy landed, or why it could not be put in place. Call only once the
    // staged copies' data is on the disk.
    void placeAll(
        const std::function<void(qsizetype index, const QString &placedAt, const RunError &error)> &report);
    // Drops every staged copy: its temporary file goes, nothing is put in place.
    void discardAll();

private:
    struct Staged;
    RunError placeUnnamed(Staged &copy);
    RunError placeUnnamedOverTakenName(Staged &copy);
    std::vector<std::unique_ptr<Staged>> m_copies;
    qint64 m_bytes = 0;
    qsizetype m_mostCopies;
};
