/*
 * Carries out a RestorePlan in batches of at most BatchFiles items. In each batch, the replaced
 * files kept as revisions are copied into the destination, flushed and named first. Files kept
 * beside themselves are renamed next. The restored copies are then written into staged
 * temporaries, the target folders are flushed, and the temporaries take their names. A target
 * renamed aside whose copy did not take its place gets its name back. RestoreRun holds the state
 * the batches share: the folder handle sets, the two flushers, one revision namer per folder, the
 * folders made so far, the outcome and the progress.
 */
#include "restorer.h"

#include "copiertemporaries.h"
#include "destinationflush.h"
#include "filecopier.h"
#include "filenames.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "revisionnames.h"
#include "stagedcopies.h"
#include "syncdestinations.h"
#include "treefolders.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <memory>

namespace {

// Files restored between two flushes at most.
constexpr qsizetype BatchFiles = 256;

class RestoreRun
{
public:
    // m_copies and m_copiesFlush work on the destination folder, which holds the kept copies;
    // m_targets and m_targetsFlush work on the folder files are restored to.
    RestoreRun(const RestorePlan &plan, bool ignoresCase, const RestoreControl &control)
        : m_plan(plan), m_ignoresCase(ignoresCase), m_control(control), m_copies(plan.destinationFolder),
          m_targets(plan.targetFolder), m_copiesFlush(plan.destinationFolder),
          m_targetsFlush(plan.targetFolder)
    {}

    RestoreOutcome run()
    {
        // bytesTotal counts only items that will be written, while fileCount counts every item,
        // refused ones included.
        for (const RestoreItem &item : m_plan.items)
            if (item.refusal.isEmpty())
                m_progress.bytesTotal += item.copy.size;
        m_progress.fileCount = m_plan.items.size();
        QList<const RestoreItem *> batch;
        qsizetype handled = 0;
        for (const RestoreItem &item : m_plan.items) {
            if (stopping())
                break;
            ++handled;
            // A refused item fails at once and is counted as done; every other item waits in the
            // batch.
            if (!item.refusal.isEmpty()) {
                fail(item.target, item.refusal);
                ++m_progress.filesDone;
                report();
            } else {
                batch.append(&item);
            }
            // A full batch is carried out before more items are gathered, so at most BatchFiles
            // files lie between two flushes.
            if (batch.size() >= BatchFiles) {
                restoreBatch(batch);
                batch.clear();
                // Files that failed before they were written count as handled too.
                if (!stopping())
                    m_progress.filesDone = handled;
            }
        }
        // The last, partly filled batch; restoreBatch returns at once when it is empty.
        restoreBatch(batch);
        // After a stop, filesDone keeps what writeCopies counted instead of claiming every item
        // looked at.
        if (!stopping())
            m_progress.filesDone = handled;
        m_progress.file.clear();
        report();
        // One more flush of the target folders after the last names were given, made only when
        // something was restored.
        if (!m_outcome.restored.isEmpty())
            if (const RunError error = m_targetsFlush.flush(); error.isError())
                fail(m_plan.targetFolder, error.description);
        m_outcome.cancelled = stopping();
        return m_outcome;
    }

private:
    bool stopping() const
    {
        // Either flag stops the run; a flag that is absent is never set.
        return (m_control.abort && m_control.abort->load()) || (m_control.cancel && m_control.cancel->load());
    }
    void fail(const QString &path, const QString &reason) { m_outcome.failures.append({path, reason}); }
    void report() const
    {
        if (m_control.progress)
            m_control.progress(m_progress);
    }

    // Each step passes on only the items it did not fail, so a target whose replaced file could
    // not be kept is never written.
    void restoreBatch(const QList<const RestoreItem *> &batch)
    {
        if (batch.isEmpty() || stopping())
            return;
        QList<const RestoreItem *> ready = keepAsRevisions(batch);
        ready = renameBeside(ready);
        writeCopies(ready);
    }

