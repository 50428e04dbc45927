#pragma once

#include "folderlisting.h"

#include <QHash>
#include <QString>

struct DestinationFolder;

// How a destination file system keeps modification times.
struct TimeKeeping {
    qint64 precisionNs = 1; // two times closer than this may be the same time, as kept there
    bool from1980 = false;  // FAT's times: nothing before 1980 or after 2107 can be kept
};

// The time keeping of a file system by its statfs type. A FUSE file system hides the
// driver behind it (exfat-fuse and ntfs-3g both show as "fuseblk"), so it gets the
// coarsest keeping of the drives such a driver serves.
TimeKeeping timeKeepingOfType(qint64 fileSystemType);
// The time keeping of the file system that holds folder; a folder that cannot be asked
// keeps the nanosecond.
TimeKeeping timeKeepingOf(const QString &folder);

// What the comparison of a copy with its destination needs: how the destination keeps
// times, and the moment of the comparison.
struct ChangeRule {
    TimeKeeping keeping;
    FileTime now;
};
// The rule for copies into folder, now.
ChangeRule changeRuleFor(const QString &folder);

// Whether a copy of source would give destination again: the destination is a regular
// file (not a link) of the same size, whose modification time is the source's as the
// destination keeps it. A destination time in the future, and a source time that the
// destination cannot keep, always count as a change.
bool isUnchanged(const ListedFile &source, const ListedFile &destination, const ChangeRule &rule);

// The same test for a file source and its destination, each asked for once.
bool isUnchangedFile(const QString &source, const QString &destination, const ChangeRule &rule);

// The copies of a folder set that can be left out because nothing changed. A set that
// keeps revisions compares a file with its newest revision: the highest-numbered revision
// name the folder holds, else the plain name.
class UnchangedFiles
{
public:
    // rule null: every file counts as changed.
    UnchangedFiles(const DestinationFolder &existing, const ChangeRule *rule, bool revisions);

    // The destination name that source is the same as, or an empty text when it must be
    // copied.
    QString sameAs(const ListedFile &source) const;

private:
    QString comparedName(const QString &name) const;

    const DestinationFolder &m_existing;
    const ChangeRule *m_rule;
    bool m_revisions;
    QHash<QString, qint32> m_newestRevision; // plain name -> highest revision number held
};

// The plain name and number of a revision name (report_3.doc: report.doc, 3); false for a
// name that is no revision name.
bool parseRevisionName(const QString &name, QString &plainName, qint32 &number);
