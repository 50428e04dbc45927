#pragma once

#include "folderlisting.h"
#include "revisionnames.h"
#include "runerror.h"
#include "syncdestinations.h"
#include "syncset.h"
#include "unchangedfiles.h"

#include <QList>
#include <QString>

// One copy of a set, worked out before the set's first copy.
struct CopyJob {
    QString source;
    QString destination;
    bool destinationListed = true; // the destination folder's listing held the destination's name
    QString refusal = QString();   // set when this copy is not made: it fails with this reason
    qint64 size = -1;              // of the source as listed; -1 where not known
};

// Everything a set copies, and the room it needs on the destination disk.
struct SetPlan {
    QList<CopyJob> jobs;
    QList<CopyJob> unchanged;         // left out: the destination (named here) already holds the same
    qsizetype unchangedNotListed = 0; // left out too, but only counted (see planFolderSet)
    QString destinationFolder;        // the folder the copies land in, ending with "/"
    qint64 spaceNeeded = 0;           // below zero when overwritten copies shrink
    // The copies keep revisions: none of them replaces anything, and a name taken after
    // all makes way for the next revision name from here.
    bool keepsRevisions = false;
    RevisionNamer revisionNames;
    // Set when the copies cannot even be tried: each of them fails with this reason.
    QString refusal;
    // What the destination folder held when the plan was made, for the retention stage.
    DestinationFolder destinationListing;
    // The destination folder is not there yet: the run makes it (a folder below the
    // destination of a set that includes subfolders).
    bool folderToBeMade = false;
    // The destination folder may hold temporary files that killed copies left: they go
    // before the first copy. A folder listed without any is not read again for them.
    bool mayHoldTemporaries = true;
};

// The destination of a folder set is a folder, whether or not its text ends with "/".
QString folderSetDestination(const QString &destination);

// The copy of a file source; fails when the source cannot be sized. A destination that
// names a folder receives the file under its own name.
RunError planFileSet(const SyncSet &set, SetPlan &plan);

// The copies of a folder source's chosen files into destinationFolder, keeping numbered
// revisions when the set asks for them. With a changedOnly rule, the files whose
// destination is the same already are left out. Where the destination's file system
// ignores letter case (destinationIgnoresCase), names are compared as it compares them,
// and files whose names it takes as one are not copied over each other unless the set
// keeps revisions: each of them fails, naming the other.
SetPlan planFolderSet(const SyncSet &set, const QString &destinationFolder, const QList<ListedFile> &files,
                      const ChangeRule *changedOnly = nullptr);
// The same with the destination folder listed already. Without listUnchanged the files
// left out are only counted: a folder can hold far more files than a run copies.
SetPlan planFolderSet(const SyncSet &set, const QString &destinationFolder, const QList<ListedFile> &files,
                      const DestinationFolder &existing, const ChangeRule *changedOnly,
                      bool destinationIgnoresCase = false, bool listUnchanged = true);
