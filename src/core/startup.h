#pragma once

#include <QString>

// The windows start-up brings up; the application provides them.
class StartupUi
{
public:
    virtual ~StartupUi() = default;
    virtual void showSplash() = 0;
    // Creates and shows the main window; hides it again for a silent start.
    virtual void loadMainWindow(bool silent) = 0;
};

// True when a piece of the command line after a "/" reads "loadsilent" in any letter case.
bool isSilentStart(const QString &commandLine);

// The message shown when the set file could not be read.
QString setFileErrorMessage();

// Start-up after the single-instance test: help file path, settings, log lines, splash,
// sets and main window, in that order.
void runStartup(const QString &commandLine, StartupUi &ui);
