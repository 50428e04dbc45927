/*
 * Copies a run of small new files with two workers, the caller and one helper thread. Both take
 * the next index from a shared atomic counter, so each job is copied once, into its own slot.
 * copyFile is called with progress and nextName removed and neverReplace cleared, and each worker
 * uses its own FolderTraits. take later hands a slot's result and staged copy to the run, in the
 * plan's order.
 */
#include "copiesahead.h"

namespace {

// Larger files go one at a time, with the progress of their bytes.
constexpr qint64 LargestFile = qint64(1) << 20;
// Fewer than these are not worth waking the helper for.
constexpr qsizetype FewestJobs = 8;

} // namespace

qsizetype CopiesAhead::runAt(const QList<CopyJob> &jobs, qsizetype first, qsizetype most)
{
    most = qMin(most, MostJobs);
    qsizetype count = 0;
    for (; first + count < jobs.size() && count < most; ++count) {
        const CopyJob &job = jobs.at(first + count);
        if (job.destinationListed || !job.refusal.isEmpty() || job.size < 0 || job.size > LargestFile)
            break;
    }
    // For example, ten eligible jobs before a listed destination give 10, while five give 0.
    return count >= FewestJobs ? count : 0;
}

void CopiesAhead::copy(const QList<CopyJob> &jobs, qsizetype first, qsizetype count,
                       const CopyControl &control)
{
    // Staged copies from the previous call that were never taken are discarded first.
    for (Slot &slot : m_slots)
        slot.staged.discardAll();
    m_jobs = &jobs;
    m_first = first;
    m_count = qMin(count, MostJobs);
    m_control = control;
    m_control.progress = nullptr;
    m_control.neverReplace = false;
    m_control.nextName = nullptr;
    m_next = 0;
    m_helper.start([this] { copyUntilNoneLeft(1); });
    copyUntilNoneLeft(0);
    m_helper.wait();
}

RunError CopiesAhead::take(qsizetype index, StagedCopies &staged)
{
    Slot &slot = m_slots.at(std::size_t(index));
    RunError result = std::move(slot.result);
    slot.result = RunError();
    staged.takeOver(slot.staged);
    return result;
}

void CopiesAhead::copyUntilNoneLeft(int worker)
{
    for (qsizetype i; (i = m_next.fetch_add(1)) < m_count;) {
        const CopyJob &job = m_jobs->at(m_first + i);
        Slot &slot = m_slots[std::size_t(i)];
        CopyControl control = m_control;
        control.destinationWasAbsent = !job.destinationListed;
        control.staging = &slot.staged;
        control.placedAt = &slot.placedAt;
        control.folderTraits = &m_traits[std::size_t(worker)];
        slot.result = copyFile(job.source, job.destination, control);
    }
}
