#include "run.h"

// A set that includes subfolders: its tree planned folder by folder, then copied.

namespace syncrun {

namespace {

// A folder of the destination as the tree walk finds it.
struct FolderOfCopies {
    RunError opened;
    bool missing = false; // not there yet: it is made before its copies
    DestinationFolder listing;
};

} // namespace

void Run::failFolder(const SyncSet &set, const QString &destination, const FolderLeftOut &folder)
{
    m_ledger.fail(set.source + folder.path, destination + folder.path, folder.reason);
}

// A set that includes subfolders: the whole tree is planned folder by folder as a set of
// its own (so that every rule of a set holds in each folder), then checked for room, then
// copied, then flushed once.
RunEnd Run::processTree(int number, const SyncSet &set, const QString &destination, QList<ListedFile> listing)
{
    SourceTreeWalk walk(
        set.source, folderPatternsOf(set.exclusionFilters), std::move(listing),
        [this, &destination] { return m_probes.traitsOf(destination).ignoresCase; }, &*m_sourceFolders);
    // Inclusion patterns count only where no exclusion list is in use, as for the files.
    TreeFolders folders(set.exclusionFilters.value(0).isEmpty() && !set.inclusionFilters.value(0).isEmpty());
    TreeFolder folder;
    SideWorker side;
    while (walk.next(folder)) {
        for (const FolderLeftOut &refused : walk.takeRefused())
            failFolder(set, destination, refused);
        if (stopping())
            return Outcome::Cancelled;
        m_ledger.leaveOut(set.source + folder.relative, folder.leftOut);
        if (folder.error.isError())
            failFolder(
                set, destination,
                {folder.relative, QStringLiteral("The folder cannot be read: ") + folder.error.description});
        else
            planTreeFolder(number, set, destination, folder, folders, side);
    }
    for (const FolderLeftOut &refused : walk.takeRefused())
        failFolder(set, destination, refused);
    for (const FolderLeftOut &skipped : walk.notEntered())
        m_ledger.notEntered({set.source + skipped.path, skipped.reason});
    folders.settle();
    if (m_preview)
        return showTree(folders);
    if (folders.jobCount() == 0 && !folders.foldersToMake()) {
        for (TreeFolders::Entry &entry : folders.entries())
            retireOldRevisions(entry.plan, {});
        return Outcome::Success;
    }
    if (folders.jobCount() > 0) {
        if (const SetVerdict verdict = checkSpace(set, destination, folders.spaceNeeded()); !verdict.goesOn())
            return verdict.end();
    }
    if (stopping())
        return Outcome::Cancelled;
    return copyTree(destination, folders);
}

bool Run::planTreeFolder(int number, const SyncSet &set, const QString &destination, TreeFolder &folder,
                         TreeFolders &folders, SideWorker &side)
{
    SyncSet folderSet = set;
    folderSet.source = set.source + folder.relative;
    const QString destinationFolder = destination + folder.relative;
    QList<ListedFile> chosen = filterListing(folder.files, set.inclusionFilters, set.exclusionFilters);
    folder.files.clear();
    // The destination's folder is read on a thread of its own while this one sizes the
    // source's files: a tree where nothing changed is mostly these two sets of questions.
    FolderOfCopies copies;
    side.start([&, expected = expectedFilesLike(chosen), top = folder.relative.isEmpty()] {
        FolderHandle held;
        copies.opened = m_destinationFolders->open(destinationFolder, held);
        copies.missing = !top && copies.opened.number == ErrorNumber::PathNotFound;
        if (!copies.opened.isError() || top)
            copies.listing = readDestinationFolder(destinationFolder, expected, &*m_destinationFolders);
    });
    sizeListedFiles(folderSet.source, chosen, &*m_sourceFolders);
    side.wait();
    const RunError &opened = copies.opened;
    const bool missing = copies.missing;
    // A link standing where the folder's copy goes is never written through.
    if (opened.isError() && !missing && !folder.relative.isEmpty()) {
        for (const ListedFile &file : std::as_const(chosen))
            m_ledger.fail(folderSet.source + file.name, destinationFolder + file.name, opened.description);
        if (chosen.isEmpty())
            failFolder(set, destination, {folder.relative, opened.description});
        return false;
    }
    SetPlan plan = planFolder(number, folderSet, destinationFolder, chosen, copies.listing, destination);
    plan.folderToBeMade = missing;
    copyUnsettledAgain(plan);
    refuseFilesTooLarge(plan, destination);
    m_written.claim(plan, number);
    m_ledger.countUnchanged(plan.unchanged.size() + plan.unchangedNotListed);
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

RunEnd Run::showTree(TreeFolders &folders)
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

RunEnd Run::copyTree(const QString &destination, TreeFolders &folders)
{
    CopySession session(destination, sessionContext());
    session.countFiles(folders.jobCount());
    for (TreeFolders::Entry &entry : folders.entries()) {
        if (stopping())
            break;
        const QString folder = destination + entry.relative;
        if (folders.isBelowFailedFolder(entry))
            continue;
        if (entry.make) {
            if (const RunError error = makeDestinationFolder(folder, entry.mode, &*m_destinationFolders);
                error.isError()) {
                m_ledger.fail(entry.sourceFolder, folder, error.description);
                folders.failFolder(entry);
                continue;
            }
        } else if (FolderHandle held; !entry.plan.jobs.isEmpty() && entry.plan.mayHoldTemporaries &&
                                      !m_destinationFolders->open(folder, held).isError()) {
            removeStaleTemporaries(held);
        }
        if (!entry.plan.refusal.isEmpty()) {
            m_ledger.failAll(entry.plan.jobs, entry.plan.refusal);
            continue;
        }
        session.copyJobs(entry.plan);
    }
    // The folders' times last, as every copy put into a folder changes its time.
    if (!stopping()) {
        session.placeStaged();
        folders.setFolderTimes(destination, &*m_destinationFolders);
    }
    if (session.finish() && !stopping())
        retireTreeRevisions(destination, folders, session.copied());
    return stopping() ? Outcome::Cancelled : Outcome::Success;
}

// The copies of a tree are made folder by folder, so each folder's copies stand together.
void Run::retireTreeRevisions(const QString &destination, TreeFolders &folders,
                              const QList<CopyResult> &copied)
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