    // The replaced files that go into the destination as revisions: copied, flushed and
    // named there before any target changes. A file that cannot be kept is not restored.
    QList<const RestoreItem *> keepAsRevisions(const QList<const RestoreItem *> &batch)
    {
        QList<const RestoreItem *> ready;
        QList<const RestoreItem *> keeping;
        StagedCopies staged;
        for (const RestoreItem *item : batch) {
            if (item->keeping != Keeping::AsRevision) {
                ready.append(item);
                continue;
            }
            RevisionNamer &namer = namerFor(item->keptAs);
            const QString name = fileNameOf(item->relativePath);
            CopyControl copy;
            copy.abort = m_control.abort;
            copy.neverReplace = true;
            // When the namer's first name is taken, copyFile asks for the next one; with
            // neverReplace it never writes over an existing revision.
            copy.nextName = [&namer, name] { return namer.nameAfterTaken(name); };
            copy.staging = &staged;
            // The replaced file is read through the target handles and written into the
            // destination through its handles.
            copy.sourceFolders = &m_targets;
            copy.destinationFolders = &m_copies;
            const RunError error = copyFile(item->target, item->keptAs + namer.nameFor(name), copy);
            if (error.isError())
                fail(item->target, QStringLiteral("It could not be kept first: ") + error.description);
            else
                keeping.append(item);
        }
        if (keeping.isEmpty())
            return ready;
        // The revisions' contents reach the disk before any of them is named; when that fails,
        // every staged temporary is thrown away and each of these items fails and is not restored.
        RunError error = m_copiesFlush.flush();
        if (error.isError()) {
            staged.discardAll();
            for (const RestoreItem *item : keeping)
                fail(item->target, QStringLiteral("It could not be kept first: ") + error.description);
            return ready;
        }
        QList<const RestoreItem *> kept;
        // Each revision that took its name is recorded with its final path in the outcome and may
        // go on to be replaced.
        staged.placeAll([&](qsizetype index, const QString &placedAt, const RunError &placement) {
            if (placement.isError()) {
                fail(keeping.at(index)->target,
                     QStringLiteral("It could not be kept first: ") + placement.description);
                return;
            }
            m_outcome.kept.append(placedAt);
            kept.append(keeping.at(index));
        });
        // The revisions' names are on the disk before a target they keep is replaced.
        if (!kept.isEmpty() && (error = m_copiesFlush.flush()).isError()) {
            for (const RestoreItem *item : kept)
                fail(item->target, QStringLiteral("It could not be kept first: ") + error.description);
            return ready;
        }
        // Items that keep nothing come first, then the kept ones; only the order of writing
        // changes.
        return ready + kept;
    }

    RevisionNamer &namerFor(const QString &folder)
    {
        // One namer per revision folder, made on first use from that folder's listing and reused,
        // so names taken earlier in the run count for later files.
        auto found = m_namers.find(folder);
        if (found == m_namers.end()) {
            // A killed restore leaves the temporaries of its revisions here, and no
            // synchronization that finds nothing to copy into the folder looks at them.
            if (FolderHandle held; !m_copies.open(folder, held).isError())
                removeStaleTemporaries(held);
            const DestinationFolder listed = readDestinationFolder(folder, {}, &m_copies);
            found =
                m_namers.emplace(folder, std::make_unique<RevisionNamer>(listed.names(), m_ignoresCase, true))
                    .first;
        }
        return *found->second;
    }

    // The replaced files kept beside themselves, under a name nothing else has.
    QList<const RestoreItem *> renameBeside(const QList<const RestoreItem *> &batch)
    {
        QList<const RestoreItem *> ready;
        for (const RestoreItem *item : batch) {
            if (item->keeping != Keeping::RenamedBeside) {
                ready.append(item);
                continue;
            }
            // A target is moved aside only while its restored copy can still follow.
            if (stopping())
                continue;
            FolderHandle folder;
            RunError error = m_targets.open(folderPartOf(item->target), folder);
            // The target is renamed inside its own folder; renameWithoutReplacing makes this fail
            // when the new name is already taken.
            if (!error.isError())
                error =
                    renameWithoutReplacing(folder->fd(), fileNameOf(item->target), fileNameOf(item->keptAs));
            if (error.isError()) {
                fail(item->target, QStringLiteral("It could not be kept first: ") + error.description);
                continue;
            }
            m_outcome.kept.append(item->keptAs);
            ready.append(item);
        }
        return ready;
    }

