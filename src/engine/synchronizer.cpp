#include "synchronizer.h"

#include "casecollisions.h"
#include "copiesahead.h"
#include "destinationdrive.h"
#include "destinationflush.h"
#include "destinationprobe.h"
#include "drivestatus.h"
#include "filecopier.h"
#include "filenames.h"
#include "foldertraits.h"
#include "globals.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "outcome.h"
#include "retentionstage.h"
#include "setoverlap.h"
#include "shareddestinations.h"
#include "sourcetree.h"
#include "stagedcopies.h"
#include "syncplan.h"
#include "syncpreview.h"
#include "syncsources.h"
#include "treefolders.h"
#include "unsettledcopies.h"

#include <cmath>
#include <future>
#include <optional>
#include <utility>

namespace {

QString haltQuestion(const QString &sentence, const QString &path)
{
    return sentence + QStringLiteral("\r\n\r\n[") + path +
           QStringLiteral("]\r\n\r\nContinue with synchronization?");
}

QString sourceQuestion(const QString &source)
{
    return haltQuestion(
        QStringLiteral("Synchronization was halted because the following source file cannot be found."),
        source);
}

QString destinationQuestion(const QString &destination)
{
    return haltQuestion(
        QStringLiteral("Synchronization was halted because the following destination disk could "
                       "not be located. Please ensure that the disk is properly inserted into the "
                       "drive."),
        destination);
}

QString spaceQuestion(const QString &destination)
{
    return haltQuestion(
        QStringLiteral("Synchronization was halted because the following destination disk does "
                       "not have enough available space."),
        destination);
}

QString driveErrorQuestion()
{
    return QStringLiteral(
        "An unexpected error occured while synchronizing [getDiskDriveStatus]. It may be possible "
        "to continue normally.");
}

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

// The copies of one set as they are made: the copier's settings, the files they replaced,
// and every copy made (each source and where it landed), should the flush fail.
struct CopyRound {
    explicit CopyRound(const DestinationFlush &destinationFlush) : flush(destinationFlush) {}

    const DestinationFlush &flush;
    CopyControl control;
    ReplacedFiles replaced;
    QString placedAt;
    QList<FailedCopy> copied;
    // Copies written but not yet in place, and for each its source and planned name.
    StagedCopies staged;
    FolderTraits folderTraits;
    std::unique_ptr<CopiesAhead> ahead; // made when the first small files come
    QList<FailedCopy> pending;
    QSet<QString> pendingNames;
    bool keepsRevisions = false;    // the set's copies keep numbered revisions
    QHash<QString, QString> placed; // where each planned revision name ended up (with revisions)
    // For a set that includes subfolders: files done of the files to copy (-1: not told).
    qsizetype filesDone = 0;
    qsizetype filesTotal = -1;
};

// One run over the sets. A step that ends the run gives the outcome, one that ends only its
// set gives Outcome::Success; std::nullopt goes on.
class Run
{
public:
    Run(const QList<SyncSet> &sets, const SettingsRecord &settings, SyncHost &host,
        const std::atomic<bool> *stopNow, SyncOutcome &outcome, SyncPreview *preview, const RunState *history)
        : m_settings(settings), m_host(host), m_stopNow(stopNow), m_failures(outcome.failures),
          m_skipped(outcome.skippedSets), m_files(outcome.files), m_preview(preview), m_outcome(outcome),
          m_history(history), m_probes(preview == nullptr), m_written(sets)
    {}

