#pragma once

// The run over the sets, as the files of this folder share it: what a check says of its set
// and the run's state. Only the engine's run files include this.

#include "synchronizer.h"

#include "casecollisions.h"
#include "copysession.h"
#include "destinationdrive.h"
#include "destinationprobe.h"
#include "drivestatus.h"
#include "filenames.h"
#include "foldertraits.h"
#include "globals.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "retentionstage.h"
#include "runledger.h"
#include "setoverlap.h"
#include "shareddestinations.h"
#include "sideworker.h"
#include "sourcetree.h"
#include "syncplan.h"
#include "syncpreview.h"
#include "syncsources.h"
#include "treefolders.h"

#include <optional>

namespace syncrun {

// What a check says of its set: go on with it, leave it out (the run goes on with the next
// set), or end the run.
class SetVerdict
{
public:
    static SetVerdict goOn() { return SetVerdict(Kind::GoOn, Outcome::Success); }
    static SetVerdict leaveOut() { return SetVerdict(Kind::LeaveOut, Outcome::Success); }
    static SetVerdict endRun(RunEnd end) { return SetVerdict(Kind::EndRun, end); }

    bool goesOn() const { return m_kind == Kind::GoOn; }
    // How the set's processing ends when it does not go on.
    RunEnd end() const { return m_end; }

private:
    enum class Kind { GoOn, LeaveOut, EndRun };
    SetVerdict(Kind kind, RunEnd end) : m_kind(kind), m_end(end) {}

    Kind m_kind;
    RunEnd m_end;
};

// One run over the sets. A set's processing ends with Outcome::Success when the run goes on
// with the next set (the set done or left out), with any other end when the run ends.
class Run
{
public:
    Run(const QList<SyncSet> &sets, const SettingsRecord &settings, SyncHost &host,
        const std::atomic<bool> *stopNow, SyncOutcome &outcome, SyncPreview *preview, const RunState *history)
        : m_settings(settings), m_host(host), m_stopNow(stopNow), m_ledger(outcome), m_preview(preview),
          m_history(history), m_probes(preview == nullptr), m_written(sets)
    {}

    RunEnd processSet(int number, const SyncSet &set);
    bool stopping() const { return m_stopNow && m_stopNow->load(); }
    // What the last set processed showed, given how it ended and how many of its copies
    // failed.
    SetRunFacts factsOf(const SyncSet &set, const RunEnd &end, qsizetype failures) const;

private:
    SetVerdict checkSource(int number, const SyncSet &set, QList<ListedFile> &listing,
                           RunError &listingError);
    SetVerdict checkDrive(const SyncSet &set, const QString &destination);
    SetVerdict checkSameDrive(const SyncSet &set, const QString &destination);
    SetVerdict checkSpace(const SyncSet &set, const QString &destination, qint64 spaceNeeded);
    SetPlan planFolder(int number, const SyncSet &set, const QString &destination,
                       const QList<ListedFile> &chosen, const DestinationFolder &held, const QString &probed);
    SetPlan planSourceFolder(int number, const SyncSet &set, const QString &destination,
                             QList<ListedFile> listing);
    RunEnd copyPlan(const SyncSet &set, SetPlan &plan);
    void leaveOutUnchangedFile(SetPlan &plan);
    RunEnd copyAll(SetPlan &plan);
    CopySessionContext sessionContext();
    RunEnd processTree(int number, const SyncSet &set, const QString &destination, QList<ListedFile> listing);
    bool planTreeFolder(int number, const SyncSet &set, const QString &destination, TreeFolder &folder,
                        TreeFolders &folders, SideWorker &side);
    RunEnd showTree(TreeFolders &folders);
    RunEnd copyTree(const QString &destination, TreeFolders &folders);
    void retireTreeRevisions(const QString &destination, TreeFolders &folders,
                             const QList<CopyResult> &copied);
    void failFolder(const SyncSet &set, const QString &destination, const FolderLeftOut &folder);
    void copyUnsettledAgain(SetPlan &plan) const;
    void refuseFilesTooLarge(SetPlan &plan, const QString &probed);
    RunEnd showPlan(const SetPlan &plan);
    void retireOldRevisions(const SetPlan &plan, const QList<CopyResult> &made);
    bool ask(const QString &question);
    // A question nobody answered leaves out its set only; a No ends the run.
    SetVerdict declined(Outcome outcome) const
    {
        return m_setSkipped ? SetVerdict::leaveOut() : SetVerdict::endRun(outcome);
    }

    const SettingsRecord &m_settings;
    SyncHost &m_host;
    const std::atomic<bool> *m_stopNow;
    RunLedger m_ledger;
    SyncPreview *m_preview;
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
