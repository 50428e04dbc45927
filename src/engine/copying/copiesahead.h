#pragma once

#include "filecopier.h"
#include "foldertraits.h"
#include "runerror.h"
#include "sideworker.h"
#include "stagedcopies.h"
#include "syncplan.h"

#include <array>
#include <atomic>

// New small files copied two at a time, one on a helper thread, ahead of the run that puts
// them in place. A small file's copy is mostly waiting on the file system's calls, which
// two processors make side by side. Every copy is staged on its own, so that the run takes
// the results in the plan's order as if it had made each copy itself: nothing is put in
// place here, and nothing is told to the host.
class CopiesAhead
{
public:
    static constexpr qsizetype MostJobs = 128;

    // How many jobs from first on are worth copying ahead, at most most (each copy made
    // ahead holds a handle until it is put in place): new small files in a row (a file
    // that replaces another goes one at a time, with the care that takes), none of them
    // refused; 0 where too few are.
    static qsizetype runAt(const QList<CopyJob> &jobs, qsizetype first, qsizetype most);
    // Copies jobs[first, first + count) (count at most MostJobs) with control's abort,
    // each staged on its own.
    void copy(const QList<CopyJob> &jobs, qsizetype first, qsizetype count, const CopyControl &control);
    // The result of the index-th copy of the last call; a copy made moves to staged.
    RunError take(qsizetype index, StagedCopies &staged);

private:
    struct Slot {
        StagedCopies staged;
        QString placedAt;
        RunError result;
    };
    void copyUntilNoneLeft(int worker);

    std::array<Slot, MostJobs> m_slots;
    std::array<FolderTraits, 2> m_traits;
    // The call being worked on.
    const QList<CopyJob> *m_jobs = nullptr;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
    CopyControl m_control;
    std::atomic<qsizetype> m_next = 0;
    SideWorker m_helper; // copies beside the caller
};
