#pragma once

#include "folderlisting.h"
#include "syncset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The rules by which a set that keeps revisions lets old ones go; 0 switches a rule off.
struct RetentionRules {
    qint32 keepAtMost = 0;    // revisions of each file, the newest counted in
    qint32 olderThanDays = 0; // by the time of the content a revision holds
    bool isOn() const { return keepAtMost > 0 || olderThanDays > 0; }
};

// The rules of a set; both off for a set whose files keep no numbered revisions (one that
// overwrites, or a file source).
RetentionRules retentionRulesOf(const SyncSet &set);

// One file of a set, by its plain name in a destination folder, whose old revisions the
// rules look at.
struct RetainedName {
    QString name;
    // This run put a new revision of it in place: the count rule applies as well as the
    // age rule. A file left alone because it was unchanged adds nothing to count against.
    bool newRevision = false;
    // Its copy failed this run: all its revisions stay. Its name is still its own, never
    // a revision of another file of the set.
    bool copyFailed = false;
};

// Whether the entry listed under listedName is what the file system finds under wanted, a
// name that differs from it only in letter case.
using SameEntry = std::function<bool(const QString &listedName, const QString &wanted)>;

// The listed names to remove from one folder: for each file, its revisions are the regular
// files (never links) under its plain name (revision 1) and under the names
// revisionFileName gives for 2 and up, as the file system compares names. The newest is
// the highest-numbered one and always stays; beyond it the count rule keeps the newest
// keepAtMost, and the age rule lets go of those last modified more than olderThanDays
// days before nowSeconds. The copy of another file of the set (its plain name, as the
// file system finds it) is never one, neither removed nor counted: a_2.txt that is a file
// of its own is no revision of a.txt. Oldest first for each file, so that a removal cut
// short leaves the newer ones.
QStringList chooseOldRevisions(const QList<ListedFile> &listing, const QList<RetainedName> &files,
                               const RetentionRules &rules, qint64 nowSeconds, const SameEntry &sameEntry);