    int processSet(int number, const SyncSet &set);
    bool stopping() const { return m_stopNow && m_stopNow->load(); }
    // What the last set processed showed, given the code it ended with and how many of its
    // copies failed.
    SetRunFacts factsOf(const SyncSet &set, int code, qsizetype failures) const;

private:
    std::optional<int> checkSource(int number, const SyncSet &set, QList<ListedFile> &listing,
                                   RunError &listingError);
    std::optional<int> checkDrive(const SyncSet &set, const QString &destination);
    std::optional<int> checkSameDrive(const SyncSet &set, const QString &destination);
    std::optional<int> checkSpace(const SyncSet &set, const QString &destination, qint64 spaceNeeded);
    SetPlan planFolder(int number, const SyncSet &set, const QString &destination,
                       const QList<ListedFile> &chosen, const DestinationFolder &held, const QString &probed);
    void leaveOutUnchangedFile(SetPlan &plan);
    int copyAll(SetPlan &plan);
    void startRound(CopyRound &round);
    void copyJobs(SetPlan &plan, CopyRound &round);
    void copyJob(SetPlan &plan, CopyRound &round, const CopyJob &job, const qsizetype *aheadIndex);
    void placeStaged(CopyRound &round);
    bool finishRound(CopyRound &round);
    int processTree(int number, const SyncSet &set, const QString &destination, QList<ListedFile> listing);
    bool planTreeFolder(int number, const SyncSet &set, const QString &destination, TreeFolder &folder,
                        TreeFolders &folders);
    int showTree(TreeFolders &folders);
    int copyTree(const QString &destination, TreeFolders &folders);
    void retireTreeRevisions(const QString &destination, TreeFolders &folders,
                             const QList<FailedCopy> &copied);
    void failFolder(const SyncSet &set, const QString &destination, const FolderLeftOut &folder);
    void copyUnsettledAgain(SetPlan &plan) const;
    void refuseFilesTooLarge(SetPlan &plan, const QString &probed);
    void settleCopies(const QList<FailedCopy> &copied, const DestinationFlush &flush, bool flushed);
    int showPlan(const SetPlan &plan);
    void retireOldRevisions(const SetPlan &plan, const QList<FailedCopy> &made);
    bool ask(const QString &question);
    void tellLeftOut(const QString &folder, const QList<UncopiedEntry> &entries)
    {
        for (const UncopiedEntry &entry : entries)
            m_outcome.filesLeftOut.append({folder + entry.name, entry.kind});
    }
    // A question nobody answered leaves out its set only; a No ends the run with code.
    int declined(int code) const { return m_setSkipped ? Outcome::Success : code; }
    void fail(const CopyJob &job, const QString &reason)
    {
        m_failures.append({job.source, job.destination, reason});
    }

