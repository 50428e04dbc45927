#pragma once

#include "folderlisting.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

struct DestinationFolder;

// How a destination file system keeps modification times.
struct TimeKeeping {
    qint64 precisionNs = 1; // two times closer than this may be the same time, as kept there
    // The driver keeps local times (FAT, exFAT): when the offset from UTC changes (daylight
    // saving, another time zone), every time it reports moves by whole hours.
    bool localTime = false;
    // The first and last second it keeps (UTC), where it clamps a time outside to the
    // nearer of them: ext4 with 128-byte inodes keeps 1901-12-13 to 2038-01-19, the
    // kernel's FAT and exFAT drivers 1980 to 2107. Nothing on a side where every time is
    // kept, or where what becomes of a time outside cannot be foreseen (fusefat writes
    // another year, exfat-fuse wraps a year after 2107 around).
    std::optional<qint64> earliest;
    std::optional<qint64> latest;
};

// The time that a copy of a file modified at time holds on a file system that clamps it:
// time itself where it is kept, the nearer edge where it lies outside the range kept.
FileTime keptTimeOf(const FileTime &time, const TimeKeeping &keeping);

// FAT's and exFAT's range, 1980-01-01 00:00:00 to 2107-12-31 23:59:58 in local time, as a
// driver clamps to it.
TimeKeeping withFatRange(TimeKeeping keeping);

// The time keeping of a file system by its statfs type, for when it cannot be measured
// (a dry run, a folder that cannot be written). A FUSE file system hides the driver behind
// it (exfat-fuse and ntfs-3g both show as "fuseblk"), so it gets the coarsest keeping of
// the drives such a driver serves.
TimeKeeping timeKeepingOfType(qint64 fileSystemType);
// The time keeping of the file system that holds folder by its type; a folder that cannot
// be asked keeps the nanosecond.
TimeKeeping timeKeepingOf(const QString &folder);

// What the comparison of a copy with its destination needs: how the destination keeps
// times.
struct ChangeRule {
    TimeKeeping keeping;
};
// The rule for copies into folder, by its file system's type.
ChangeRule changeRuleFor(const QString &folder);

// Whether a copy of source would give destination again: the destination is a regular
// file (not a link) of the same size, whose modification time is the source's as the
// destination keeps it (on a local-time file system, also when it is one or two whole
// hours off). Where the times are, now or in the future, does not matter: a copy keeps
// the source's time, whatever the clock says. A source time outside the range the
// destination keeps is the same as the edge its copy was clamped to: the copy cannot hold
// more, and copying it again would give the same. Where the file system does something
// else with such a time (see TimeKeeping), it counts as a change unless the copy shows it.
bool isUnchanged(const ListedFile &source, const ListedFile &destination, const ChangeRule &rule);

// The same test for a file source and its destination, each asked for once.
bool isUnchangedFile(const QString &source, const QString &destination, const ChangeRule &rule);

// The copies of a folder set that can be left out because nothing changed. A set that
// keeps revisions leaves a file out when any copy of it that the folder holds (the plain
// name or any revision name, whatever its number) is the same: an identical copy is kept
// already. Where the destination's file system ignores letter case, a name is found there
// in any letter case. The copies of the set's own files (ownNames, their names in the
// source) are no revisions of another file: a_2.txt of the set is not a copy of a.txt.
class UnchangedFiles
{
public:
    // rule null: every file counts as changed.
    UnchangedFiles(const DestinationFolder &existing, const ChangeRule *rule, bool revisions,
                   bool ignoresCase = false, const QSet<QString> &ownNames = {});

    // The destination name that source is the same as, or an empty text when it must be
    // copied. Of several, the highest revision number.
    QString sameAs(const ListedFile &source) const;

private:
    std::optional<ListedFile> find(const QString &name) const;
    QString key(const QString &name) const;

    const DestinationFolder &m_existing;
    const ChangeRule *m_rule;
    bool m_revisions;
    bool m_ignoresCase;
    QHash<QString, QString> m_byFoldedName;        // only where letter case is ignored
    QHash<QString, QList<qint32>> m_revisionsHeld; // plain name -> revision numbers held
};
