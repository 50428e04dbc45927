#pragma once

#include <QString>

// The kinds of file system whose rules a run must know when it cannot try them.
enum class VolumeKind { Other, Fat, Exfat, Ntfs };

// The kind of the file system that holds folder: from its type number, and for a FUSE
// driver (which hides the kind) from the driver's name or from the volume itself (its
// boot sector, where it may be read, else what udev recorded of the device).
VolumeKind volumeKindOf(const QString &folder);

// Whether that file system keeps Windows' rules for names (FAT and exFAT refuse
// : * ? " < > | \ and control characters).
bool refusesWindowsNames(const QString &folder);

// FAT and exFAT take names that differ only in letter case as one.
bool ignoresCaseByKind(VolumeKind kind);
