#pragma once

#include "folderlisting.h"
#include "runerror.h"
#include "runresults.h"

class SetFolders;

#include <functional>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

// The subfolders directly inside folder (a path ending with "/") that a walk of the tree
// enters, sorted by name as the listings are; links to folders and mount points go to
// notEntered instead: following a link could loop or leave the tree, and another file
// system inside the source (a mounted disk, a share) is not part of what the user picked. A folder that
// cannot be read gives its error. within, where given, opens the folder (never through a link).
RunError listSubfolders(const QString &folder, QStringList &names, QList<FolderLeftOut> &notEntered,
                        SetFolders *within = nullptr);

// Whether folder holds a subfolder that a walk would enter (not a link, not a mount point).
bool holdsSubfolder(const QString &folder);

// The folder patterns of an exclusion list: the patterns ending with "/", without it.
QStringList folderPatternsOf(const QStringList &exclusionFilters);

// Whether a folder named name is left out, with everything below it, by one of the folder
// patterns (letter case ignored, hidden folders too: ".cache/" names one).
bool isExcludedFolder(const QString &name, const QStringList &folderPatterns);

// One folder of a source tree: its path relative to the tree's top ("" for the top, else
// ending with "/") and its files, or why they could not be listed.
struct TreeFolder {
    QString relative;
    QList<ListedFile> files;
    RunError error;
    QList<UncopiedEntry> leftOut; // neither files nor folders
};

// Walks a set's source tree, parents before their subfolders, subfolders by name, holding
// only the folders still to visit. Folders named by a folder pattern are left out with
// everything below them; links to folders and mount points are not entered.
class SourceTreeWalk
{
public:
    // topFiles: the top folder's listing, made already. ignoresCase is asked (once, and only
    // where two subfolders' names differ only in letter case) whether the destination takes
    // such names as one: then neither folder is entered, as their copies would merge.
    // within, where given, opens every folder below source.
    SourceTreeWalk(const QString &source, const QStringList &folderPatterns, QList<ListedFile> topFiles,
                   std::function<bool()> ignoresCase, SetFolders *within = nullptr);

    // The next folder; false when the walk is over.
    bool next(TreeFolder &folder);

    // Folders not entered, and folders that could not be entered for a reason that fails
    // the set (relative paths end with "/").
    const QList<FolderLeftOut> &notEntered() const { return m_notEntered; }
    QList<FolderLeftOut> takeRefused() { return std::exchange(m_refused, {}); }

private:
    void enterSubfolders(const QString &relative);

    QString m_source;
    QStringList m_folderPatterns;
    std::function<bool()> m_ignoresCase;
    std::optional<bool> m_caseIgnored;
    QList<ListedFile> m_topFiles;
    bool m_topDone = false;
    QStringList m_toVisit; // relative paths, the next one last
    QList<FolderLeftOut> m_notEntered;
    QList<FolderLeftOut> m_refused;
    SetFolders *m_within;
};
