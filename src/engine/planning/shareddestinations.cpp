/*
 * Finds destination files that two sets of one run both write, keying folders by their resolved
 * path so a folder has one key before and after a run creates it. During a run each set's plan
 * goes to claim in set order; claim refuses copies to files an earlier set recorded, then records
 * this set's files when a later set may write that folder. findSharedDestinations checks a set
 * list before any run, pairing sets by destination folder key and file names.
 */
#include "shareddestinations.h"

#include "filenames.h"
#include "syncsources.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A folder as one text however it is written: links resolved as far as it exists, so that
// a folder has the same key before and after a run makes it.
QString folderKey(const QString &folder)
{
    QString existing = QDir::cleanPath(folder);
    QString rest;
    QString key = existing;
    // Walks up until a prefix exists, keeping the missing tail: with "/data" a link to "/mnt/d"
    // and nothing below it, "/data/new/sub" becomes "/mnt/d/new/sub/". When no prefix resolves,
    // the cleaned path itself is the key.
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (!canonical.isEmpty()) {
            key = canonical + rest;
            break;
        }
        if (slash <= 0)
            break;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    return key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/');
}

QString fileKey(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Only the folder part is resolved; the file name is appended as written.
    return folderKey(path.left(slash + 1)) + path.mid(slash + 1);
}

QString sharedReason(int earlierSet)
{
    return QStringLiteral(
               "Set %1 of this run copies to this file too. Two sets that copy to one file replace "
               "each other's copy on every run, so this copy is not made")
        .arg(earlierSet);
}

// What a set copies to: one file, or files of the names its source folder holds.
struct SetTargets {
    QString folder; // key
    QString file;   // a file source's destination file name; empty for a folder source
    QSet<QString> names;
};

SetTargets targetsOf(const SyncSet &set)
{
    SetTargets targets;
    if (namesFolder(set.source)) {
        targets.folder = folderKey(set.destination);
        // Only the top folder's names as they are now; a folder that cannot be listed yields none.
        const QStringList names = QDir(set.source).entryList(QDir::Files | QDir::Hidden | QDir::System);
        targets.names = QSet<QString>(names.cbegin(), names.cend());
        return targets;
    }
    const QString destination =
        namesFolder(set.destination) ? set.destination + fileNameOf(set.source) : set.destination;
    const QString key = fileKey(destination);
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    targets.folder = key.left(slash + 1);
    targets.file = key.mid(slash + 1);
    return targets;
}

// A file name both sets copy to, or an empty text.
QString sharedName(const SetTargets &a, const SetTargets &b)
{
    if (a.folder != b.folder)
        return QString();
    if (!a.file.isEmpty() && !b.file.isEmpty())
        return a.file == b.file ? a.file : QString();
    if (!a.file.isEmpty())
        return b.names.contains(a.file) ? a.file : QString();
    if (!b.file.isEmpty())
        return a.names.contains(b.file) ? b.file : QString();
    // Sorted so the same name is reported whatever the hash order; value(0) is empty when no name
    // is shared.
    QStringList common = QStringList(a.names.cbegin(), a.names.cend());
    common.removeIf([&](const QString &name) { return !b.names.contains(name); });
    common.sort();
    return common.value(0);
}

// The folder a set's copies land in (for a set that includes subfolders, the top one).
QString destinationFolderOf(const SyncSet &set)
{
    if (namesFolder(set.source) || namesFolder(set.destination))
        return folderSetDestination(set.destination);
    return folderOf(set.destination);
}

} // namespace

SharedDestinations::SharedDestinations(const QList<SyncSet> &sets) : m_setsKnown(true)
{
    // One Writer per set at index number - 1, so records can look at the sets after a given one.
    m_writers.reserve(sets.size());
    for (const SyncSet &set : sets) {
        if (set.saveRevisions)
            m_writers.append(Writer());
        else if (namesFolder(set.source) && set.includeSubfolders)
            m_writers.append({QString(), true});
        else
            m_writers.append({folderKey(destinationFolderOf(set)), false});
    }
}

bool SharedDestinations::records(const QString &destinationFolder, int setNumber) const
{
    if (!m_setsKnown)
        return true;
    // The folder's key is made only where a later set writes into a folder of its own.
    bool laterFolders = false;
    // Index setNumber is the set after setNumber, so only later sets are checked. Example: sets
    // writing "/x/", keeping revisions, and writing "/x/": set 1 records, because set 3 writes
    // "/x/", while set 3 has no later set and does not.
    for (qsizetype later = setNumber; later < m_writers.size(); ++later) {
        if (m_writers.at(later).anywhere)
            return true;
        laterFolders = laterFolders || !m_writers.at(later).folder.isEmpty();
    }
    // No later set writes a single folder, so no key is made.
    if (!laterFolders)
        return false;
    const QString folder = folderKey(destinationFolder);
    for (qsizetype later = setNumber; later < m_writers.size(); ++later) {
        if (m_writers.at(later).folder == folder)
            return true;
    }
    return false;
}

void SharedDestinations::claim(SetPlan &plan, int setNumber)
{
    if (plan.keepsRevisions)
        return;
    const bool recording = records(plan.destinationFolder, setNumber);
    // Nothing recorded to refuse against and nothing to record.
    if (m_setOf.isEmpty() && !recording)
        return;
    const QString folder = folderKey(plan.destinationFolder);
    const auto keyOf = [&](const CopyJob &job) { return folder + fileNameOf(job.destination); };
    for (qsizetype i = 0; i < plan.jobs.size() && !m_setOf.isEmpty(); ++i) {
        CopyJob &job = plan.jobs[i];
        // The default setNumber stands for a file no earlier set recorded.
        const int earlier = m_setOf.value(keyOf(job), setNumber);
        // A refusal already set, such as a letter-case collision, is kept.
        if (earlier != setNumber && job.refusal.isEmpty())
            job.refusal = sharedReason(earlier);
    }
    if (!recording)
        return;
    // Unchanged files are recorded too: a later set writing one would replace the copy found to be
    // the same. Refused jobs write nothing and are left out.
    for (const QList<CopyJob> *jobs : {&plan.jobs, &plan.unchanged}) {
        for (const CopyJob &job : *jobs) {
            if (job.refusal.isEmpty())
                m_setOf.insert(keyOf(job), setNumber);
        }
    }
}

QList<SharedDestination> findSharedDestinations(const QList<SyncSet> &sets)
{
    QList<SetTargets> targets;
    targets.reserve(sets.size());
    for (const SyncSet &set : sets)
        targets.append(set.saveRevisions ? SetTargets() : targetsOf(set));
    QList<SharedDestination> shared;
    for (int i = 0; i < sets.size(); ++i) {
        for (int j = i + 1; j < sets.size(); ++j) {
            if (sets.at(i).saveRevisions || sets.at(j).saveRevisions)
                continue;
            const QString name = sharedName(targets.at(i), targets.at(j));
            if (!name.isEmpty())
                shared.append({i + 1, j + 1, targets.at(i).folder + name});
        }
    }
    return shared;
}
