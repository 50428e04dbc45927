#pragma once

#include "runerror.h"
#include "syncplan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

class SetFolders;

// The planned folders of a set that includes subfolders, parents before their subfolders,
// and what the run does with each: which of them it makes, how much it copies, and the
// folders' times once their files are in.
class TreeFolders
{
public:
    struct Entry {
        QString relative;     // "" for the top folder, else ending with "/"
        QString sourceFolder; // ending with "/"
        SetPlan plan;
        qsizetype parent = -1;
        bool make = false;       // not there yet, and to be made
        bool receives = false;   // it or a folder below it gets copies
        qsizetype firstCopy = 0; // where its copies start among the round's copies
        qsizetype copies = 0;    // how many copies it got
        mode_t mode = 0755;      // the source folder's permission bits
        struct timespec modified {
        };
    };

    // inclusionFilter: the set picks files by inclusion patterns, so a folder left with
    // nothing to copy is not made; otherwise every folder of the source is made.
    explicit TreeFolders(bool inclusionFilter) : m_inclusionFilter(inclusionFilter) {}

    // The next folder of the walk; missing: its destination folder is not there.
    void add(const QString &relative, const QString &sourceFolder, SetPlan plan, bool missing);
    // Once every folder is added: decides which folders are made.
    void settle();

    QList<Entry> &entries() { return m_entries; }
    qsizetype jobCount() const { return m_jobs; }
    qint64 spaceNeeded() const { return m_space; }
    bool foldersToMake() const { return m_toMake; }

    // A folder that could not be made: nothing below it is tried.
    void failFolder(const Entry &entry) { m_failed.append(entry.relative); }
    bool isBelowFailedFolder(const Entry &entry) const;

    // Gives each folder that was made or was to get copies its source folder's time, deepest
    // first.
    void setFolderTimes(const QString &destination, SetFolders *within = nullptr) const;

private:
    bool m_inclusionFilter;
    QList<Entry> m_entries;
    QList<qsizetype> m_path; // the entries from the top down to the last one added
    QStringList m_failed;
    qsizetype m_jobs = 0;
    qint64 m_space = 0;
    bool m_toMake = false;
};

// Whether path names a folder (links followed).
bool existsAsFolder(const QString &path);

// Makes the destination folder of a tree's folder with the source folder's permission bits
// (where the file system keeps them); a folder that is there already will do.
RunError makeDestinationFolder(const QString &folder, mode_t mode, SetFolders *within = nullptr);
