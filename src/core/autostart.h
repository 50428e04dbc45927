#pragma once

#include <QByteArray>
#include <QString>

// Registers the program to start silently with the user's desktop session, through an
// XDG autostart entry, or removes that registration. Failures are silent: the entry then
// stays as it was.
void setStartWithWindows(bool bStart);

// $XDG_CONFIG_HOME/autostart/folvex.desktop.
QString autostartEntryPath();

// The Exec value of the entry: the executable's path quoted as the Desktop Entry
// standard demands, then " /loadsilent". Empty when the path holds a character that a
// desktop entry cannot carry (a control character other than tab, line feed or CR).
QString autostartExecValue(const QString &sExecutable);
// The whole entry for an executable; empty when autostartExecValue is.
QByteArray autostartEntryText(const QString &sExecutable);

// The executable the entry starts: QCoreApplication::applicationFilePath() unless a test
// has named another one. An empty path restores the default.
QString autostartExecutable();
void setAutostartExecutable(const QString &sExecutable);
