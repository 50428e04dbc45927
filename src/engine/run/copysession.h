#pragma once

#include "copiesahead.h"
#include "destinationflush.h"
#include "filecopier.h"
#include "foldertraits.h"
#include "openfolder.h"
#include "replacedfiles.h"
#include "runledger.h"
#include "stagedcopies.h"
#include "synchost.h"
#include "syncplan.h"
#include "unsettledcopies.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>

// Where a copy session reads and writes, whom it tells, and what it may not outlive.
struct CopySessionContext {
    SyncHost &host;
    RunLedger &ledger;
    const std::atomic<bool> *stopNow;
    SetFolders &sourceFolders;
    SetFolders &destinationFolders;
    UnsettledCopies &unsettled; // copies of earlier runs whose flush failed
};

// The copies of one set (or of one tree) as they are made: written under hidden names,
// flushed in batches, put in place, then flushed once more for the whole set and settled.
// A copy takes its name only after its bytes are on the disk.
class CopySession
{
public:
    // destination: a folder on the file system the copies go to, flushed as a whole.
    CopySession(const QString &destination, const CopySessionContext &context);

    // For a tree: how many files the session is to copy, told as progress as they go.
    void countFiles(qsizetype total);
    // The plan's copies in their order, until the run is stopped.
    void copyJobs(SetPlan &plan);
    // Flushes the copies written so far and puts them in place (before a folder's time is set).
    void placeStaged();
    // Puts the last copies in place and makes the session's copies durable. True when they
    // are on the disk (or there were none); else each of them has failed.
    bool finish();
    // The copies in place, each source with where it landed.
    const QList<CopyResult> &copied() const { return m_copied; }

private:
    bool stopping() const { return m_context.stopNow && m_context.stopNow->load(); }
    void copyJob(SetPlan &plan, const CopyJob &job, const qsizetype *aheadIndex);
    void settle(bool flushed);

    CopySessionContext m_context;
    const DestinationFlush m_flush;
    CopyControl m_control;
    ReplacedFiles m_replaced;
    QString m_placedAt;
    QList<CopyResult> m_copied;
    // Copies written but not yet in place, and for each its source and planned name.
    StagedCopies m_staged;
    FolderTraits m_folderTraits;
    std::unique_ptr<CopiesAhead> m_ahead; // made when the first small files come
    QList<CopyResult> m_pending;
    QSet<QString> m_pendingNames;
    bool m_keepsRevisions = false;    // the set's copies keep numbered revisions
    QHash<QString, QString> m_placed; // where each planned revision name ended up (with revisions)
    // For a tree: files done of the files to copy (-1: not told).
    qsizetype m_filesDone = 0;
    qsizetype m_filesTotal = -1;
};
