#include "syncplan.h"

#include "casecollisions.h"
#include "filenames.h"
#include "revisionretention.h"
#include "syncdestinations.h"
#include "syncsources.h"

namespace {} // namespace

QString folderSetDestination(const QString &destination)
{
    // An empty text stays empty: it names no drive, and must never become the root folder.
    if (destination.isEmpty() || namesFolder(destination))
        return destination;
    return destination + QLatin1Char('/');
}

RunError planFileSet(const SyncSet &set, SetPlan &plan)
{
    plan = SetPlan();
    const QString destination =
        namesFolder(set.destination) ? set.destination + fileNameOf(set.source) : set.destination;
    qint64 size = 0;
    const RunError error = regularFileSize(set.source, size);
    if (error.isError())
        return error;
    plan.jobs.append({set.source, destination, true, QString(), size});
    plan.destinationFolder = folderOf(destination);
    plan.spaceNeeded = size;
    qint64 overwritten = 0;
    if (!set.saveRevisions && existsAsNormalFile(destination) &&
        !regularFileSize(destination, overwritten).isError())
        plan.spaceNeeded -= overwritten;
    return RunError();
}

SetPlan planFolderSet(const SyncSet &set, const QString &destinationFolder, const QList<ListedFile> &files,
                      const ChangeRule *changedOnly)
{
    return planFolderSet(set, destinationFolder, files, readDestinationFolder(destinationFolder),
                         changedOnly);
}

SetPlan planFolderSet(const SyncSet &set, const QString &destinationFolder, const QList<ListedFile> &files,
                      const DestinationFolder &existing, const ChangeRule *changedOnly,
                      bool destinationIgnoresCase, bool listUnchanged)
{
    SetPlan plan;
    plan.destinationFolder = destinationFolder;
    // The names the set's own files have in this folder are never revisions of another.
    QSet<QString> ownNames;
    if (set.saveRevisions) {
        ownNames.reserve(files.size());
        for (const ListedFile &file : files)
            ownNames.insert(file.name);
    }
    const UnchangedFiles unchanged(existing, changedOnly, set.saveRevisions, destinationIgnoresCase,
                                   ownNames);
    // A set that keeps revisions gives each of them a name of its own.
    const QHash<QString, QStringList> twins =
        destinationIgnoresCase && !set.saveRevisions ? caseTwins(files) : QHash<QString, QStringList>();
    plan.keepsRevisions = set.saveRevisions;
    plan.mayHoldTemporaries = existing.error.isError() || existing.holdsTemporaries;
    if (retentionRulesOf(set).isOn())
        plan.destinationListing = existing;
    // Without the names that are there, no revision name can be told to be free.
    if (set.saveRevisions && existing.error.isError())
        plan.refusal = QStringLiteral("The destination folder cannot be listed, so no free revision name "
                                      "can be chosen: ") +
                       existing.error.description;
    RevisionNamer &namer = plan.revisionNames;
    namer = RevisionNamer(set.saveRevisions ? existing.names() : QSet<QString>(), destinationIgnoresCase,
                          retentionRulesOf(set).isOn(), ownNames);
    // No room is set aside for the jobs: where nothing changed, a tree keeps one plan per
    // folder for the whole run.
    for (const ListedFile &file : files) {
        if (const auto twin = twins.constFind(file.name); twin != twins.cend()) {
            CopyJob refused{set.source + file.name, destinationFolder + file.name};
            refused.refusal = caseCollisionReason(*twin);
            plan.jobs.append(refused);
            continue;
        }
        if (const QString same = unchanged.sameAs(file); !same.isEmpty()) {
            if (listUnchanged)
                plan.unchanged.append({set.source + file.name, destinationFolder + same});
            else
                ++plan.unchangedNotListed;
            continue;
        }
        const QString name = set.saveRevisions ? namer.nameFor(file.name) : file.name;
        plan.jobs.append(
            {set.source + file.name, destinationFolder + name, existing.holds(name), QString(), file.size});
        if (set.saveRevisions)
            plan.spaceNeeded += file.size;
        else
            plan.spaceNeeded += file.size - existing.normalSize(file.name);
    }
    return plan;
}
