#pragma once

#include "runresults.h"
#include "runstate.h"
#include "synchost.h"
#include "syncset.h"

#include <QList>

#include <atomic>

struct SettingsRecord;

class SyncPreview;

// One synchronization run over a snapshot of the sets and settings. UI-free: it talks to
// its surroundings only through host. When stopNow becomes true (the program is ending),
// the copy in progress is abandoned at once, its temporary file removed, and the run
// returns as cancelled.
// With a preview, the run is a dry run: it checks, asks and plans as ever, but shows each
// set's plan to the preview instead of copying, and writes nothing.
// With a history, a destination found on another file system than at its set's last
// complete copy counts as a disk that could not be located; the outcome tells, set by set,
// what the run found out, for the history to keep.
SyncOutcome synchronizeSets(const QList<SyncSet> &sets, const SettingsRecord &settings, SyncHost &host,
                            const std::atomic<bool> *stopNow = nullptr, SyncPreview *preview = nullptr,
                            const RunState *history = nullptr);
