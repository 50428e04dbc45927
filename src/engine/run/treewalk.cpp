#include "run.h"

// A set that includes subfolders: its tree planned folder by folder, then copied.

namespace syncrun {

void Run::failFolder(const SyncSet &set, const QString &destination, const FolderLeftOut &folder)
{
    m_failures.append({set.source + folder.path, destination + folder.path, folder.reason});
}

// A set that includes subfolders: the whole tree is planned folder by folder as a set of
// its own (so that every rule of a set holds in each folder), then checked for room, then
// copied, then flushed once.
int Run::processTree(int number, const SyncSet &set, const QString &destination, QList<ListedFile> listing)
{
    SourceTreeWalk walk(
        set.source, folderPatternsOf(set.exclusionFilters), std::move(listing),
        [this, &destination] { return m_probes.traitsOf(destination).ignoresCase; }, &*m_sourceFolders);
    // Inclusion patterns count only where no exclusion list is in use, as for the files.
    TreeFolders folders(set.exclusionFilters.value(0).isEmpty() && !set.inclusionFilters.value(0).isEmpty());
    TreeFolder folder;
    while (walk.next(folder)) {
        for (const FolderLeftOut &refused : walk.takeRefused())
            failFolder(set, destination, refused);
        if (stopping())
            return Outcome::Cancelled;
        tellLeftOut(set.source + folder.relative, folder.leftOut);
        if (folder.error.isError())
            failFolder(
                set, destination,
                {folder.relative, QStringLiteral("The folder cannot be read: ") + folder.error.description});
        else
            planTreeFolder(number, set, destination, folder, folders);
    }
    for (const FolderLeftOut &refused : walk.takeRefused())
        failFolder(set, destination, refused);
    for (const FolderLeftOut &skipped : walk.notEntered())
        m_outcome.notEntered.append({set.source + skipped.path, skipped.reason});
    folders.settle();
    if (m_preview)
        return showTree(folders);
    if (folders.jobCount() == 0 && !folders.foldersToMake()) {
        for (TreeFolders::Entry &entry : folders.entries())
            retireOldRevisions(entry.plan, {});
        return Outcome::Success;
    }
    if (const auto end =
            folders.jobCount() > 0 ? checkSpace(set, destination, folders.spaceNeeded()) : std::nullopt)
        return *end;
    if (stopping())
        return Outcome::Cancelled;
    return copyTree(destination, folders);
}

bool Run::planTreeFolder(int number, const SyncSet &set, const QString &destination, TreeFolder &folder,
                         TreeFolders &folders)
{
    SyncSet folderSet = set;
    folderSet.source = set.source + folder.relative;
    const QString destinationFolder = destination + folder.relative;
    QList<ListedFile> chosen = filterListing(folder.files, set.inclusionFilters, set.exclusionFilters);
    folder.files.clear();
    sizeListedFiles(folderSet.source, chosen, &*m_sourceFolders);
    FolderHandle held;
    const RunError opened = m_destinationFolders->open(destinationFolder, held);
    const bool missing = !folder.relative.isEmpty() && opened.number == ErrorNumber::PathNotFound;
    // A link standing where the folder's copy goes is never written through.
    if (opened.isError() && !missing && !folder.relative.isEmpty()) {
        for (const ListedFile &file : std::as_const(chosen))
            m_failures.append(
                {folderSet.source + file.name, destinationFolder + file.name, opened.description});
        if (chosen.isEmpty())
            failFolder(set, destination, {folder.relative, opened.description});
        return false;
    }
    SetPlan plan = planFolder(
        number, folderSet, destinationFolder, chosen,
        missing ? DestinationFolder()
                : readDestinationFolder(destinationFolder, expectedFilesLike(chosen), &*m_destinationFolders),
        destination);
    plan.folderToBeMade = missing;
    copyUnsettledAgain(plan);
    refuseFilesTooLarge(plan, destination);
    m_written.claim(plan, number);
    m_files.unchanged += int(plan.unchanged.size() + plan.unchangedNotListed);
    // What stays unchanged is only counted, unless a dry run shows it or rules for old
    // revisions need it: a tree can hold far more files than a run copies.
    if (!m_preview && !m_rules.isOn()) {
        // A folder that is there and gets nothing needs no plan at all.
        if (plan.jobs.isEmpty() && !missing)
            return true;
        plan.unchanged = QList<CopyJob>();
        plan.destinationListing = DestinationFolder();
    }
    folders.add(folder.relative, folderSet.source, std::move(plan), missing);
    return true;
}

int Run::showTree(TreeFolders &folders)
{
    bool shown = false;
    for (TreeFolders::Entry &entry : folders.entries()) {
        if (entry.plan.jobs.isEmpty() && entry.plan.unchanged.isEmpty() &&
            (shown || !entry.relative.isEmpty()))
            continue;
        showPlan(entry.plan);
        shown = true;
    }
    return Outcome::Success;
}

int Run::copyTree(const QString &destination, TreeFolders &folders)
{
    const DestinationFlush flush(destination);
    CopyRound round(flush);
    startRound(round);
    round.filesTotal = folders.jobCount();
    m_host.setFilesProgress(0, int(round.filesTotal));
    for (TreeFolders::Entry &entry : folders.entries()) {
        if (stopping())
            break;
        const QString folder = destination + entry.relative;
        if (folders.isBelowFailedFolder(entry))
            continue;
        if (entry.make) {
            if (const RunError error = makeDestinationFolder(folder, entry.mode, &*m_destinationFolders);
                error.isError()) {
                m_failures.append({entry.sourceFolder, folder, error.description});
                folders.failFolder(entry);
                continue;
            }
        } else if (FolderHandle held; !entry.plan.jobs.isEmpty() && entry.plan.mayHoldTemporaries &&
                                      !m_destinationFolders->open(folder, held).isError()) {
            removeStaleTemporaries(held);
        }
        if (!entry.plan.refusal.isEmpty()) {
            for (const CopyJob &job : std::as_const(entry.plan.jobs))
                fail(job, entry.plan.refusal);
            continue;
        }
        copyJobs(entry.plan, round);
    }
    // The folders' times last, as every copy put into a folder changes its time.
    if (!stopping()) {
        placeStaged(round);
        folders.setFolderTimes(destination, &*m_destinationFolders);
    }
    if (finishRound(round) && !stopping())
        retireTreeRevisions(destination, folders, round.copied);
    return stopping() ? Outcome::Cancelled : Outcome::Success;
}

// The copies of a tree are made folder by folder, so each folder's copies stand together.
void Run::retireTreeRevisions(const QString &destination, TreeFolders &folders,
                              const QList<FailedCopy> &copied)
{
    qsizetype next = 0;
    for (TreeFolders::Entry &entry : folders.entries()) {
        const QString folder = destination + entry.relative;
        const qsizetype first = next;
        while (next < copied.size() && folderOf(copied.at(next).destination) == folder)
            ++next;
        if (!folders.isBelowFailedFolder(entry))
            retireOldRevisions(entry.plan, copied.mid(first, next - first));
    }
}

} // namespace syncrun
