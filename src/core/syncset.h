#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One synchronization set. A path that ends with the native separator names a folder.
// A filter list always holds at least one pattern; one empty pattern means no filters.
struct SyncSet {
    qint32 id = 0;
    QString source;
    QString destination;
    bool saveRevisions = false;
    QStringList inclusionFilters{QString()};
    QStringList exclusionFilters{QString()};
    // Options beyond the six original fields; a set at these defaults is stored with six.
    bool includeSubfolders = false;
    qint32 keepRevisionsAtMost = 0;          // 0: no limit on the count of revisions
    qint32 removeRevisionsOlderThanDays = 0; // 0: revisions are never removed for their age
    bool copySoonAfterChange = false;        // also run the set once its source has been quiet

    bool operator==(const SyncSet &) const = default;
};

// The field separator of a set-file line and of the set editor's result.
constexpr QChar syncSetFieldSeparator{0x19};

// The patterns joined with ";"; one empty pattern gives "".
QString convertFilterArray2String(const QStringList &sArray);
// Replaces sArray by the pieces of sString split at every ";" ("" gives one empty pattern).
void convertString2FilterArray(const QString &sString, QStringList &sArray);

// Whether reading a set file that cannot be read whole may keep a copy of it.
enum class SetFileCopy { Keep, WriteNothing };

// Reads the set file into list. Returns 0, 53 when there is no file (list untouched), or the
// number of the first error, which has been shown and logged. Every readable line is kept;
// an unreadable file is first copied to "syncset.data.bak" beside it, unless the reader
// writes nothing (a dry run).
qint32 loadSyncSets(QList<SyncSet> &list, SetFileCopy copy = SetFileCopy::Keep);
// Writes the set file safely; an empty list removes it. Returns 0 or the error's number,
// which has been shown and logged.
qint32 saveSyncSets(const QList<SyncSet> &list);

// One line of the set file, without its line break.
QString syncSetLine(const SyncSet &set);
