#pragma once

#include "folderlisting.h"
#include "runerror.h"

#include <QHash>
#include <QSet>
#include <QString>

// What a destination folder already holds, from one listing, by exact name (the file
// system tells letter case apart). One table only: a folder can hold far more files than
// a run copies.
struct DestinationFolder {
    QHash<QString, ListedFile> files; // every file as listed, hidden ones too
    RunError error;                   // why the folder could not be listed (to its end)

    bool holds(const QString &name) const { return files.contains(name); }
    // The size of a file that is not hidden; 0 for a hidden file or a name not held.
    qint64 normalSize(const QString &name) const;
    QSet<QString> names() const;
};

// A folder that cannot be listed (not there yet, unplugged, no read permission) holds
// nothing as far as the listing tells, and says why.
DestinationFolder readDestinationFolder(const QString &folder);

// Picks the name of each new copy in a folder that keeps revisions: the plain name while it
// is free, else the first free revision name from 2 up. Names handed out count as taken, so
// two different files never share a copy; the same name asked twice gets the same answer,
// as every name of a set is chosen before its first copy. The listing only proposes: the
// copy claims its name on the file system, and where that name turns out to be taken after
// all, the next one comes from nameAfterTaken.
// Where old revisions are removed by rules, the gaps they leave are never filled: each new
// copy takes the number after the highest one there (letter case ignored, so a number is
// never given twice on a file system that ignores it), and the highest is always the newest.
class RevisionNamer
{
public:
    // ignoresCase: the destination's file system takes names that differ only in letter
    // case as one, so such a name counts as taken too.
    explicit RevisionNamer(const QSet<QString> &taken = {}, bool ignoresCase = false,
                           bool afterHighest = false);
    QString nameFor(const QString &name);
    // The name last handed out for name is taken: the next free revision name instead.
    QString nameAfterTaken(const QString &name);

private:
    QString firstFreeName(const QString &name) const;
    QString key(const QString &name) const;
    QString nextName(const QString &name);
    void take(const QString &name);
    void indexTaken();
    void countNumber(const QString &name);

    bool m_ignoresCase = false;
    QSet<QString> m_taken; // by key
    QHash<QString, QString> m_chosen;
    bool m_afterHighest = false;
    bool m_indexed = false;
    QHash<QString, qint32> m_highest; // with afterHighest: folded plain name -> highest number taken
};
