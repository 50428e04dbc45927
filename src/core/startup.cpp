#include "startup.h"

#include "clock.h"
#include "eventlog.h"
#include "globals.h"
#include "messageboxservice.h"
#include "paths.h"
#include "runerror.h"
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

void runStartup(const QString &commandLine, StartupUi &ui)
{
    gHelpFile = appFolder() + QStringLiteral("folvex-help.rcc");
    readAdvancedSettings(gSettings);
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
