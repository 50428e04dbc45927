#include "run.h"

#include <cmath>
#include <future>
#include <optional>
#include <utility>

namespace syncrun {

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

int Run::processSet(int number, const SyncSet &set)
{
    m_asked = false;
    m_rules = retentionRulesOf(set);
    m_outcome.revisionRules = m_outcome.revisionRules || m_rules.isOn();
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
            m_failures.append({set.source, set.destination, overlap});
            return Outcome::Success;
        }
    }
    QList<ListedFile> listing;
    RunError listingError;
    if (const auto end = checkSource(number, set, listing, listingError))
        return *end;
    const QString destination = folderSource ? folderSetDestination(set.destination) : set.destination;
    if (const auto end = checkDrive(set, destination))
        return *end;
    if (stopping())
        return Outcome::Cancelled;
    if (!m_refusal.isEmpty()) {
        m_failures.append({set.source, set.destination, m_refusal});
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
            return listingError.number;
        }
        tellLeftOut(set.source, m_topLeftOut);
        if (set.includeSubfolders)
            return processTree(number, set, destination, std::move(listing));
        // The listing goes as soon as it is filtered.
        QList<ListedFile> chosen =
            filterListing(std::exchange(listing, {}), set.inclusionFilters, set.exclusionFilters);
        // Both folders are asked about each file: the destination on a thread of its own,
        // so that the two sets of answers are waited for at the same time.
        std::future<DestinationFolder> existing =
            std::async(std::launch::async, readDestinationFolder, destination, expectedFilesLike(chosen),
                       &*m_destinationFolders);
        sizeListedFiles(set.source, chosen);
        const DestinationFolder held = existing.get();
        plan = planFolder(number, set, destination, chosen, held, destination);
    } else if (const RunError error = planFileSet(set, plan); error.isError()) {
        m_host.reportError(error);
        return error.number;
    } else if (m_settings.copyChangedOnly) {
        leaveOutUnchangedFile(plan);
    }
    copyUnsettledAgain(plan);
    refuseFilesTooLarge(plan, folderSource ? destination : plan.destinationFolder);
    m_written.claim(plan, number);
    m_files.unchanged += int(plan.unchanged.size() + plan.unchangedNotListed);
    if (plan.jobs.isEmpty()) {
        if (m_preview)
            return showPlan(plan);
        retireOldRevisions(plan, {});
        return Outcome::Success;
    }
    // Copies that cannot even be tried need no room.
    if (const auto end = plan.refusal.isEmpty()
                             ? checkSpace(set, plan.jobs.first().destination, plan.spaceNeeded)
                             : std::nullopt)
        return *end;
    if (stopping())
        return Outcome::Cancelled;
    return m_preview ? showPlan(plan) : copyAll(plan);
}

int Run::showPlan(const SetPlan &plan)
{
    const QList<FailedCopy> failures = foreseeFailures(plan);
    m_failures.append(failures);
    m_files.copied += int(plan.jobs.size() - failures.size());
    m_preview->showPlan(plan, failures);
    retireOldRevisions(plan, copiesToMake(plan, failures));
    return Outcome::Success;
}

// Once a set's copies are in place and flushed, or for a dry run as if they were.
void Run::retireOldRevisions(const SetPlan &plan, const QList<FailedCopy> &made)
{
    const RetentionResult result =
        retirePlanRevisions(plan, made, m_rules, m_preview ? RetentionMode::Foresee : RetentionMode::Remove,
                            m_stopNow, &*m_destinationFolders);
    m_outcome.removedRevisions.append(result.removed);
    m_outcome.failedRemovals.append(result.failures);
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
        outcome.code = Outcome::NoSets;
        return outcome;
    }
    const int count = int(sets.size());
    host.setProgressRange(count);
    outcome.changedOnly = settings.copyChangedOnly;
    Run run(sets, settings, host, stopNow, outcome, preview, history);
    for (int i = 0; i < count; ++i) {
        if (host.cancelRequested() || run.stopping()) {
            outcome.code = Outcome::Cancelled;
            return outcome;
        }
        const qsizetype failuresBefore = outcome.failures.size();
        const int code = run.processSet(i + 1, sets.at(i));
        // A dry run learns nothing about the copies.
        if (!preview)
            outcome.sets.append(run.factsOf(sets.at(i), code, outcome.failures.size() - failuresBefore));
        if (code != Outcome::Success) {
            outcome.code = code;
            return outcome;
        }
        host.setProgressValue(i + 1);
        host.setPercentText(percentCompletedText(i + 1, count));
    }
    if (!outcome.failures.isEmpty() || !outcome.skippedSets.isEmpty())
        outcome.code = Outcome::FilesFailed;
    return outcome;
}
