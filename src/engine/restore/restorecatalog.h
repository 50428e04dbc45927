#pragma once

#include "keptcopies.h"
#include "runerror.h"
#include "syncset.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a set's destination holds to restore from: every file the set copied there, with
// its copies, read through the destination's folder handles (never through a link below
// the destination folder). Nothing is written.
struct RestoreCatalog {
    QString destinationFolder; // where the copies lie, ending with "/"
    QString originalFolder;    // where the files came from (the set's source folder), ending with "/"
    bool keepsRevisions = false;
    bool ignoresCase = false; // of the destination's file system
    // Each file's relativePath leads from both folders to it: its copies lie in
    // destinationFolder + its folder part, it came from originalFolder + relativePath.
    QList<KeptFile> files;
    // Folders below the destination folder that could not be read, each with its reason.
    QStringList unreadFolders;
};

// Reads what set's destination holds; fails where the destination folder cannot be read.
RunError readRestoreCatalog(const SyncSet &set, RestoreCatalog &catalog);

// The folder part of a relative path ("a/b/" for "a/b/c.txt", "" for "c.txt").
QString folderPartOf(const QString &relativePath);

// The full path of a file's kept copy.
QString keptCopyPath(const RestoreCatalog &catalog, const KeptFile &file, const KeptCopy &copy);
