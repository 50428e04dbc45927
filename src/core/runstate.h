#pragma once

#include "runerror.h"
#include "syncset.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// How a run was started.
enum class RunTrigger { Button, Tray, Schedule, FolvexSync, DriveConnected, SourceChanged };
// In words, as the history keeps and shows it: "button", "tray", "schedule", "folvex-sync",
// "drive connected", "source changed".
QString triggerText(RunTrigger trigger);

// The file system a destination lay on, as learnt at a complete copy. Which of these tell two
// file systems apart, and when, is the destination check's business; fsid and device are
// kept for older records, but they change with every remount and so never decide alone.
struct FileSystemIdentity {
    QString uuid;       // the UUID (FAT and exFAT: the volume serial) its file system carries
    QString fsid;       // statfs f_fsid, in hex; empty when the file system gives none
    QString device;     // st_dev as "major:minor"
    QString type;       // the mount's file-system type
    QString mountPoint; // where it was mounted
    QString source;     // what it was mounted from: the image behind a loop device, or the
                        // source the mount table names (a share, "tmpfs"); empty in older records

    bool isKnown() const { return !uuid.isEmpty() || !fsid.isEmpty() || !device.isEmpty(); }
};

// What one run found out about one set. A set is complete when every file was copied or
// left alone as unchanged, and the flush that made the copies durable succeeded.
struct SetRunFacts {
    QString source;
    QString destination;
    bool complete = false;
    QString failureReason;         // empty when the set did not fail (complete, or cancelled)
    FileSystemIdentity fileSystem; // where a complete copy went
};

// What is kept about a set, known by what it copies (source and destination), not by its id.
struct SetHistory {
    QString source;
    QString destination;
    QDateTime firstSeen; // the first run that reached it
    QDateTime lastComplete;
    QDateTime lastFailure;
    QString failureReason;
    FileSystemIdentity fileSystem; // the destination's, at the last complete copy
};

struct RunHistoryEntry {
    QDateTime start;
    QDateTime end;
    RunTrigger trigger = RunTrigger::Button;
    int outcome = 0;
    int copied = 0;
    int unchanged = 0;
    int failed = 0;
    QStringList failedFiles;    // cut as the details of the errors box are
    int removed = 0;            // old revisions removed by the rules
    QStringList failedRemovals; // old revisions the rules let go of that could not be removed
    bool madeUp = false;        // a run that made up a missed scheduled one
    bool restore = false;       // copies back from a destination: copied counts the files restored
};

// How a run was started, as the history window's column and folvex-sync --status show it: the
// trigger in words, "schedule (made up a missed run)" for one that made up for the schedule.
QString startedByText(const RunHistoryEntry &run);

// The most runs kept.
constexpr int KeptRuns = 100;

struct RunState {
    QDateTime created;    // when the store was begun
    QDateTime nextDue;    // the next scheduled moment, kept while folvex runs
    QDate staleNoticeDay; // the day stale sets were last told about by a notification
    QList<SetHistory> sets;
    QList<RunHistoryEntry> runs; // newest first

    const SetHistory *findSet(const QString &source, const QString &destination) const;
    SetHistory &setFor(const QString &source, const QString &destination, const QDateTime &now);
    // Puts a run first, keeping KeptRuns, and the facts of the sets it reached. Every set of
    // the run is known from then on, reached or not, so that one never reached grows stale.
    void addRun(const RunHistoryEntry &run, const QList<SetRunFacts> &facts, const QList<SyncSet> &runSets);
};

// $XDG_STATE_HOME/Harbelin/Folvex (~/.local/state/... when unset; the home folder from the
// password database when HOME is unset).
QString stateFolder();
QString runStateFilePath();

QByteArray runStateToJson(const RunState &state);
// False for text that is not a run state this program wrote.
bool runStateFromJson(const QByteArray &json, RunState &state);

// Reads the store. A missing file gives an empty state begun now. One that cannot be read
// or understood is set aside (renamed with ".bak") and an empty state is returned, with the
// reason in problem; nothing here ever stops a run. Without setAside nothing is written:
// a damaged file is only left out (for a dry run, or a mere look at the history).
RunState loadRunState(const QDateTime &now, QString *problem = nullptr, bool setAside = true);
// Saves with saveFileSafely. Callers hold the run lock, so the two programs never write
// over each other's runs.
RunError saveRunState(const RunState &state);

// A set not copied completely for longer than the days allowed.
struct StaleSet {
    QString source;
    QString destination;
    QDateTime since; // its last complete copy; or, never complete, the first run it was in
    qint64 days = 0; // whole days since then
};
// Those of sets that are stale at now; none when days is 0 or less. A set no run has had
// yet is not stale.
QList<StaleSet> staleSets(const RunState &state, const QList<SyncSet> &sets, int days, const QDateTime &now);
