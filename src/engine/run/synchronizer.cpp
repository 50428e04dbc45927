#include "run.h"

#include "settingsrecord.h"

#include <cmath>
#include <future>
#include <optional>
#include <utility>

namespace syncrun {

namespace {

QString fileTooLargeText(qint64 largest, const QString &destination)
{
    return QStringLiteral("the file system of the destination holds no file larger than %1 bytes: %2")
        .arg(largest)
        .arg(destination);
}

} // namespace

// A file source is left out when its destination is the same already.
void Run::leaveOutUnchangedFile(SetPlan &plan)
{
    const CopyJob &job = plan.jobs.first();
    const ChangeRule rule{m_probes.traitsOf(plan.destinationFolder).times};
    if (!isUnchangedFile(job.source, job.destination, rule))
        return;
    plan.unchanged = plan.jobs;
    plan.jobs.clear();
}

// The destination's file system is tried only where it matters: to compare copies, to
// tell apart names that differ only in letter case, and in a dry run (which writes
// nothing) to foresee the revision names and the names refused that the real run meets.
// probed: the folder whose file system is tried (a folder the run has still to make
// cannot be).
SetPlan Run::planFolder(int number, const SyncSet &set, const QString &destination,
                        const QList<ListedFile> &chosen, const DestinationFolder &held, const QString &probed)
{
    const bool needed =
        m_settings.copyChangedOnly || m_preview || (!set.saveRevisions && !caseTwins(chosen).isEmpty());
    const DestinationTraits traits = needed ? m_probes.traitsOf(probed) : DestinationTraits();
    const ChangeRule rule{traits.times};
    // Files left out are only counted unless a dry run shows them, rules for old revisions
    // keep them, copies of earlier runs may have to be made again or a later set may write
    // into the same folder.
    const bool listUnchanged =
        m_preview || m_rules.isOn() || !m_unsettled.isEmpty() || m_written.records(destination, number);
    return planFolderSet(set, destination, chosen, held, m_settings.copyChangedOnly ? &rule : nullptr,
                         traits.ignoresCase, listUnchanged);
}

// A file larger than the destination's file system holds fails before its copy is tried
// (FAT's drivers refuse it only once 4 GiB are written), and needs no room there. Only a
// plan holding such a file asks the destination.
void Run::refuseFilesTooLarge(SetPlan &plan, const QString &probed)
{
    const auto tooLargeForAny = [](const CopyJob &job) { return job.size > FatLargestFile; };
    if (std::none_of(plan.jobs.cbegin(), plan.jobs.cend(), tooLargeForAny))
        return;
    const qint64 largest = m_probes.traitsOf(probed).largestFile;
    for (CopyJob &job : plan.jobs) {
        if (job.size <= largest || !job.refusal.isEmpty())
            continue;
        job.refusal = fileTooLargeText(largest, job.destination);
        plan.spaceNeeded -= job.size;
        qint64 replaced = 0;
        if (!plan.keepsRevisions && job.destinationListed &&
            !regularFileSize(job.destination, replaced).isError())
            plan.spaceNeeded += replaced;
    }
}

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

RunEnd Run::processSet(int number, const SyncSet &set)
{
    m_asked = false;
    m_rules = retentionRulesOf(set);
    m_ledger.noteRevisionRules(m_rules.isOn());
    m_endReason.clear();
    m_setSkipped = false;
    m_setNumber = number;
    m_setSource = set.source;
    m_refusal.clear();
    m_fileSystem = FileSystemIdentity();
    if (m_preview)
        m_preview->beginSet(number, set);
    const bool folderSource = namesFolder(set.source);
    m_sourceFolders.emplace(folderSource ? set.source : folderOf(set.source));
    m_destinationFolders.emplace(folderSource ? folderSetDestination(set.destination)
                                              : folderOf(set.destination));
    if (folderSource) {
        const QString overlap =
            folderOverlapReason(set.source, folderSetDestination(set.destination), set.includeSubfolders);
        if (!overlap.isEmpty()) {
            m_ledger.fail(set.source, set.destination, overlap);
            return Outcome::Success;
        }
    }
    QList<ListedFile> listing;
    RunError listingError;
    if (const SetVerdict verdict = checkSource(number, set, listing, listingError); !verdict.goesOn())
        return verdict.end();
    const QString destination = folderSource ? folderSetDestination(set.destination) : set.destination;
    if (const SetVerdict verdict = checkDrive(set, destination); !verdict.goesOn())
        return verdict.end();
    if (stopping())
        return Outcome::Cancelled;
    if (!m_refusal.isEmpty()) {
        m_ledger.fail(set.source, set.destination, m_refusal);
        return Outcome::Success;
    }
    // The chosen folders are taken as they are once the questions are answered (a drive
    // may have been plugged in meanwhile): a link put in their place later is not followed.
    m_sourceFolders->holdTop();
    m_destinationFolders->holdTop();

    SetPlan plan;
    if (folderSource) {
        // The folder may have changed while a question waited for its answer.
        if (m_asked)
            listingError = listSourceFolder(set.source, listing, &m_topLeftOut);
        if (listingError.isError()) {
            m_host.reportError(listingError);
            return RunEnd::failed(listingError.number);
        }
        m_ledger.leaveOut(set.source, m_topLeftOut);
        if (set.includeSubfolders)
            return processTree(number, set, destination, std::move(listing));
        plan = planSourceFolder(number, set, destination, std::move(listing));
    } else if (const RunError error = planFileSet(set, plan); error.isError()) {
        m_host.reportError(error);
        return RunEnd::failed(error.number);
    } else if (m_settings.copyChangedOnly) {
        leaveOutUnchangedFile(plan);
    }
    return copyPlan(set, plan);
}

// A folder set without subfolders: its files chosen by the filters, and both folders asked
// about each of them.
SetPlan Run::planSourceFolder(int number, const SyncSet &set, const QString &destination,
                              QList<ListedFile> listing)
{
    // The listing goes as soon as it is filtered.
    QList<ListedFile> chosen = filterListing(std::move(listing), set.inclusionFilters, set.exclusionFilters);
    // The destination on a thread of its own, so that the two sets of answers are waited
    // for at the same time.
    std::future<DestinationFolder> existing =
        std::async(std::launch::async, readDestinationFolder, destination, expectedFilesLike(chosen),
                   &*m_destinationFolders);
    sizeListedFiles(set.source, chosen);
    const DestinationFolder held = existing.get();
    return planFolder(number, set, destination, chosen, held, destination);
}

// A planned folder or file set: checked for room, then copied (or shown, in a dry run).
RunEnd Run::copyPlan(const SyncSet &set, SetPlan &plan)
{
    const bool folderSource = namesFolder(set.source);
    copyUnsettledAgain(plan);
    refuseFilesTooLarge(plan, folderSource ? folderSetDestination(set.destination) : plan.destinationFolder);
    m_written.claim(plan, m_setNumber);
    m_ledger.countUnchanged(plan.unchanged.size() + plan.unchangedNotListed);
    if (plan.jobs.isEmpty()) {
        if (m_preview)
            return showPlan(plan);
        retireOldRevisions(plan, {});
        return Outcome::Success;
    }
    // Copies that cannot even be tried need no room.
    if (plan.refusal.isEmpty()) {
        if (const SetVerdict verdict = checkSpace(set, plan.jobs.first().destination, plan.spaceNeeded);
            !verdict.goesOn())
            return verdict.end();
    }
    if (stopping())
        return Outcome::Cancelled;
    return m_preview ? showPlan(plan) : copyAll(plan);
}

CopySessionContext Run::sessionContext()
{
    return {m_host, m_ledger, m_stopNow, *m_sourceFolders, *m_destinationFolders, m_unsettled};
}

RunEnd Run::copyAll(SetPlan &plan)
{
    if (FolderHandle folder;
        plan.mayHoldTemporaries && !m_destinationFolders->open(plan.destinationFolder, folder).isError())
        removeStaleTemporaries(folder);
    if (!plan.refusal.isEmpty()) {
        m_ledger.failAll(plan.jobs, plan.refusal);
        return Outcome::Success;
    }
    CopySession session(plan.destinationFolder, sessionContext());
    session.copyJobs(plan);
    if (session.finish() && !stopping())
        retireOldRevisions(plan, session.copied());
    return stopping() ? Outcome::Cancelled : Outcome::Success;
}

RunEnd Run::showPlan(const SetPlan &plan)
{
    const QList<CopyResult> failures = foreseeFailures(plan);
    for (const CopyResult &failure : failures)
        m_ledger.fail(failure.source, failure.destination, failure.reason);
    m_ledger.countCopied(plan.jobs.size() - failures.size());
    m_preview->showPlan(plan, failures);
    retireOldRevisions(plan, copiesToMake(plan, failures));
    return Outcome::Success;
}

// Once a set's copies are in place and flushed, or for a dry run as if they were.
void Run::retireOldRevisions(const SetPlan &plan, const QList<CopyResult> &made)
{
    const RetentionResult result =
        retirePlanRevisions(plan, made, m_rules, m_preview ? RetentionMode::Foresee : RetentionMode::Remove,
                            m_stopNow, &*m_destinationFolders);
    m_ledger.retired(result);
    if (m_preview && m_rules.isOn())
        m_preview->showRemovals(result.removed);
}

} // namespace syncrun

