#pragma once

#include "syncplan.h"
#include "syncset.h"

#include <QHash>
#include <QList>
#include <QString>

// The destination files that the sets of one run write or find the same already. Two sets
// that write one file replace each other's copy on every run, and neither is ever
// unchanged: the later set's copies of such files are not made, and say why.
class SharedDestinations
{
public:
    // Without the run's sets, every set's files are recorded.
    SharedDestinations() = default;
    // The sets of the run, in order: a set's files need recording only where a later set
    // that replaces files may write into the same folder.
    explicit SharedDestinations(const QList<SyncSet> &sets);

    // Whether the files of destinationFolder that the set numbered setNumber (from 1)
    // writes or finds the same already must be recorded.
    bool records(const QString &destinationFolder, int setNumber) const;
    // Refuses the copies of plan (made by the set numbered setNumber) to files that an
    // earlier set of the run writes, then records the plan's files where a later set may
    // write there too. Copies that keep revisions replace nothing and are neither refused
    // nor recorded.
    void claim(SetPlan &plan, int setNumber);

private:
    // Where a set that replaces files writes: a folder (as a key), or anywhere for a set
    // that includes subfolders (a folder of its destination tree may be a link to any
    // other folder). Sets that keep revisions write nowhere here.
    struct Writer {
        QString folder;
        bool anywhere = false;
    };
    bool m_setsKnown = false;
    QList<Writer> m_writers;     // by set number - 1
    QHash<QString, int> m_setOf; // destination file -> number of the set that writes it
};

// Two sets of a list that copy to one destination file.
struct SharedDestination {
    int firstSet = 0; // numbers from 1
    int secondSet = 0;
    QString file;
};

// The pairs of sets that copy to one file, as far as their paths and the names in their
// source folders tell (filters are not applied); sets that keep revisions replace nothing
// and are left out.
QList<SharedDestination> findSharedDestinations(const QList<SyncSet> &sets);
