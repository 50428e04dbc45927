#pragma once

#include <QString>

// The folder that holds the running executable, ending with "/".
QString appFolder();

// $XDG_CONFIG_HOME/Harbelin: the per-user home of the settings and the set file.
QString configFolder();
// The settings file, in INI syntax.
QString settingsFilePath();
// The synchronization set file.
QString syncSetFilePath();
// The per-user runtime folder that holds the instance and run locks, found the same way
// wherever the program starts (see findRuntimeFolder); empty when there is none.
QString runtimeFolder();
// The same folder where it exists already; none is made.
QString existingRuntimeFolder();
