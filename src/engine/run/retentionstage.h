#pragma once

#include "revisionretention.h"
#include "runresults.h"
#include "syncplan.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// One file of a set for the retention stage: the path of its plain name in the
// destination, and whether this run put a new revision of it in place, or failed to
// (then all its revisions stay, and its name is still never a revision of another file).
struct RetainedFile {
    QString plainPath;
    bool newRevision = false;
    bool copyFailed = false;
};

// The file of a copy from source (its name) that landed at copyPath (its folder).
RetainedFile retainedFileOf(const QString &source, const QString &copyPath, bool newRevision);

// What the stage removed, or would remove.
struct RetentionResult {
    QStringList removed;        // paths, the oldest revision of each file first
    QList<CopyResult> failures; // old revisions that could not be removed or looked at, and why
};

// A folder's listing taken a moment ago (by the plan), which spares listing it again.
struct KnownListing {
    QString folder;
    const DestinationFolder *contents = nullptr;
};

// Removes: the run's own stage, after a set's checked flush. Foresees: a dry run's, which
// counts the copies it would make as made and removes nothing.
enum class RetentionMode { Remove, Foresee };

// The only place where anything at a destination is removed. Takes each folder that holds
// the files as listed once (known, or listed now), chooses by the rules what
// chooseOldRevisions does, comparing names as that folder's file system does, and removes
// the chosen revisions in that order. copies (destination path -> source path) are the
// copies made since the known listing, or the copies a dry run would make, taken with
// their sources' times. When stopNow becomes true (the program is ending) no further
// revision is removed: the ones left are the newer ones.
RetentionResult retireOldRevisions(const QList<RetainedFile> &files, const RetentionRules &rules,
                                   RetentionMode mode, const QHash<QString, QString> &copies = {},
                                   const std::atomic<bool> *stopNow = nullptr, const KnownListing &known = {},
                                   SetFolders *within = nullptr);

// The stage for one set's plan: made are the copies put in place (each source, and the
// path it landed at); a dry run passes the copies it would make. A file whose copy failed
// is not among them and keeps all its revisions. Every file of the plan (copied or not)
// keeps its own name from being taken for a revision of another: the plan holds them all,
// as a set with rules lists its unchanged files.
RetentionResult retirePlanRevisions(const SetPlan &plan, const QList<CopyResult> &made,
                                    const RetentionRules &rules, RetentionMode mode,
                                    const std::atomic<bool> *stopNow = nullptr, SetFolders *within = nullptr);

// The copies a dry run would make, as made: every copy of the plan but those that would
// fail, under its planned name.
QList<CopyResult> copiesToMake(const SetPlan &plan, const QList<CopyResult> &failures);
