/*
 * Builds the restore catalog of a set: what its destination keeps of each file, read from the
 * destination folder and, for a set that includes subfolders, from each folder below it.
 * readRestoreCatalog works out the destination and source folders; readFolder then lists each
 * folder, groups its files with keptFilesOf and descends. For a file set the catalog is narrowed
 * to the one file the set copies.
 */
#include "restorecatalog.h"

#include "destinationprobe.h"
#include "filenames.h"
#include "openfolder.h"
#include "sourcetree.h"
#include "syncplan.h"
#include "syncsources.h"

#include <QSet>

namespace {

QSet<QString> namesIn(const QString &sourceFolder)
{
    QList<ListedFile> files;
    QSet<QString> names;
    // A source folder that cannot be listed gives no names, so every revision-like name is then
    // read as a revision.
    if (!listFolderFilesUnsized(sourceFolder, files).isError())
        for (const ListedFile &file : files)
            names.insert(file.name);
    return names;
}

RunError readFolder(const QString &relative, bool tree, RestoreCatalog &catalog, SetFolders &folders)
{
    const QString folder = catalog.destinationFolder + relative;
    QList<ListedFile> files;
    const RunError error = listFolderFiles(folder, files, &folders);
    if (error.isError())
        return error;
    const QSet<QString> own =
        catalog.keepsRevisions ? namesIn(catalog.originalFolder + relative) : QSet<QString>();
    catalog.files += keptFilesOf(files, catalog.keepsRevisions, catalog.ignoresCase, own, relative);
    if (!tree)
        return RunError();
    QStringList subfolders;
    QList<FolderLeftOut> notEntered;
    const RunError listed = listSubfolders(folder, subfolders, notEntered, &folders);
    // A failed subfolder listing is noted, and any subfolders that were listed are still read.
    if (listed.isError())
        catalog.unreadFolders.append(folder + QStringLiteral(": ") + listed.description);
    for (const QString &name : subfolders) {
        const RunError below = readFolder(relative + name + QLatin1Char('/'), true, catalog, folders);
        // A folder below that cannot be read is noted and skipped, so only a failure of the top
        // folder stops the catalog.
        if (below.isError())
            catalog.unreadFolders.append(folder + name + QStringLiteral(": ") + below.description);
    }
    return RunError();
}

} // namespace

QString folderPartOf(const QString &relativePath)
{
    // Up to and including the last slash: "a/b.txt" gives "a/", and a name without a slash gives
    // an empty text.
    return relativePath.left(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString keptCopyPath(const RestoreCatalog &catalog, const KeptFile &file, const KeptCopy &copy)
{
    return catalog.destinationFolder + folderPartOf(file.relativePath) + copy.name;
}

RunError readRestoreCatalog(const SyncSet &set, RestoreCatalog &catalog)
{
    catalog = RestoreCatalog();
    catalog.keepsRevisions = set.saveRevisions;
    const bool fileSet = !namesFolder(set.source);
    if (fileSet) {
        const QString destination =
            namesFolder(set.destination) ? set.destination + fileNameOf(set.source) : set.destination;
        catalog.destinationFolder = folderPartOf(destination);
        catalog.originalFolder = folderPartOf(set.source);
    } else {
        catalog.destinationFolder = folderSetDestination(set.destination);
        catalog.originalFolder = set.source;
    }
    catalog.ignoresCase = learnDestinationTraits(catalog.destinationFolder, false).ignoresCase;
    SetFolders folders(catalog.destinationFolder);
    const RunError error = readFolder(QString(), !fileSet && set.includeSubfolders, catalog, folders);
    if (error.isError() || !fileSet)
        return error;
    // A file set keeps one file: the copies of its destination's name, restored to the source's.
    const QString copied = fileNameOf(namesFolder(set.destination) ? set.source : set.destination);
    QList<KeptFile> kept;
    for (const KeptFile &file : std::as_const(catalog.files))
        if (file.relativePath.compare(copied,
                                      catalog.ignoresCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            kept.append({fileNameOf(set.source), file.copies});
    catalog.files = kept;
    return RunError();
}