    static RunError renameWithoutReplacing(int folderFd, const QString &from, const QString &to)
    {
        const QByteArray fromName = nativePath(from);
        const QByteArray toName = nativePath(to);
        // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting; EINVAL or
        // ENOSYS means the flag is not supported there.
        if (::renameat2(folderFd, fromName.constData(), folderFd, toName.constData(), RENAME_NOREPLACE) == 0)
            return RunError();
        if (errno != EINVAL && errno != ENOSYS)
            return errorFromErrno(errno, to);
        // A file system without the flag (some FUSE drivers): looked at first instead.
        struct stat status {
        };
        if (::fstatat(folderFd, toName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return errorFromErrno(EEXIST, to);
        if (::renameat(folderFd, fromName.constData(), folderFd, toName.constData()) != 0)
            return errorFromErrno(errno, to);
        return RunError();
    }

    // The restored copies: written into temporaries, flushed, then given their names. What
    // was written whole when the restore is stopped is still put in place.
    void writeCopies(const QList<const RestoreItem *> &batch)
    {
        StagedCopies staged;
        QList<const RestoreItem *> written;
        QSet<const RestoreItem *> placed;
        for (const RestoreItem *item : batch) {
            // A stop ends the loop before the next file starts; files already written whole are
            // still flushed and placed below.
            if (stopping())
                break;
            m_progress.file = item->relativePath;
            m_progress.fileBytes = item->copy.size;
            m_progress.fileBytesDone = 0;
            report();
            // The bytes done before this file, to which the copy's own progress is added.
            const qint64 bytesBefore = m_progress.bytesDone;
            if (const RunError made = makeFolders(folderPartOf(item->relativePath)); made.isError()) {
                fail(item->target, made.description);
                continue;
            }
            CopyControl copy;
            copy.abort = m_control.abort;
            // Only the file that was kept first (or that the user let go) is replaced.
            copy.neverReplace = !(item->replaces && item->keeping != Keeping::RenamedBeside);
            copy.staging = &staged;
            copy.sourceFolders = &m_copies;
            copy.destinationFolders = &m_targets;
            if (m_control.progress)
                copy.progress = [this, bytesBefore](qint64 done, qint64 total) {
                    m_progress.fileBytesDone = done;
                    m_progress.fileBytes = total;
                    m_progress.bytesDone = bytesBefore + done;
                    report();
                };
            const RunError error = copyFile(item->copyPath, item->target, copy);
            // bytesDone moves past the whole file even when the copy fails, so it still sums to
            // bytesTotal.
            m_progress.bytesDone = bytesBefore + item->copy.size;
            if (error.isError()) {
                // A copy that fails after a stop fails because of the stop and is not reported as
                // a failure.
                if (!stopping())
                    fail(item->target, error.description);
                continue;
            }
            written.append(item);
            ++m_progress.filesDone;
            report();
        }
        if (!written.isEmpty()) {
            // The temporaries' contents reach the disk before they take their names; when that
            // flush fails, every one of them is thrown away and each written item fails.
            if (const RunError error = m_targetsFlush.flush(); error.isError()) {
                staged.discardAll();
                for (const RestoreItem *item : written)
                    fail(item->target, error.description);
            } else {
                staged.placeAll([&](qsizetype index, const QString &, const RunError &placement) {
                    if (placement.isError()) {
                        fail(written.at(index)->target, placement.description);
                        return;
                    }
                    m_outcome.restored.append(written.at(index)->relativePath);
                    placed.insert(written.at(index));
                });
            }
        }
        // Every target renamed aside whose copy was not placed, because it failed, was stopped or
        // was never reached, is offered its name back.
        for (const RestoreItem *item : batch)
            if (item->keeping == Keeping::RenamedBeside && !placed.contains(item))
                putBack(*item);
    }

    // A target renamed beside itself whose restored copy did not take its place gets its name
    // back, unless something has taken the name meanwhile.
    void putBack(const RestoreItem &item)
    {
        // Only a target whose rename beside itself succeeded appears in kept; after it gets its
        // name back it is taken out of kept again.
        const qsizetype kept = m_outcome.kept.indexOf(item.keptAs);
        if (kept < 0)
            return;
        FolderHandle folder;
        RunError error = m_targets.open(folderPartOf(item.target), folder);
        if (!error.isError())
            error = renameWithoutReplacing(folder->fd(), fileNameOf(item.keptAs), fileNameOf(item.target));
        if (error.isError()) {
            fail(item.keptAs, QStringLiteral("It could not get its name back: ") + error.description);
            return;
        }
        m_outcome.kept.removeAt(kept);
    }

    // Makes the target folders of relative ("a/b/") one after the other, each with the bits
    // of its copies' folder, and clears the temporaries a killed restore left there.
    RunError makeFolders(const QString &relative)
    {
        // Each folder is made once per run; "a/b/" first makes "a/", which first makes the root
        // "".
        if (m_madeFolders.contains(relative))
            return RunError();
        if (!relative.isEmpty()) {
            const QString parent = folderPartOf(relative.chopped(1));
            if (const RunError error = makeFolders(parent); error.isError())
                return error;
            struct stat copies {
            };
            // A new folder takes the permission bits of the matching folder in the destination, or
            // 0755 when that folder cannot be looked at.
            const mode_t mode =
                ::stat(nativePath(m_plan.destinationFolder + relative).constData(), &copies) == 0
                    ? copies.st_mode & 07777
                    : 0755;
            if (const RunError error =
                    makeDestinationFolder(m_plan.targetFolder + relative, mode, &m_targets);
                error.isError())
                return error;
        }
        FolderHandle folder;
        RunError opened = m_targets.open(m_plan.targetFolder + relative, folder);
        // A chosen folder not there yet is made, with the folders above it, as a copy's
        // destination is; so is a source folder removed since its copies were made.
        const bool missing =
            opened.number == ErrorNumber::PathNotFound || opened.number == ErrorNumber::FileNotFound;
        // Only the root target folder is made by path, together with the folders above it; if that
        // fails, the error from opening it is returned.
        if (relative.isEmpty() && missing) {
            if (!QDir().mkpath(m_plan.targetFolder))
                return opened;
            opened = m_targets.open(m_plan.targetFolder, folder);
        }
        if (!opened.isError())
            removeStaleTemporaries(folder);
        m_madeFolders.insert(relative);
        return RunError();
    }

    const RestorePlan &m_plan;
    const bool m_ignoresCase;
    const RestoreControl &m_control;
    SetFolders m_copies;
    SetFolders m_targets;
    DestinationFlush m_copiesFlush;
    DestinationFlush m_targetsFlush;
    // The namers are kept through unique_ptr in a map, so a reference returned by namerFor stays
    // valid while more namers are added.
    std::map<QString, std::unique_ptr<RevisionNamer>> m_namers;
    QSet<QString> m_madeFolders;
    RestoreOutcome m_outcome;
    RestoreProgress m_progress;
};

} // namespace

RestoreOutcome carryOutRestore(const RestorePlan &plan, bool destinationIgnoresCase,
                               const RestoreControl &control)
{
    return RestoreRun(plan, destinationIgnoresCase, control).run();
}

QString restoreSummary(int setNumber, const RestoreOutcome &outcome)
{
    // Only the restored count chooses between "file" and "files"; the kept and failed counts are
    // inserted as plain numbers.
    const qsizetype restored = outcome.restored.size();
    return QStringLiteral("Restore of set %1: %2 %3 restored, %4 kept first, %5 not restored.")
        .arg(setNumber)
        .arg(restored)
        .arg(restored == 1 ? QStringLiteral("file") : QStringLiteral("files"))
        .arg(outcome.kept.size())
        .arg(outcome.failures.size());
}
