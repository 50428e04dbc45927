#include "copysession.h"

#include "filenames.h"
#include "nativepaths.h"

namespace {

// Where a copy of a set that keeps revisions goes, and how. A file listed twice is copied
// again onto the copy just made of it, the only file such a copy may replace; any other
// copy replaces nothing and takes the next revision name where its name is taken.
QString revisionCopyTarget(SetPlan &plan, const CopyJob &job, const QHash<QString, QString> &placed,
                           CopyControl &control)
{
    if (const auto earlier = placed.constFind(job.destination); earlier != placed.cend()) {
        control.destinationWasAbsent = false;
        return *earlier;
    }
    control.neverReplace = true;
    control.nextName = [&plan, name = fileNameOf(job.source)] {
        return plan.revisionNames.nameAfterTaken(name);
    };
    return job.destination;
}

} // namespace

CopySession::CopySession(const QString &destination, const CopySessionContext &context)
    : m_context(context), m_flush(destination)
{
    m_control.abort = context.stopNow;
    m_control.progress = [&host = context.host](qint64 done, qint64 total) {
        host.setCopyProgress(done, total);
    };
    m_control.replaced = &m_replaced;
    m_control.placedAt = &m_placedAt;
    m_control.staging = &m_staged;
    m_control.folderTraits = &m_folderTraits;
    m_control.sourceFolders = &context.sourceFolders;
    m_control.destinationFolders = &context.destinationFolders;
}

void CopySession::countFiles(qsizetype total)
{
    m_filesTotal = total;
    m_context.host.setFilesProgress(0, int(total));
}

// New small files of a set without revisions are copied ahead, a bunch at a time, and then
// taken as if copied one by one.
void CopySession::copyJobs(SetPlan &plan)
{
    m_keepsRevisions = plan.keepsRevisions;
    for (qsizetype i = 0; i < plan.jobs.size() && !stopping();) {
        // The copies made ahead hold no more handles than a batch does.
        const qsizetype ahead =
            plan.keepsRevisions ? 0 : CopiesAhead::runAt(plan.jobs, i, m_staged.mostCopies());
        if (ahead == 0) {
            copyJob(plan, plan.jobs.at(i++), nullptr);
            continue;
        }
        if (!m_ahead)
            m_ahead = std::make_unique<CopiesAhead>();
        m_ahead->copy(plan.jobs, i, ahead, m_control);
        for (qsizetype k = 0; k < ahead && !stopping(); ++k)
            copyJob(plan, plan.jobs.at(i + k), &k);
        i += ahead;
    }
}

// One copy of the plan, made now or (aheadIndex set) taken from the copies made ahead.
void CopySession::copyJob(SetPlan &plan, const CopyJob &job, const qsizetype *aheadIndex)
{
    if (!job.refusal.isEmpty()) {
        m_context.ledger.fail(job.source, job.destination, job.refusal);
        return;
    }
    m_context.host.setCurrentFile(displayedPath(job.source), displayedPath(job.destination));
    // A file listed twice goes onto the copy just made of it: that copy must be in place.
    if (plan.keepsRevisions && m_pendingNames.contains(job.destination))
        placeStaged();
    m_control.destinationWasAbsent = !job.destinationListed;
    m_control.neverReplace = false;
    m_control.nextName = nullptr;
    const QString destination =
        plan.keepsRevisions ? revisionCopyTarget(plan, job, m_placed, m_control) : job.destination;
    bool madeAhead = aheadIndex != nullptr;
    RunError error =
        madeAhead ? m_ahead->take(*aheadIndex, m_staged) : copyFile(job.source, destination, m_control);
    // The staged copies' replaced files still hold their room until they are in place.
    if (error.number == ErrorNumber::DiskFull && m_staged.count() > 0 && !stopping()) {
        placeStaged();
        madeAhead = false;
        error = copyFile(job.source, destination, m_control);
    }
    if (!error.isError()) {
        // A copy made ahead told nothing of its bytes; one made here has.
        if (madeAhead && job.size > 0)
            m_control.progress(job.size, job.size);
        m_pending.append(CopyResult::copied(job.source, job.destination));
        if (plan.keepsRevisions)
            m_pendingNames.insert(job.destination);
        if (m_staged.isFull())
            placeStaged();
    } else if (!stopping()) {
        m_context.ledger.fail(job.source, destination, error.description);
    }
    if (m_filesTotal >= 0)
        m_context.host.setFilesProgress(int(++m_filesDone), int(m_filesTotal));
}

// Where the flush fails, none of the staged copies is put in place: each fails, and the
// files they were to replace stay as they were.
void CopySession::placeStaged()
{
    if (m_staged.count() == 0)
        return;
    const RunError error = m_flush.flush();
    if (error.isError()) {
        m_staged.discardAll();
        m_context.ledger.failAll(m_pending, error.description);
    } else {
        m_staged.placeAll([&](qsizetype index, const QString &placedAt, const RunError &placement) {
            const CopyResult &copy = m_pending.at(index);
            if (placement.isError()) {
                m_context.ledger.fail(copy.source, copy.destination, placement.description);
                return;
            }
            // Most copies land at their planned name: that text is kept once, not twice.
            const QString &landed = placedAt == copy.destination ? copy.destination : placedAt;
            m_copied.append(CopyResult::copied(copy.source, landed));
            if (m_keepsRevisions)
                m_placed.insert(copy.destination, landed);
        });
    }
    m_pending.clear();
    m_pendingNames.clear();
}

// Made durable once per set: the copies of a finished set survive an unplugged disk. Data
// the disk failed to take leaves copies that may not be whole: they fail.
bool CopySession::finish()
{
    // A stopped run puts nothing more in place.
    if (stopping()) {
        m_staged.discardAll();
        m_pending.clear();
    }
    placeStaged();
    m_replaced.finish();
    if (m_copied.isEmpty())
        return true;
    const RunError error = m_flush.flush();
    settle(!error.isError());
    if (!error.isError()) {
        m_context.ledger.countCopied(m_copied.size());
        return true;
    }
    m_context.ledger.failAll(m_copied, error.description);
    return false;
}

// After the session's flush: copies that may not be whole on the disk are marked so that
// the next run makes them again; where even the mark may not reach the disk, they go into
// the record of unsettled copies. Flushed copies leave that record.
void CopySession::settle(bool flushed)
{
    QStringList destinations;
    for (const CopyResult &copy : std::as_const(m_copied))
        destinations.append(copy.destination);
    UnsettledCopies &unsettled = m_context.unsettled;
    if (flushed) {
        if (!unsettled.isEmpty())
            unsettled.drop(destinations);
        return;
    }
    bool marked = true;
    for (const QString &destination : std::as_const(destinations))
        marked = !markCopyUnsettled(destination, &m_context.destinationFolders).isError() && marked;
    if (!marked || m_flush.flush().isError())
        unsettled.add(destinations);
}
