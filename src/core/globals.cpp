#include "globals.h"

#include "settingsrecord.h"

// Defines the shared program state with its starting values; both flags start false.
SettingsRecord gSettings;
QList<SyncSet> gSyncSets;
QDateTime gNextSync = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
std::atomic<bool> gCancelSync{false};
std::atomic<bool> gSyncing{false};
QString gHelpFile;
QPointer<QObject> gHelpWindow;
