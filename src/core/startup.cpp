#include "startup.h"

#include "autostart.h"
#include "clock.h"
#include "eventlog.h"
#include "globals.h"
#include "messageboxservice.h"
#include "paths.h"
#include "runerror.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "splitstring.h"

bool isSilentStart(const QString &commandLine)
{
    const QString text = commandLine.trimmed();
    if (text.isEmpty())
        return false;
    QStringList pieces;
    const int count = splitString(text, pieces, QStringLiteral("/"));
    for (int i = 1; i < count; ++i) {
        if (pieces[i].toLower() == QLatin1String("loadsilent"))
            return true;
    }
    return false;
}

QString setFileErrorMessage()
{
    return QStringLiteral("Error occured while accessing the synchronization set data file. "
                          "This data may not be loaded correctly.");
}

namespace {

// Starting with the session is on by default, and Advanced Settings says so; on a first start
// the entry that makes it true is created, and the value stored, so both agree from now on.
// Once a value is stored, only Advanced Settings' OK changes the entry.
void keepFirstStartPromise()
{
    const QString valueName = QStringLiteral("advstar");
    if (!gSettings.advanced.startWithWindows || isSettingStored(valueName))
        return;
    saveSetting(valueName, true);
    setStartWithWindows(true);
}

} // namespace

void runStartup(const QString &commandLine, StartupUi &ui)
{
    gHelpFile = appFolder() + QStringLiteral("folvex-help.rcc");
    readAdvancedSettings(gSettings);
    keepFirstStartPromise();
    const bool silent = isSilentStart(commandLine);
    logEvent(EventCode::StartingUp, silent ? QStringLiteral("Windows startup") : QString());
    if (!silent || gSettings.advanced.showSplash)
        ui.showSplash();
    readRemainingSettings(gSettings, currentMoment());
    const qint32 loaded = loadSyncSets(gSyncSets);
    if (loaded != 0 && loaded != ErrorNumber::FileNotFound)
        showMessage(setFileErrorMessage(), MessageIcon::Information, MessageButtons::Ok);
    ui.loadMainWindow(silent);
    logEvent(EventCode::StartupSuccessful);
}
