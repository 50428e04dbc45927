#include "copiesahead.h"

namespace {

// Larger files go one at a time, with the progress of their bytes.
constexpr qint64 LargestFile = qint64(1) << 20;
// Fewer than these are not worth waking the helper for.
constexpr qsizetype FewestJobs = 8;

} // namespace

CopiesAhead::CopiesAhead() : m_helper([this] { helperLoop(); })
{}

CopiesAhead::~CopiesAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_helper.join();
}

qsizetype CopiesAhead::runAt(const QList<CopyJob> &jobs, qsizetype first, qsizetype most)
{
    most = qMin(most, MostJobs);
    qsizetype count = 0;
    for (; first + count < jobs.size() && count < most; ++count) {
        const CopyJob &job = jobs.at(first + count);
        if (job.destinationListed || !job.refusal.isEmpty() || job.size < 0 || job.size > LargestFile)
            break;
    }
    return count >= FewestJobs ? count : 0;
}

void CopiesAhead::copy(const QList<CopyJob> &jobs, qsizetype first, qsizetype count,
                       const CopyControl &control)
{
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
    {
        const std::lock_guard lock(m_mutex);
        ++m_calls;
    }
    m_changed.notify_all();
    copyUntilNoneLeft(0);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_helperDone == m_calls; });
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

void CopiesAhead::helperLoop()
{
    std::unique_lock lock(m_mutex);
    for (quint64 seen = 0;;) {
        m_changed.wait(lock, [this, seen] { return m_quit || m_calls != seen; });
        if (m_quit)
            return;
        seen = m_calls;
        lock.unlock();
        copyUntilNoneLeft(1);
        lock.lock();
        m_helperDone = seen;
        m_changed.notify_all();
    }
}