    const SettingsRecord &m_settings;
    SyncHost &m_host;
    const std::atomic<bool> *m_stopNow;
    QList<FailedCopy> &m_failures;
    QList<SkippedSet> &m_skipped;
    FileCounts &m_files;
    SyncPreview *m_preview;
    SyncOutcome &m_outcome;
    const RunState *m_history;
    RetentionRules m_rules;
    bool m_asked = false;
    UnsettledCopies m_unsettled;
    DestinationProbes m_probes;
    SharedDestinations m_written;
    bool m_setSkipped = false; // the set being processed was left out
    int m_setNumber = 0;       // the set being processed, counted from 1
    QString m_setSource;
    QString m_endReason;             // why the set being processed ended the run or was left out
    QString m_refusal;               // why none of the set's files may be written
    FileSystemIdentity m_fileSystem; // the destination's, as found by this run
    // The set's folders, reached from its top folders: nothing below them through a link.
    std::optional<SetFolders> m_sourceFolders;
    std::optional<SetFolders> m_destinationFolders;
    QList<UncopiedEntry> m_topLeftOut; // of the set's source folder
};

QString folderOfDestination(const QString &destination)
{
    return destination.left(destination.lastIndexOf(QLatin1Char('/')) + 1);
}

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

bool Run::ask(const QString &question)
{
    m_asked = true;
    const WarningAnswer answer = m_host.answerWarning(question);
    if (answer != WarningAnswer::Yes)
        m_endReason = question.section(QStringLiteral("\r\n"), 0, 0);
    if (answer == WarningAnswer::Unanswered) {
        // The question names the path it is about.
        const QString asked = QString(question)
                                  .remove(QStringLiteral("\r\n\r\nContinue with synchronization?"))
                                  .replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
        m_skipped.append({m_setNumber, m_setSource, asked, true});
        m_endReason = QStringLiteral("Skipped: nobody answered in time - ") + m_endReason;
        m_setSkipped = true;
    }
    return answer == WarningAnswer::Yes;
}

SetRunFacts Run::factsOf(const SyncSet &set, int code, qsizetype failures) const
{
    SetRunFacts facts{set.source, set.destination, false, QString(), {}};
    if (failures > 0) {
        facts.failureReason =
            QStringLiteral("%1 file(s) not copied: %2").arg(failures).arg(m_failures.last().reason);
    } else if (m_setSkipped) {
        facts.failureReason = m_endReason;
    } else if (code == Outcome::Success) {
        facts.complete = true;
        facts.fileSystem = m_fileSystem;
    } else if (code != Outcome::Cancelled) {
        facts.failureReason = m_endReason.isEmpty() ? QStringLiteral("Error %1").arg(code) : m_endReason;
    }
    return facts;
}

std::optional<int> Run::checkSource(int number, const SyncSet &set, QList<ListedFile> &listing,
                                    RunError &listingError)
{
    bool exists = false;
    if (namesFolder(set.source)) {
        listingError = listSourceFolder(set.source, listing, &m_topLeftOut);
        // A tree's files may all lie in its subfolders.
        exists = !listingError.isError() &&
                 (holdsNormalFile(listing) || (set.includeSubfolders && holdsSubfolder(set.source)));
    } else {
        exists = existsAsNormalFile(set.source);
    }
    if (exists || !m_settings.warnSourceNotFound)
        return std::nullopt;
    if (!ask(sourceQuestion(set.source)))
        return declined(Outcome::WarningDeclined);
    // Going on means going on with the other sets: a source still not there when the user
    // answers leaves its set out, and the run tells so at its end.
    RunError missing;
    if (namesFolder(set.source)) {
        missing = listingError = listSourceFolder(set.source, listing, &m_topLeftOut);
        m_asked = false; // listed after the answer already
    } else {
        qint64 size = 0;
        missing = regularFileSize(set.source, size);
    }
    if (!missing.isError())
        return std::nullopt;
    m_skipped.append({number, set.source, missing.description});
    m_endReason = QStringLiteral("Skipped: the source cannot be found (%1)").arg(missing.description);
    m_setSkipped = true;
    return Outcome::Success;
}

std::optional<int> Run::checkDrive(const SyncSet &set, const QString &destination)
{
    const int status = getDiskDriveStatus(destination);
    if (status == -1) {
        m_endReason = QStringLiteral("The destination names no drive");
        return Outcome::DriveMissing;
    }
    if (status == 1) {
        if (m_settings.warnDestinationNotFound && !ask(destinationQuestion(set.destination)))
            return declined(Outcome::WarningDeclined);
    } else if (status != 0 && !ask(driveErrorQuestion())) {
        return declined(Outcome::DriveCheckDeclined);
    } else if (status == 0) {
        return checkSameDrive(set, destination);
    }
    return std::nullopt;
}

// A destination folder that exists may still not be on the set's disk: the empty mount
// point of a disk that is not plugged in lies on the system disk. It counts as a disk that
// could not be located; Yes to the question means the user moved the destination, and its
// new file system is remembered after the next complete copy.
std::optional<int> Run::checkSameDrive(const SyncSet &set, const QString &destination)
{
    const QString folder = folderOfDestination(destination);
    m_fileSystem = fileSystemIdentityOf(folder);
    const SetHistory *history = m_history ? m_history->findSet(set.source, set.destination) : nullptr;
    const QString mismatch =
        destinationDriveMismatch(folder, history ? history->fileSystem : FileSystemIdentity(), m_fileSystem,
                                 unmountedFstabMountPoint(folder));
    if (mismatch.isEmpty())
        return std::nullopt;
    if (!m_settings.warnDestinationNotFound) {
        m_refusal = mismatch;
    } else if (!ask(destinationQuestion(set.destination))) {
        if (!m_setSkipped)
            m_endReason = mismatch;
        return declined(Outcome::WarningDeclined);
    } else if (m_host.answersYesByItself()) {
        // Only a person can tell that the destination was really moved.
        m_refusal =
            mismatch + QStringLiteral("; a Yes given in advance does not confirm a moved destination");
    }
    return std::nullopt;
}

std::optional<int> Run::checkSpace(const SyncSet &set, const QString &destination, qint64 spaceNeeded)
{
    const qint64 free = freeDiskBytes(destination);
    if (free < spaceNeeded && m_settings.warnDestinationFull && !ask(spaceQuestion(set.destination)))
        return declined(Outcome::WarningDeclined);
    return std::nullopt;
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
    m_sourceFolders.emplace(folderSource ? set.source : folderOfDestination(set.source));
    m_destinationFolders.emplace(folderSource ? folderSetDestination(set.destination)
                                              : folderOfDestination(set.destination));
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

void Run::failFolder(const SyncSet &set, const QString &destination, const FolderLeftOut &folder)
{
    m_failures.append({set.source + folder.path, destination + folder.path, folder.reason});
}

// A set that includes subfolders: the whole tree is planned folder by folder as a set of
// its own (so that every rule of a set holds in each folder), then checked for room, then
// copied, then flushed once.
int Run::processTree(int number, const SyncSet &set, const QString &destination, QList<ListedFile> listing)
{
    SourceTreeWalk walk(
        set.source, folderPatternsOf(set.exclusionFilters), std::move(listing),
        [this, &destination] { return m_probes.traitsOf(destination).ignoresCase; }, &*m_sourceFolders);
    // Inclusion patterns count only where no exclusion list is in use, as for the files.
    TreeFolders folders(set.exclusionFilters.value(0).isEmpty() && !set.inclusionFilters.value(0).isEmpty());
    TreeFolder folder;
    while (walk.next(folder)) {
        for (const FolderLeftOut &refused : walk.takeRefused())
            failFolder(set, destination, refused);
        if (stopping())
            return Outcome::Cancelled;
        tellLeftOut(set.source + folder.relative, folder.leftOut);
        if (folder.error.isError())
            failFolder(
                set, destination,
                {folder.relative, QStringLiteral("The folder cannot be read: ") + folder.error.description});
        else
            planTreeFolder(number, set, destination, folder, folders);
    }
    for (const FolderLeftOut &refused : walk.takeRefused())
        failFolder(set, destination, refused);
    for (const FolderLeftOut &skipped : walk.notEntered())
        m_outcome.notEntered.append({set.source + skipped.path, skipped.reason});
    folders.settle();
    if (m_preview)
        return showTree(folders);
    if (folders.jobCount() == 0 && !folders.foldersToMake()) {
        for (TreeFolders::Entry &entry : folders.entries())
            retireOldRevisions(entry.plan, {});
        return Outcome::Success;
    }
    if (const auto end =
            folders.jobCount() > 0 ? checkSpace(set, destination, folders.spaceNeeded()) : std::nullopt)
        return *end;
    if (stopping())
        return Outcome::Cancelled;
    return copyTree(destination, folders);
}

bool Run::planTreeFolder(int number, const SyncSet &set, const QString &destination, TreeFolder &folder,
                         TreeFolders &folders)
{
    SyncSet folderSet = set;
    folderSet.source = set.source + folder.relative;
    const QString destinationFolder = destination + folder.relative;
    QList<ListedFile> chosen = filterListing(folder.files, set.inclusionFilters, set.exclusionFilters);
    folder.files.clear();
    sizeListedFiles(folderSet.source, chosen, &*m_sourceFolders);
    FolderHandle held;
    const RunError opened = m_destinationFolders->open(destinationFolder, held);
    const bool missing = !folder.relative.isEmpty() && opened.number == ErrorNumber::PathNotFound;
    // A link standing where the folder's copy goes is never written through.
    if (opened.isError() && !missing && !folder.relative.isEmpty()) {
        for (const ListedFile &file : std::as_const(chosen))
            m_failures.append(
                {folderSet.source + file.name, destinationFolder + file.name, opened.description});
        if (chosen.isEmpty())
            failFolder(set, destination, {folder.relative, opened.description});
        return false;
    }
    SetPlan plan = planFolder(
        number, folderSet, destinationFolder, chosen,
        missing ? DestinationFolder()
                : readDestinationFolder(destinationFolder, expectedFilesLike(chosen), &*m_destinationFolders),
        destination);
    plan.folderToBeMade = missing;
    copyUnsettledAgain(plan);
    refuseFilesTooLarge(plan, destination);
    m_written.claim(plan, number);
    m_files.unchanged += int(plan.unchanged.size() + plan.unchangedNotListed);
    // What stays unchanged is only counted, unless a dry run shows it or rules for old
    // revisions need it: a tree can hold far more files than a run copies.
    if (!m_preview && !m_rules.isOn()) {
        // A folder that is there and gets nothing needs no plan at all.
        if (plan.jobs.isEmpty() && !missing)
            return true;
        plan.unchanged = QList<CopyJob>();
        plan.destinationListing = DestinationFolder();
    }
    folders.add(folder.relative, folderSet.source, std::move(plan), missing);
    return true;
}

int Run::showTree(TreeFolders &folders)
{
    bool shown = false;
    for (TreeFolders::Entry &entry : folders.entries()) {
        if (entry.plan.jobs.isEmpty() && entry.plan.unchanged.isEmpty() &&
            (shown || !entry.relative.isEmpty()))
            continue;
        showPlan(entry.plan);
        shown = true;
    }
    return Outcome::Success;
}

int Run::copyTree(const QString &destination, TreeFolders &folders)
{
    const DestinationFlush flush(destination);
    CopyRound round(flush);
    startRound(round);
    round.filesTotal = folders.jobCount();
    m_host.setFilesProgress(0, int(round.filesTotal));
    for (TreeFolders::Entry &entry : folders.entries()) {
        if (stopping())
            break;
        const QString folder = destination + entry.relative;
        if (folders.isBelowFailedFolder(entry))
            continue;
        if (entry.make) {
            if (const RunError error = makeDestinationFolder(folder, entry.mode, &*m_destinationFolders);
                error.isError()) {
                m_failures.append({entry.sourceFolder, folder, error.description});
                folders.failFolder(entry);
                continue;
            }
        } else if (FolderHandle held; !entry.plan.jobs.isEmpty() && entry.plan.mayHoldTemporaries &&
                                      !m_destinationFolders->open(folder, held).isError()) {
            removeStaleTemporaries(held);
        }
        if (!entry.plan.refusal.isEmpty()) {
            for (const CopyJob &job : std::as_const(entry.plan.jobs))
                fail(job, entry.plan.refusal);
            continue;
        }
        copyJobs(entry.plan, round);
    }
    // The folders' times last, as every copy put into a folder changes its time.
    if (!stopping()) {
        placeStaged(round);
        folders.setFolderTimes(destination, &*m_destinationFolders);
    }
    if (finishRound(round) && !stopping())
        retireTreeRevisions(destination, folders, round.copied);
    return stopping() ? Outcome::Cancelled : Outcome::Success;
}

// The copies of a tree are made folder by folder, so each folder's copies stand together.
void Run::retireTreeRevisions(const QString &destination, TreeFolders &folders,
                              const QList<FailedCopy> &copied)
{
    qsizetype next = 0;
    for (TreeFolders::Entry &entry : folders.entries()) {
        const QString folder = destination + entry.relative;
        const qsizetype first = next;
        while (next < copied.size() && folderOfDestination(copied.at(next).destination) == folder)
            ++next;
        if (!folders.isBelowFailedFolder(entry))
            retireOldRevisions(entry.plan, copied.mid(first, next - first));
    }
}

} // namespace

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
