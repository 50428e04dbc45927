#pragma once

// The run over the sets, as the files of this folder share it: the copy round of one set
// and the run's state. Only the engine's run files include this.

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

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace syncrun {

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

} // namespace syncrun
