/*
 * Names the destination file systems the reliability tests run against, tells which mounting tool
 * is missing, and mounts a chosen kind on a ScratchMount. A test takes a DestinationKind from its
 * data rows, checks missingTool first, then calls mountDestination; the macro below chains these
 * after a root check, skipping the test or failing it.
 */
#pragma once

#include "scratchmount.h"

#include <QStandardPaths>
#include <QString>
#include <QTest>

// The file systems whose keeping of names and times a run has to learn from the file
// system itself, each mounted as this machine mounts it.
enum class DestinationKind { Ext4SmallInodes, Exfat, Fat, Ntfs, NtfsIgnoringCase, Bindfs };

// Readable text for each kind, for naming a row or a message; the trailing empty text is reached
// only for a value outside the enum.
inline const char *destinationKindName(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::Ext4SmallInodes: return "ext4 with 128-byte inodes";
    case DestinationKind::Exfat: return "exFAT through exfat-fuse";
    case DestinationKind::Fat: return "FAT through fusefat";
    case DestinationKind::Ntfs: return "NTFS through ntfs-3g";
    case DestinationKind::NtfsIgnoringCase: return "NTFS through lowntfs-3g, ignoring case";
    case DestinationKind::Bindfs: return "bindfs";
    }
    return "";
}

// The tool that mounts kind, or an empty text when it is installed.
inline QString missingTool(DestinationKind kind)
{
    // Starts as mkfs.ext4 because the ext4 kind needs only that tool; every other case overwrites
    // it.
    const char *tool = "mkfs.ext4";
    switch (kind) {
    case DestinationKind::Ext4SmallInodes: break;
    case DestinationKind::Exfat: tool = "mount.exfat-fuse"; break;
    case DestinationKind::Fat: tool = "fusefat"; break;
    case DestinationKind::Ntfs:
    case DestinationKind::NtfsIgnoringCase: tool = "ntfs-3g"; break;
    case DestinationKind::Bindfs: tool = "bindfs"; break;
    }
    const QString name = QString::fromLatin1(tool);
    // Only these four system folders are searched, not PATH, so a tool installed elsewhere counts
    // as missing.
    const QStringList places{QStringLiteral("/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/bin"),
                             QStringLiteral("/usr/bin")};
    return QStandardPaths::findExecutable(name, places).isEmpty() ? name : QString();
}

inline bool mountDestination(ScratchMount &mount, DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::Ext4SmallInodes:
        // A 16 MiB image made with -I 128, which gives 128-byte inodes.
        return mount.mountExt4(16, {QStringLiteral("-I"), QStringLiteral("128")});
    case DestinationKind::Exfat: return mount.mountExfat(16);
    case DestinationKind::Fat: return mount.mountFat(16);
    case DestinationKind::Ntfs: return mount.mountNtfs(16, QStringLiteral("ntfs-3g"));
    case DestinationKind::NtfsIgnoringCase:
        // The same kind of image as plain NTFS, but mounted by lowntfs-3g with ignore_case.
        return mount.mountNtfs(16, QStringLiteral("lowntfs-3g"), QStringLiteral("ignore_case"));
    case DestinationKind::Bindfs: return mount.mountBindfs();
    }
    // Reached only for a value outside the enum, and reported as a failed mount.
    return false;
}

// Lets QTest data columns hold a DestinationKind.
Q_DECLARE_METATYPE(DestinationKind)

// Skips the running test when kind cannot be mounted here; fails when mounting fails.
#define MOUNT_DESTINATION_OR_SKIP(mount, kind)                                                               \
    do {                                                                                                     \
        SKIP_UNLESS_ROOT();                                                                                  \
        if (const QString missing = missingTool(kind); !missing.isEmpty())                                   \
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));                                \
        QVERIFY2(mountDestination(mount, kind), qPrintable(mount.lastError()));                              \
    } while (false)
