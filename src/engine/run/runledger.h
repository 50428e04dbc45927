#pragma once

#include "folderlisting.h"
#include "retentionstage.h"
#include "runresults.h"

// What a run found and did, set after set: the copies that failed, the sets left out, the
// files counted, what was not entered or not copied and the old revisions let go. The run's
// stages write here and nowhere else; the front ends read the outcome it fills.
class RunLedger
{
public:
    explicit RunLedger(SyncOutcome &outcome) : m_outcome(outcome) {}

    void fail(const QString &source, const QString &destination, const QString &reason)
    {
        m_outcome.failures.append({source, destination, reason});
    }
    // Copies made or planned that all fail for the same reason (a flush the disk refused).
    void failAll(QList<CopyResult> copies, const QString &reason)
    {
        for (CopyResult &copy : copies) {
            copy.reason = reason;
            copy.kind = CopyResult::Kind::Failed;
            m_outcome.failures.append(copy);
        }
    }
    void failAll(const QList<CopyJob> &jobs, const QString &reason)
    {
        for (const CopyJob &job : jobs)
            fail(job.source, job.destination, reason);
    }
    void skipSet(const SkippedSet &skipped) { m_outcome.skippedSets.append(skipped); }

    void countCopied(qsizetype count) { m_outcome.files.copied += int(count); }
    void countUnchanged(qsizetype count) { m_outcome.files.unchanged += int(count); }

    void leaveOut(const QString &folder, const QList<UncopiedEntry> &entries)
    {
        for (const UncopiedEntry &entry : entries)
            m_outcome.filesLeftOut.append({folder + entry.name, entry.kind});
    }
    void notEntered(const FolderLeftOut &folder) { m_outcome.notEntered.append(folder); }

    void noteRevisionRules(bool on) { m_outcome.revisionRules = m_outcome.revisionRules || on; }
    void retired(const RetentionResult &result)
    {
        m_outcome.removedRevisions.append(result.removed);
        m_outcome.failedRemovals.append(result.failures);
    }

    qsizetype failureCount() const { return m_outcome.failures.size(); }
    QString lastFailureReason() const
    {
        return m_outcome.failures.isEmpty() ? QString() : m_outcome.failures.last().reason;
    }

private:
    SyncOutcome &m_outcome;
};
