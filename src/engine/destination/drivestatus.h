#pragma once

#include <QString>

// Drive types as the program knows them; only NoDrive is ever acted upon.
namespace DriveType {
constexpr int NoDrive = 1;
constexpr int Removable = 2;
constexpr int Fixed = 3;
constexpr int Remote = 4;
constexpr int CdRom = 5;
constexpr int RamDisk = 6;
} // namespace DriveType

// NoDrive for a path that names no volume here: empty, not absolute, or written for
// another system (a drive letter such as "C:", or "\\server\share"). Any absolute path lies
// on the volume that holds it: Fixed, or a more precise type where one can be told.
int driveTypeOf(const QString &sPath);

// -1 the path names no drive; 1 not ready: the destination folder (for a file destination,
// its folder) is missing or cannot be read, as on an unplugged disk; 0 ready; any other
// value is the number of the error met while looking.
int getDiskDriveStatus(const QString &sPath);

// Bytes the user may still write on the volume of the path's nearest existing folder, or
// -1 when that cannot be read.
qint64 freeDiskBytes(const QString &sPath);

// The path itself when it is an existing folder, else its nearest existing parent folder;
// empty for a path that names no drive.
QString nearestExistingFolder(const QString &sPath);