using syncrun::Run;

QString percentCompletedText(qint64 done, qint64 total)
{
    const double percent = std::floor(double(done) / double(total) * 100.0);
    return QString::number(qint64(percent)) + QStringLiteral("% Completed.");
}

SyncOutcome synchronizeSets(const QList<SyncSet> &sets, const SettingsRecord &settings, SyncHost &host,
                            const std::atomic<bool> *stopNow, SyncPreview *preview, const RunState *history)
{
    SyncOutcome outcome;
    if (sets.isEmpty()) {
        outcome.end = Outcome::NoSets;
        return outcome;
    }
    const int count = int(sets.size());
    host.setProgressRange(count);
    outcome.changedOnly = settings.copyChangedOnly;
    Run run(sets, settings, host, stopNow, outcome, preview, history);
    for (int i = 0; i < count; ++i) {
        if (host.cancelRequested() || run.stopping()) {
            outcome.end = Outcome::Cancelled;
            return outcome;
        }
        const qsizetype failuresBefore = outcome.failures.size();
        const RunEnd end = run.processSet(i + 1, sets.at(i));
        // A dry run learns nothing about the copies.
        if (!preview)
            outcome.sets.append(run.factsOf(sets.at(i), end, outcome.failures.size() - failuresBefore));
        if (!end.goesOn()) {
            outcome.end = end;
            return outcome;
        }
        host.setProgressValue(i + 1);
        host.setPercentText(percentCompletedText(i + 1, count));
    }
    if (!outcome.failures.isEmpty() || !outcome.skippedSets.isEmpty())
        outcome.end = Outcome::FilesFailed;
    return outcome;
}
