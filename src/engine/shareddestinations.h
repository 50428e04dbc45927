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
    // Refuses the copies of plan (made by the set numbered setNumber) to files that an
    // earlier set of the run writes, then records the plan's files. Copies that keep
    // revisions replace nothing and are neither refused nor recorded.
    void claim(SetPlan &plan, int setNumber);

private:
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
