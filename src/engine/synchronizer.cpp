#include "synchronizer.h"

#include "destinationflush.h"
#include "drivestatus.h"
#include "filecopier.h"
#include "filenames.h"
#include "globals.h"
#include "nativepaths.h"
#include "syncplan.h"
#include "syncpreview.h"
#include "syncsources.h"
#include "unsettledcopies.h"

#include <cmath>
#include <future>
#include <optional>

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

QString percentText(int done, int total)
{
    const double percent = std::floor(double(done) / double(total) * 100.0);
    return QString::number(qint64(percent)) + QStringLiteral("% Completed.");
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

// One run over the sets. A step that ends the run gives the outcome, one that ends only its
// set gives Outcome::Success; std::nullopt goes on.
class Run
{
public:
    Run(const SettingsRecord &settings, SyncHost &host, const std::atomic<bool> *stopNow,
        SyncOutcome &outcome, SyncPreview *preview)
        : m_settings(settings), m_host(host), m_stopNow(stopNow), m_failures(outcome.failures),
          m_skipped(outcome.skippedSets), m_files(outcome.files), m_preview(preview)
    {}

    int processSet(int number, const SyncSet &set);
    bool stopping() const { return m_stopNow && m_stopNow->load(); }

private:
    std::optional<int> checkSource(int number, const SyncSet &set, QList<ListedFile> &listing,
                                   RunError &listingError);
    std::optional<int> checkDrive(const SyncSet &set, const QString &destination);
    std::optional<int> checkSpace(const SyncSet &set, const SetPlan &plan);
    int copyAll(SetPlan &plan);
    void copyUnsettledAgain(SetPlan &plan) const;
    void settleCopies(const QList<FailedCopy> &copied, const DestinationFlush &flush, bool flushed);
    int showPlan(const SetPlan &plan);
    bool ask(const QString &question);

    const SettingsRecord &m_settings;
    SyncHost &m_host;
    const std::atomic<bool> *m_stopNow;
    QList<FailedCopy> &m_failures;
    QList<SkippedSet> &m_skipped;
    FileCounts &m_files;
    SyncPreview *m_preview;
    bool m_asked = false;
    UnsettledCopies m_unsettled;
};

// A file source is left out when its destination is the same already.
void leaveOutUnchangedFile(SetPlan &plan)
{
    const CopyJob &job = plan.jobs.first();
    if (!isUnchangedFile(job.source, job.destination, changeRuleFor(plan.destinationFolder)))
        return;
    plan.unchanged = plan.jobs;
    plan.jobs.clear();
}

bool Run::ask(const QString &question)
{
    m_asked = true;
    return m_host.askWarning(question);
}

std::optional<int> Run::checkSource(int number, const SyncSet &set, QList<ListedFile> &listing,
                                    RunError &listingError)
{
    bool exists = false;
    if (namesFolder(set.source)) {
        listingError = listSourceFolder(set.source, listing);
        exists = !listingError.isError() && holdsNormalFile(listing);
    } else {
        exists = existsAsNormalFile(set.source);
    }
    if (exists || !m_settings.warnSourceNotFound)
        return std::nullopt;
    if (!ask(sourceQuestion(set.source)))
        return Outcome::WarningDeclined;
    // Going on means going on with the other sets: a source still not there when the user
    // answers leaves its set out, and the run tells so at its end.
    RunError missing;
    if (namesFolder(set.source)) {
        missing = listingError = listSourceFolder(set.source, listing);
        m_asked = false; // listed after the answer already
    } else {
        qint64 size = 0;
        missing = regularFileSize(set.source, size);
    }
    if (!missing.isError())
        return std::nullopt;
    m_skipped.append({number, set.source, missing.description});
    return Outcome::Success;
}

std::optional<int> Run::checkDrive(const SyncSet &set, const QString &destination)
{
    const int status = getDiskDriveStatus(destination);
    if (status == -1)
        return Outcome::DriveMissing;
    if (status == 1) {
        if (m_settings.warnDestinationNotFound && !ask(destinationQuestion(set.destination)))
            return Outcome::WarningDeclined;
    } else if (status != 0 && !ask(driveErrorQuestion())) {
        return Outcome::DriveCheckDeclined;
    }
    return std::nullopt;
}

std::optional<int> Run::checkSpace(const SyncSet &set, const SetPlan &plan)
{
    const qint64 free = freeDiskBytes(plan.jobs.first().destination);
    if (free < plan.spaceNeeded && m_settings.warnDestinationFull && !ask(spaceQuestion(set.destination)))
        return Outcome::WarningDeclined;
    return std::nullopt;
}

int Run::processSet(int number, const SyncSet &set)
{
    m_asked = false;
    if (m_preview)
        m_preview->beginSet(number, set);
    const bool folderSource = namesFolder(set.source);
    QList<ListedFile> listing;
    RunError listingError;
    if (const auto end = checkSource(number, set, listing, listingError))
        return *end;
    const QString destination = folderSource ? folderSetDestination(set.destination) : set.destination;
    if (const auto end = checkDrive(set, destination))
        return *end;
    if (stopping())
        return Outcome::Cancelled;

    SetPlan plan;
    if (folderSource) {
        // The folder may have changed while a question waited for its answer.
        if (m_asked)
            listingError = listSourceFolder(set.source, listing);
        if (listingError.isError()) {
            m_host.reportError(listingError);
            return listingError.number;
        }
        QList<ListedFile> chosen = filterListing(listing, set.inclusionFilters, set.exclusionFilters);
        // Both folders are asked about each file: the destination on a thread of its own,
        // so that the two sets of answers are waited for at the same time.
        std::future<DestinationFolder> existing =
            std::async(std::launch::async, readDestinationFolder, destination);
        sizeListedFiles(set.source, chosen);
        const std::optional<ChangeRule> rule =
            m_settings.copyChangedOnly ? std::optional(changeRuleFor(destination)) : std::nullopt;
        plan = planFolderSet(set, destination, chosen, existing.get(), rule ? &*rule : nullptr);
    } else if (const RunError error = planFileSet(set, plan); error.isError()) {
        m_host.reportError(error);
        return error.number;
    } else if (m_settings.copyChangedOnly) {
        leaveOutUnchangedFile(plan);
    }
    copyUnsettledAgain(plan);
    m_files.unchanged += int(plan.unchanged.size());
    if (plan.jobs.isEmpty())
        return m_preview ? showPlan(plan) : Outcome::Success;
    // Copies that cannot even be tried need no room.
    if (const auto end = plan.refusal.isEmpty() ? checkSpace(set, plan) : std::nullopt)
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
    return Outcome::Success;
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
        marked = !markCopyUnsettled(destination).isError() && marked;
    if (!marked || flush.flush().isError())
        m_unsettled.add(destinations);
}

int Run::copyAll(SetPlan &plan)
{
    removeStaleTemporaries(plan.destinationFolder);
    if (!plan.refusal.isEmpty()) {
        for (const CopyJob &job : plan.jobs)
            m_failures.append({job.source, job.destination, plan.refusal});
        return Outcome::Success;
    }
    const DestinationFlush flush(plan.destinationFolder);
    CopyControl control;
    control.abort = m_stopNow;
    control.progress = [this](qint64 done, qint64 total) { m_host.setCopyProgress(done, total); };
    ReplacedFiles replaced;
    control.replaced = &replaced;
    QString placedAt;
    control.placedAt = &placedAt;
    QList<FailedCopy> copied;       // every copy made, should the flush fail
    QHash<QString, QString> placed; // where each planned revision name ended up
    for (const CopyJob &job : plan.jobs) {
        m_host.setCurrentFile(displayedPath(job.source), displayedPath(job.destination));
        control.destinationWasAbsent = !job.destinationListed;
        control.neverReplace = false;
        control.nextName = nullptr;
        const QString destination =
            plan.keepsRevisions ? revisionCopyTarget(plan, job, placed, control) : job.destination;
        const RunError error = copyFile(job.source, destination, control);
        if (!error.isError()) {
            copied.append({job.source, placedAt, QString()});
            if (plan.keepsRevisions)
                placed.insert(job.destination, placedAt);
        } else if (!stopping()) {
            m_failures.append({job.source, destination, error.description});
        }
        if (stopping())
            break;
    }
    replaced.finish();
    // Made durable once per set: the copies of a finished set survive an unplugged disk.
    // Data the disk failed to take leaves copies that may not be whole.
    if (!copied.isEmpty()) {
        const RunError error = flush.flush();
        settleCopies(copied, flush, !error.isError());
        if (error.isError()) {
            for (FailedCopy &copy : copied) {
                copy.reason = error.description;
                m_failures.append(copy);
            }
        } else {
            m_files.copied += int(copied.size());
        }
    }
    return stopping() ? Outcome::Cancelled : Outcome::Success;
}

} // namespace

SyncOutcome synchronizeSets(const QList<SyncSet> &sets, const SettingsRecord &settings, SyncHost &host,
                            const std::atomic<bool> *stopNow, SyncPreview *preview)
{
    SyncOutcome outcome;
    if (sets.isEmpty()) {
        outcome.code = Outcome::NoSets;
        return outcome;
    }
    gCancelSync = false;
    const int count = int(sets.size());
    host.setProgressRange(count);
    outcome.changedOnly = settings.copyChangedOnly;
    Run run(settings, host, stopNow, outcome, preview);
    for (int i = 0; i < count; ++i) {
        if (host.cancelRequested() || run.stopping()) {
            outcome.code = Outcome::Cancelled;
            return outcome;
        }
        const int code = run.processSet(i + 1, sets.at(i));
        if (code != Outcome::Success) {
            outcome.code = code;
            return outcome;
        }
        host.setProgressValue(i + 1);
        host.setPercentText(percentText(i + 1, count));
    }
    if (!outcome.failures.isEmpty() || !outcome.skippedSets.isEmpty())
        outcome.code = Outcome::FilesFailed;
    return outcome;
}
