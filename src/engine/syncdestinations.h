#pragma once

#include "folderlisting.h"

#include <QHash>
#include <QSet>
#include <QString>

// What a destination folder already holds, from one listing, by exact name (the file
// system tells letter case apart).
struct DestinationFolder {
    QSet<QString> names;                // every file, hidden ones too
    QHash<QString, qint64> normalSizes; // the files that are not hidden, with their sizes
    QHash<QString, ListedFile> files;   // every file as listed, for the comparison of copies
};

// A folder that cannot be listed (not there yet, unplugged) holds nothing: its copies fail
// and are reported one by one.
DestinationFolder readDestinationFolder(const QString &folder);

// Picks the name of each new copy in a folder that keeps revisions: the plain name while it
// is free, else the first free revision name from 2 up. Names handed out count as taken, so
// two different files never share a copy; the same name asked twice gets the same answer,
// as every name of a set is chosen before its first copy.
class RevisionNamer
{
public:
    explicit RevisionNamer(QSet<QString> taken);
    QString nameFor(const QString &name);

private:
    QSet<QString> m_taken;
    QHash<QString, QString> m_chosen;
};
