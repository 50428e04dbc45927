#pragma once

#include "runerror.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Copies made in a run whose flush to the disk failed, and which could not even be marked
// so that no comparison takes them for unchanged (see markCopyUnsettled): a small record of
// their destination paths beside the set file, so that the next run copies them again
// whatever their size and time say. A copy leaves the record once it is made again and
// flushed.
class UnsettledCopies
{
public:
    // Reads the record; a missing or unreadable one holds nothing.
    UnsettledCopies();

    bool isEmpty() const { return m_paths.isEmpty(); }
    bool contains(const QString &destination) const { return m_paths.contains(destination); }

    // Adds or drops destinations and saves the record at once.
    RunError add(const QStringList &destinations);
    RunError drop(const QStringList &destinations);

private:
    RunError save() const;

    QSet<QString> m_paths;
};
