#include "revisionretention.h"

#include "filenames.h"
#include "revisionnames.h"
#include "syncsources.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 SecondsPerDay = 24 * 60 * 60;

// Names as a file system that ignores letter case sees them; one that tells case apart is
// asked about each name that differs from another only in case.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

struct Revision {
    qint32 number = 0;
    const ListedFile *file = nullptr;
    bool folded = false; // the listed name is its own folded form
};

// The regular files of a listing by the folded plain name of the file they are a revision
// of, with their numbers: every name that could be a revision of one of plainNames.
QHash<QString, QList<Revision>> revisionsByPlainName(const QList<ListedFile> &listing,
                                                     const QSet<QString> &plainNames)
{
    QHash<QString, QList<Revision>> byPlainName;
    byPlainName.reserve(plainNames.size());
    QString plainName;
    qint32 number = 0;
    for (const ListedFile &file : listing) {
        if (file.link)
            continue;
        const QString name = folded(file.name);
        const bool same = name == file.name;
        if (plainNames.contains(name))
            byPlainName[name].append({1, &file, same});
        if (parseRevisionName(name, plainName, number) && plainNames.contains(plainName))
            byPlainName[plainName].append({number, &file, same});
    }
    return byPlainName;
}

// The names of a listing, asked for only where a name differs in letter case.
class ExactNames
{
public:
    explicit ExactNames(const QList<ListedFile> &listing) : m_listing(listing) {}
    bool contains(const QString &name)
    {
        if (m_names.isEmpty()) {
            m_names.reserve(m_listing.size());
            for (const ListedFile &file : m_listing)
                m_names.insert(file.name);
        }
        return m_names.contains(name);
    }

private:
    const QList<ListedFile> &m_listing;
    QSet<QString> m_names;
};

// Whether candidate is name itself (number 1) or its revision, as the file system tells
// names apart: a name listed exactly is itself; one listed only in other letter case is it
// only where the file system finds it under that name.
bool isRevisionOf(const QString &name, const Revision &candidate, ExactNames &listedExactly,
                  const SameEntry &sameEntry)
{
    // Where both names are their own folded forms, the folded match is the exact one.
    if (candidate.folded && folded(name) == name)
        return true;
    const QString wanted = candidate.number == 1 ? name : revisionFileName(name, candidate.number);
    return candidate.file->name == wanted ||
           (!listedExactly.contains(wanted) && sameEntry(candidate.file->name, wanted));
}

// The entries that are the set's files under their own names: none of them is a revision
// of another file.
QSet<const ListedFile *> ownCopies(const QList<RetainedName> &files,
                                   const QHash<QString, QList<Revision>> &byPlainName,
                                   ExactNames &listedExactly, const SameEntry &sameEntry)
{
    QSet<const ListedFile *> own;
    for (const RetainedName &file : files) {
        for (const Revision &candidate : byPlainName.value(folded(file.name))) {
            if (candidate.number == 1 && isRevisionOf(file.name, candidate, listedExactly, sameEntry))
                own.insert(candidate.file);
        }
    }
    return own;
}

// The revisions of name among the candidates, but for the set's own files, oldest first.
QList<Revision> revisionsOf(const QString &name, const QList<Revision> &candidates,
                            const QSet<const ListedFile *> &own, ExactNames &listedExactly,
                            const SameEntry &sameEntry)
{
    QList<Revision> found;
    for (const Revision &candidate : candidates) {
        if (candidate.number > 1 && own.contains(candidate.file))
            continue;
        if (isRevisionOf(name, candidate, listedExactly, sameEntry))
            found.append(candidate);
    }
    std::sort(found.begin(), found.end(),
              [](const Revision &a, const Revision &b) { return a.number < b.number; });
    return found;
}

} // namespace

RetentionRules retentionRulesOf(const SyncSet &set)
{
    if (!set.saveRevisions || !namesFolder(set.source))
        return {};
    return {std::max(set.keepRevisionsAtMost, 0), std::max(set.removeRevisionsOlderThanDays, 0)};
}

QStringList chooseOldRevisions(const QList<ListedFile> &listing, const QList<RetainedName> &files,
                               const RetentionRules &rules, qint64 nowSeconds, const SameEntry &sameEntry)
{
    QStringList chosen;
    if (!rules.isOn() || files.isEmpty())
        return chosen;
    QSet<QString> plainNames;
    for (const RetainedName &file : files)
        plainNames.insert(folded(file.name));
    const QHash<QString, QList<Revision>> byPlainName = revisionsByPlainName(listing, plainNames);
    ExactNames listedExactly(listing);
    const QSet<const ListedFile *> own = ownCopies(files, byPlainName, listedExactly, sameEntry);
    QSet<QString> chosenAlready; // a file listed twice in the set is looked at once
    const qint64 oldestKept = nowSeconds - qint64(rules.olderThanDays) * SecondsPerDay;
    for (const RetainedName &file : files) {
        if (file.copyFailed)
            continue;
        const QList<Revision> revisions =
            revisionsOf(file.name, byPlainName.value(folded(file.name)), own, listedExactly, sameEntry);
        const qsizetype keptByCount =
            file.newRevision && rules.keepAtMost > 0 ? rules.keepAtMost : revisions.size();
        for (qsizetype i = 0; i + 1 < revisions.size(); ++i) {
            const Revision &revision = revisions.at(i);
            const bool tooMany = revisions.size() - i > keptByCount;
            const bool tooOld = rules.olderThanDays > 0 && revision.file->modified.seconds < oldestKept;
            if ((tooMany || tooOld) && !chosenAlready.contains(revision.file->name)) {
                chosenAlready.insert(revision.file->name);
                chosen.append(revision.file->name);
            }
        }
    }
    return chosen;
}
