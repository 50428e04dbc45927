#pragma once

#include "syncset.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

struct SettingsRecord;

// The program's state, owned by the core for the life of the process.
extern SettingsRecord gSettings;
extern QList<SyncSet> gSyncSets;
extern QDateTime gNextSync;           // the next scheduled run; long past until computed
extern std::atomic<bool> gCancelSync; // the user confirmed a cancel of the running run
extern std::atomic<bool> gSyncing;    // a run is in progress
extern QString gHelpFile;             // the help file's full path
extern QPointer<QObject> gHelpWindow; // the help viewer, while it exists
