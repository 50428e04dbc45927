#pragma once

#include <QString>

// The folder that holds the running executable, ending with "/".
QString appFolder();

// Where HOME is unset or empty (under env -i, or some service managers), sets it to the
// home folder the password database gives for this user, so that the settings and sets
// are found where they are: Qt would take the root folder for the home folder. Called
// first thing in main, before any thread starts.
void settleHomeFolder();

// $XDG_CONFIG_HOME/Harbelin: the per-user home of the settings and the set file.
QString configFolder();
// The settings file, in INI syntax.
QString settingsFilePath();
// The synchronization set file.
QString syncSetFilePath();
// The record of copies that the next run must make again (their flush failed).
QString unsettledCopiesFilePath();
// The per-user runtime folder that holds the instance and run locks, found the same way
// wherever the program starts (see findRuntimeFolder); empty when there is none.
QString runtimeFolder();
// The same folder where it exists already; none is made.
QString existingRuntimeFolder();
