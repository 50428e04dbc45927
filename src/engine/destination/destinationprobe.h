#pragma once

#include "unchangedfiles.h"
#include "volumekind.h"

#include <QHash>
#include <QString>

#include <limits>

// What a run needs to know about a destination's file system and can only learn from the
// file system itself: its type number says neither (ext4 with 128-byte inodes keeps whole
// seconds under ext4's number; exfat-fuse, fusefat, ntfs-3g and bindfs all show as FUSE).
struct DestinationTraits {
    TimeKeeping times;
    bool ignoresCase = false; // "Report.txt" and "report.txt" are one file there
    bool measured = false;    // learnt by writing a file, not assumed from the type
    // The largest file it can hold: FAT's sizes are 32 bits, the others' are beyond any disk.
    qint64 largestFile = std::numeric_limits<qint64>::max();
};

// The largest file FAT holds, and the smallest limit of any file system a run meets: no
// file up to this size needs the destination asked.
constexpr qint64 FatLargestFile = 0xFFFFFFFFLL;

// Learns the traits of the file system that holds folder. With mayWrite, on folder itself:
// a small temporary file is given a time with odd nanoseconds, then two times far before
// and two far after any range, each read back (two that come back as one time are clamped
// to that edge of the range kept), and the file is looked up under its name in other
// letter case; then it is removed. Where an edge is not measured, a FAT or exFAT volume
// gets FAT's range (exfat-fuse shows the time given until it writes it out). A dry run
// (mayWrite false), and a folder that cannot be written, write nothing: letter case is
// tried on a name the folder (or its parent) holds, and the times come from the file
// system's type, coarsened to whole seconds when the folder's own times hold no fraction
// of a second (ext4 then has small inodes, which keep 1901-12-13 to 2038-01-19).
DestinationTraits learnDestinationTraits(const QString &folder, bool mayWrite);

// The precision with which a file system kept the time written (nanoseconds since the
// epoch) as read back: the coarsest usual step that the time read lies on and that lies
// closer than one step to the time written; 0 when none does (the time was not kept).
qint64 precisionFromReadBack(qint64 writtenNs, qint64 readNs);

// The traits of each destination file system, learnt once per run.
class DestinationProbes
{
public:
    explicit DestinationProbes(bool mayWrite) : m_mayWrite(mayWrite) {}
    DestinationTraits traitsOf(const QString &folder);

private:
    bool m_mayWrite;
    QHash<quint64, DestinationTraits> m_byDevice;
};
