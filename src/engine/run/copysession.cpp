#include "run.h"

// The copies of one set: made, staged, flushed, put in place and settled.

namespace syncrun {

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

// Copies whose flush failed in an earlier run are made again, whatever the comparison says.
void Run::copyUnsettledAgain(SetPlan &plan) const
{
    if (m_unsettled.isEmpty())
        return;
    for (qsizetype i = 0; i < plan.unchanged.size();) {
        if (m_unsettled.contains(plan.unchanged.at(i).destination))
            plan.jobs.append(plan.unchanged.takeAt(i));
        else
            ++i;
    }
}

// After the set's flush: copies that may not be whole on the disk are marked so that the
// next run makes them again; where even the mark may not reach the disk, they go into the
// record of unsettled copies. Flushed copies leave that record.
void Run::settleCopies(const QList<FailedCopy> &copied, const DestinationFlush &flush, bool flushed)
{
    QStringList destinations;
    for (const FailedCopy &copy : copied)
        destinations.append(copy.destination);
    if (flushed) {
        if (!m_unsettled.isEmpty())
            m_unsettled.drop(destinations);
        return;
    }
    bool marked = true;
    for (const QString &destination : std::as_const(destinations))
        marked = !markCopyUnsettled(destination, &*m_destinationFolders).isError() && marked;
    if (!marked || flush.flush().isError())
        m_unsettled.add(destinations);
}

void Run::startRound(CopyRound &round)
{
    round.control.abort = m_stopNow;
    round.control.progress = [this](qint64 done, qint64 total) { m_host.setCopyProgress(done, total); };
    round.control.replaced = &round.replaced;
    round.control.placedAt = &round.placedAt;
    round.control.staging = &round.staged;
    round.control.folderTraits = &round.folderTraits;
    round.control.sourceFolders = &*m_sourceFolders;
    round.control.destinationFolders = &*m_destinationFolders;
}

// The plan's copies in their order, until the run is stopped. New small files of a set
// without revisions are copied ahead, a bunch at a time, and then taken as if copied one
// by one.
void Run::copyJobs(SetPlan &plan, CopyRound &round)
{
    round.keepsRevisions = plan.keepsRevisions;
    for (qsizetype i = 0; i < plan.jobs.size() && !stopping();) {
        // The copies made ahead hold no more handles than a batch does.
        const qsizetype ahead =
            plan.keepsRevisions ? 0 : CopiesAhead::runAt(plan.jobs, i, round.staged.mostCopies());
        if (ahead == 0) {
            copyJob(plan, round, plan.jobs.at(i++), nullptr);
            continue;
        }
        if (!round.ahead)
            round.ahead = std::make_unique<CopiesAhead>();
        round.ahead->copy(plan.jobs, i, ahead, round.control);
        for (qsizetype k = 0; k < ahead && !stopping(); ++k)
            copyJob(plan, round, plan.jobs.at(i + k), &k);
        i += ahead;
    }
}

// One copy of the plan, made now or (aheadIndex set) taken from the copies made ahead.
void Run::copyJob(SetPlan &plan, CopyRound &round, const CopyJob &job, const qsizetype *aheadIndex)
{
    CopyControl &control = round.control;
    if (!job.refusal.isEmpty()) {
        fail(job, job.refusal);
        return;
    }
    m_host.setCurrentFile(displayedPath(job.source), displayedPath(job.destination));
    // A file listed twice goes onto the copy just made of it: that copy must be in place.
    if (plan.keepsRevisions && round.pendingNames.contains(job.destination))
        placeStaged(round);
    control.destinationWasAbsent = !job.destinationListed;
    control.neverReplace = false;
    control.nextName = nullptr;
    const QString destination =
        plan.keepsRevisions ? revisionCopyTarget(plan, job, round.placed, control) : job.destination;
    bool madeAhead = aheadIndex != nullptr;
    RunError error =
        madeAhead ? round.ahead->take(*aheadIndex, round.staged) : copyFile(job.source, destination, control);
    // The staged copies' replaced files still hold their room until they are in place.
    if (error.number == ErrorNumber::DiskFull && round.staged.count() > 0 && !stopping()) {
        placeStaged(round);
        madeAhead = false;
        error = copyFile(job.source, destination, control);
    }
    if (!error.isError()) {
        // A copy made ahead told nothing of its bytes; one made here has.
        if (madeAhead && job.size > 0 && control.progress)
            control.progress(job.size, job.size);
        round.pending.append({job.source, job.destination, QString()});
        if (plan.keepsRevisions)
            round.pendingNames.insert(job.destination);
        if (round.staged.isFull())
            placeStaged(round);
    } else if (!stopping()) {
        m_failures.append({job.source, destination, error.description});
    }
    if (round.filesTotal >= 0)
        m_host.setFilesProgress(int(++round.filesDone), int(round.filesTotal));
}

// Flushes the staged copies' data to the disk, then puts them in place. Where the flush
// fails, none of them is put in place: each fails, and the files they were to replace
// stay as they were.
void Run::placeStaged(CopyRound &round)
{
    if (round.staged.count() == 0)
        return;
    const RunError error = round.flush.flush();
    if (error.isError()) {
        round.staged.discardAll();
        for (FailedCopy &copy : round.pending) {
            copy.reason = error.description;
            m_failures.append(copy);
        }
    } else {
        round.staged.placeAll([&](qsizetype index, const QString &placedAt, const RunError &placement) {
            const FailedCopy &copy = round.pending.at(index);
            if (placement.isError()) {
                m_failures.append({copy.source, copy.destination, placement.description});
                return;
            }
            // Most copies land at their planned name: that text is kept once, not twice.
            const QString &landed = placedAt == copy.destination ? copy.destination : placedAt;
            round.copied.append({copy.source, landed, QString()});
            if (round.keepsRevisions)
                round.placed.insert(copy.destination, landed);
        });
    }
    round.pending.clear();
    round.pendingNames.clear();
}

// Made durable once per set: the copies of a finished set survive an unplugged disk. Data
// the disk failed to take leaves copies that may not be whole: they fail. True when the
// round's copies are on the disk (or there were none).
bool Run::finishRound(CopyRound &round)
{
    // A stopped run puts nothing more in place.
    if (stopping()) {
        round.staged.discardAll();
        round.pending.clear();
    }
    placeStaged(round);
    round.replaced.finish();
    if (round.copied.isEmpty())
        return true;
    const RunError error = round.flush.flush();
    settleCopies(round.copied, round.flush, !error.isError());
    if (!error.isError()) {
        m_files.copied += int(round.copied.size());
        return true;
    }
    for (FailedCopy &copy : round.copied) {
        copy.reason = error.description;
        m_failures.append(copy);
    }
    return false;
}

int Run::copyAll(SetPlan &plan)
{
    if (FolderHandle folder;
        plan.mayHoldTemporaries && !m_destinationFolders->open(plan.destinationFolder, folder).isError())
        removeStaleTemporaries(folder);
    if (!plan.refusal.isEmpty()) {
        for (const CopyJob &job : plan.jobs)
            m_failures.append({job.source, job.destination, plan.refusal});
        return Outcome::Success;
    }
    const DestinationFlush flush(plan.destinationFolder);
    CopyRound round(flush);
    startRound(round);
    copyJobs(plan, round);
    if (finishRound(round) && !stopping())
        retireOldRevisions(plan, round.copied);
    return stopping() ? Outcome::Cancelled : Outcome::Success;
}

} // namespace syncrun
